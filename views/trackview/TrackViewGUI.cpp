// The Track View's layout, controls and drawing.
#include "trackview/TrackViewGUI.h"

#include <QColor>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "AudioSegment.h"
#include "AudioSnippet.h"
#include "Generic.h"
#include "controls/MyButton.h"
#include "draw/Canvas.h"
#include "pro.h"
#include "skin/SkinFactory.h"
#include "skin/SkinIds.h"
#include "trackview/SpinArrows.h"
#include "trackview/TrackViewCore.h"
#include "view/ProView.h"
#include "waveform/WaveformPainter.h"

using namespace trackview;

namespace {

constexpr const char* kSource = "TrackViewGUI";
// Reported by UpdateHScrollBar, with the two codes below, when the project and the view both have
// no length.
constexpr const char* kDivideByZero = "Divide By Zero Violation";
constexpr int kLineScrollTotalZero = 4939;
constexpr int kLineScrollPageZero = 4950;
// A side above this gets no new back buffer: CreateBackBuffer keeps whatever bitmap it had.
constexpr int kMaxBufferSide = 12000;
// The row, scroll and tempo controls are made only once the area is at least this wide and this
// high.
constexpr int kMinControlsArea = 200;
constexpr int kHeaderX = 5;
constexpr int kHeaderWidth = 189;
constexpr int kHeaderHeight = 43;
constexpr int kBodyBand = 24;
constexpr int kLabelWidth = 80;
constexpr int kLabelHeight = 10;
constexpr draw::COLORREF kLabelGround = 0xF0F0F0;
constexpr draw::COLORREF kLabelText = 0x000000;
constexpr draw::COLORREF kBlack = 0x000000;
// HideControls moves a control here, far outside any area, as well as hiding it.
constexpr int kHiddenAt = 8000;
// Caps both the name box's length and the bytes of a track description shown in it.
constexpr int kNameMaxBytes = 255;
// Captions of the four row buttons in the order of a row's buttons array; only the first three get
// on colours.
const char* const kRowCaptions[] = {"Arm", "Mute", "Solo", "Props"};
// Arm, Mute and Solo when on: red for recording, amber for silenced, the skin's azure for solo.
struct OnColours {
  QRgb ground;
  QRgb text;
};
// Indexed by button position k for k below 3: Arm, Mute, Solo.
constexpr OnColours kOnColours[3] = {{0xD7263D, 0xFFFFFF}, {0xF2A93B, 0x202020}, {0x0080FF, 0xFFFFFF}};

// A row button shows its on state in its own colour; off it is as every button.
void ShowOnState(QPushButton* button, const OnColours& on) {
  // The palette before any change, so turning the button off restores exactly this one.
  const QPalette plain = button->palette();
  // The button is the connection's context, so the connection goes away with the button.
  QObject::connect(button, &QPushButton::toggled, button, [button, plain, on](bool checked) {
    QPalette palette = plain;
    if (checked) {
      palette.setColor(QPalette::Button, QColor(on.ground));
      palette.setColor(QPalette::ButtonText, QColor(on.text));
    }
    button->setPalette(palette);
  });
}

// The five navigation buttons: the message each posts to the main window and
// its pictures (normal, hot, pressed); fewer rows, more rows, whole project,
// zoom in, zoom out.
struct NavButton {
  int message;
  int normal, hot, pressed;
};
// Pieces narrower than this are drawn by the columns they share.
constexpr int kNarrowPiece = 3;

struct SnippetPens {
  draw::CPen outline;
  draw::CBrush wave;
  draw::CBrush box;
  draw::CPen black;
};

// A stretch of a snippet on top, and where it lands in the lane.
struct Piece {
  CAudioSnippet* snippet = nullptr;
  uint32_t start = 0, end = 0;
  int x = 0, width = 0;
  // A piece begins its snippet when it starts at or before the snippet's own start frame; Ends is
  // the same test at the far end.
  bool Begins() const { return start <= snippet->start; }
  bool Ends() const { return end >= snippet->end; }
};

// Narrow pieces next to each other or on the same columns: their extent, and
// the first of them, drawn as it is when it stays alone.
struct ColumnRun {
  int count = 0;
  Piece first;
  int left = 0, right = 0;
  bool begins = false, ends = false;
  // selectedRight below selectedLeft means no selected piece yet; the first selected piece sets
  // both.
  int selectedLeft = 0, selectedRight = -1;
  void Add(const Piece& piece) {
    // Only the first piece sets first, left and begins; later pieces only widen the run.
    if (count++ == 0) {
      first = piece;
      left = piece.x;
      begins = piece.Begins();
      right = piece.x;
    }
    // A piece within one column still shows in it.
    const int end = piece.x + std::max(piece.width, 1);
    // A zero-width piece at x 100 still ends at 101, so the run covers its column.
    right = std::max(right, end);
    // Follows the last piece added, so the run's right side is closed only if its last piece ends
    // its snippet.
    ends = piece.Ends();
    if (piece.snippet->selected) {
      if (selectedRight < selectedLeft) selectedLeft = piece.x;
      selectedRight = std::max(selectedRight, end);
    }
  }
};

// Black sides where a snippet itself begins and ends; a side cut by the
// view's edge, or by another snippet on top, stays open.
void DrawSides(draw::CCanvas& dc, const draw::CPen& black, int x, int y, int width, int b, bool begins, bool ends) {
  dc.SelectPen(black);
  // A snippet that ends closes on its last column; with x 10 and width 20 the right side is at 29,
  // while one that goes on is taken to 31, past the box.
  const int right = ends ? x + width - 1 : x + width + 1;
  dc.MoveTo(x, y + 1);
  dc.LineTo(right, y + 1);
  dc.LineTo(right, y + b - 1);
  dc.LineTo(x - 1, y + b - 1);
  if (begins) dc.LineTo(x - 1, y + 1);
}

void DrawPiece(draw::CCanvas& dc, const Piece& piece, int y, int b, const SnippetPens& pens) {
  const CAudioSnippet& snippet = *piece.snippet;
  std::shared_ptr<CAudioSegment> segment;
  snippet.GetSegment(&segment);
  const double audioLength = segment ? segment->length : 0;
  // The piece's share of the snippet as fractions 0..1; a snippet of length 0 gives 0 for both.
  const double f0 = snippet.length ? (static_cast<double>(piece.start) - snippet.start) / snippet.length : 0;
  const double f1 = snippet.length ? (static_cast<double>(piece.end) - snippet.start) / snippet.length : 0;
  // Fractions scaled to the segment's audio frames: snippet 1000..3000, piece 1500..2500 and audio
  // length 400 give frames 100 to 300.
  const uint32_t first = static_cast<uint32_t>(std::max(0.0, std::trunc(f0 * audioLength)));
  const uint32_t last = static_cast<uint32_t>(std::max(0.0, std::trunc(f1 * audioLength)));
  const int x = piece.x;
  const int width = piece.width;
  dc.SelectPen(pens.black);
  dc.SelectBrush(pens.box);
  // A waveform only with a segment and a box of positive size; otherwise a plain box in the same
  // pen and brush.
  if (segment && width > 0 && b > 0) {
    // Without a frame object of its own the painter draws the box first, with this pen and brush.
    DrawWaveform(segment.get(), &dc, &pens.outline, &pens.wave, {}, x, y, static_cast<int16_t>(width),
                 static_cast<int16_t>(b), first, last, nullptr);
  } else {
    dc.Rectangle(x, y, x + width, y + b);
  }
  // Sides come from the audio frames reached, not from Piece::Begins and Ends: the left side
  // closes at audio frame 0, the right at the segment's length.
  DrawSides(dc, pens.black, x, y, width, b, first == 0, last >= audioLength);
  // Inverts inside the black sides, leaving them black.
  if (snippet.selected) dc.InvertRect(draw::Rect::FromSize(x + 1, y + 2, width - 2, b - 3));
}

// Every column the run covers shows the box, framed where its snippets begin
// and end; a waveform would be a pixel of each, so none is drawn.
void DrawRun(draw::CCanvas& dc, const ColumnRun& run, int y, int b, const SnippetPens& pens) {
  if (run.count == 0) return;
  // A run of one piece is drawn as an ordinary piece, with its waveform.
  if (run.count == 1) {
    DrawPiece(dc, run.first, y, b, pens);
    return;
  }
  const int width = run.right - run.left;
  dc.SelectPen(pens.black);
  dc.SelectBrush(pens.box);
  dc.Rectangle(run.left, y, run.left + width, y + b);
  DrawSides(dc, pens.black, run.left, y, width, b, run.begins, run.ends);
  // Inverted only when Add saw a selected piece.
  if (run.selectedRight >= run.selectedLeft) {
    dc.InvertRect({run.selectedLeft, y + 2, run.selectedRight, y + b - 1});
  }
}

// Indexed as navButtons_: each message and its three pictures go to a CMyButton; zoom in and zoom
// out reuse the plus and minus pictures.
constexpr NavButton kNavButtons[CTrackViewGUI::kNavButtonCount] = {
    {42935, skin::kPlusNormal, skin::kPlusHot, skin::kPlusPressed},
    {42936, skin::kMinusNormal, skin::kMinusHot, skin::kMinusPressed},
    {42937, skin::kWholeNormal, skin::kWholeHot, skin::kWholePressed},
    {42938, skin::kPlusNormal, skin::kPlusHot, skin::kPlusPressed},
    {42939, skin::kMinusNormal, skin::kMinusHot, skin::kMinusPressed}};
constexpr int kNavButtonWidth = 17, kNavButtonHeight = 18;

std::string CutToBytes(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t cut = bytes;
  // Never split a character in two.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

// Without an application there is no track list, no callbacks and no command callback; the hit
// list gets its kTracks tracks either way.
CTrackViewGUI::CTrackViewGUI(CProApp* app)
    : app_(app),
      rowFont_(draw::CFont::FromPointTenths("Tohama", 85)),
      rulerFont_(draw::CFont::FromPixelHeight("Arial", 10)) {
  if (app_) {
    trackList_ = &app_->project;
    SetCallbacks(MakeTrackViewCallbacks(*app_));
    commandCallback = [this](int commandId) { trackview::RunMenuCommand(*app_, commandId); };
  }
  // The hit list's tracks are filled by DrawSnippets with the snippets drawn on screen.
  hitList_.CreateTracks(CAudioSnippetList::kModeView, CAudioTrack::kTypeExtended, kTracks);
}

CTrackViewGUI::~CTrackViewGUI() {
  autoScrollTimer_.reset();
  for (RowControls& row : rowControls_) {
    // The controls have the view as parent but are deleted here; pointers still null because
    // CreateControls never ran are harmless to delete.
    delete row.name;
    for (QPushButton* button : row.buttons) delete button;
  }
  delete tempoEdit_;
  delete pitchEdit_;
  delete tempoSpin_;
  delete pitchSpin_;
  delete hScrollBar_;
  delete vScrollBar_;
  for (CMyButton* button : navButtons_) delete button;
}

void CTrackViewGUI::AttachView(CProView& view) { view_ = &view; }

QLineEdit* CTrackViewGUI::NameEdit(int row) const {
  // Null out of range, and for every row until CreateControls has run.
  return row >= 0 && row < kMaxVisibleRows ? rowControls_[row].name : nullptr;
}

CMyButton* CTrackViewGUI::NavigationButton(int index) const {
  return index >= 0 && index < kNavButtonCount ? navButtons_[static_cast<size_t>(index)] : nullptr;
}

QPushButton* CTrackViewGUI::RowButton(int row, int control) const {
  if (row < 0 || row >= kMaxVisibleRows || control < kArm || control > kProps) return nullptr;
  // Controls are numbered from kArm but stored from index 0, hence control - 1.
  return rowControls_[row].buttons[control - 1];
}

draw::Rect CTrackViewGUI::LanesRect() const {
  // Left, top, right, bottom: the lanes stop kLaneRightMargin short of the right and 37 above the
  // bottom, where the ruler and tempo panel go.
  return {kLaneX, kFirstRowY, areaWidth_ - kLaneRightMargin, areaHeight_ - 37};
}

// ---- Layout ----------------------------------------------------------------------

void CTrackViewGUI::Layout(const view::EditorArea& area) {
  // The rows and controls must be laid out for the new size before the tracking bar is measured
  // against the new width and the buffer, which redraws, is made.
  SetArea(area.x, area.y, area.width, area.height);
  ResetTrackingBar();
  CreateBackBuffer();
}

void CTrackViewGUI::SetArea(int x, int y, int width, int height) {
  areaX_ = x;
  areaY_ = y;
  // Held to the int16_t range; a negative size becomes 0.
  areaWidth_ = static_cast<int16_t>(std::clamp(width, 0, 32767));
  areaHeight_ = static_cast<int16_t>(std::clamp(height, 0, 32767));
  // When the rows cannot be laid out, the last row, grid and controls keep their old state.
  if (!LayoutRows(rows_, areaHeight_)) return;
  lastRow_ = static_cast<int16_t>(firstRow_ + rows_.visibleRows - 1);
  // Keeps the last visible row on a real track: with 10 tracks, first row 8 and 4 rows visible the
  // last would be 11, so it becomes 9 and the first 6.
  if (lastRow_ > kTracks - 1) {
    lastRow_ = kTracks - 1;
    firstRow_ = static_cast<int16_t>(kTracks - rows_.visibleRows);
  }
  ComputeGrid();
  // CreateControls does its work once; PlaceControls runs on every layout.
  CreateControls();
  PlaceControls();
}

void CTrackViewGUI::ComputeGrid() {
  if (!trackList_) return;
  // The grid depends on tempo, beats per bar, time display, view width and ruler width; Redraw
  // computes it again each time.
  const GridInput input{trackList_->tempo, trackList_->beatsPerBarChoice, trackList_->timeDisplay,
                        trackList_->viewWidth, RulerWidth()};
  trackview::ComputeGrid(grid_, input);
}

void CTrackViewGUI::CreateControls() {
  // A view too small now is tried again at the next layout, since controlsCreated_ stays false.
  if (controlsCreated_ || !view_ || areaWidth_ < kMinControlsArea || areaHeight_ < kMinControlsArea) return;
  controlsCreated_ = true;
  const QFont& font = rowFont_.Get();
  for (int i = 0; i < kMaxVisibleRows; ++i) {
    // Each row takes ten ids: the name box at base and its buttons at base + 1 to base + 4.
    const int base = kRowIds + 10 * i;
    RowControls& row = rowControls_[i];
    row.name = new QLineEdit(view_);
    row.name->setFont(font);
    // QLineEdit counts this length in characters, whereas CutToBytes counts bytes.
    row.name->setMaxLength(kNameMaxBytes);
    view_->RouteControl(row.name, base);
    for (int k = 0; k < 4; ++k) {
      auto* button = new QPushButton(QString::fromLatin1(kRowCaptions[k]), view_);
      button->setCheckable(true);
      button->setFont(font);
      button->setFocusPolicy(Qt::NoFocus);
      // Props gets no on colour; it looks like every other button checked or not.
      if (k < 3) ShowOnState(button, kOnColours[k]);
      row.buttons[k] = button;
      view_->RouteControl(button, base + 1 + k);
    }
  }
  hScrollBar_ = new QScrollBar(Qt::Horizontal, view_);
  hScrollBar_->setRange(0, 100);
  view_->RouteScrollBar(hScrollBar_);
  vScrollBar_ = new QScrollBar(Qt::Vertical, view_);
  vScrollBar_->setRange(0, kTracks - 1);
  view_->RouteScrollBar(vScrollBar_);
  tempoEdit_ = new QLineEdit(view_);
  tempoEdit_->setAlignment(Qt::AlignRight);
  tempoEdit_->setFont(font);
  tempoEdit_->setMaxLength(64);
  view_->RouteControl(tempoEdit_, kTempoEditId);
  // Only Return commits a typed tempo; the spin arrows report through OnSpin with their own id.
  QObject::connect(tempoEdit_, &QLineEdit::returnPressed, view_, [this] { OnTempoEdited(); });
  tempoSpin_ = new CSpinArrows(view_);
  tempoSpin_->onStep = [this](int position) { OnSpin(kTempoSpinId, position); };
  pitchEdit_ = new QLineEdit(view_);
  pitchEdit_->setFont(font);
  pitchEdit_->setMaxLength(64);
  view_->RouteControl(pitchEdit_, kPitchEditId);
  QObject::connect(pitchEdit_, &QLineEdit::returnPressed, view_, [this] { OnPitchEdited(); });
  pitchSpin_ = new CSpinArrows(view_);
  pitchSpin_->onStep = [this](int position) { OnSpin(kPitchSpinId, position); };
  for (int i = 0; i < kNavButtonCount; ++i) {
    const NavButton& b = kNavButtons[i];
    navButtons_[static_cast<size_t>(i)] = new CMyButton(b.message, b.normal, b.hot, b.pressed, view_);
  }
  // Both boxes start from the project's values as soon as they exist.
  if (trackList_) {
    SetTempoText(trackList_->tempo);
    SetPitchText(trackList_->globalPitch.load());
  }
}

void CTrackViewGUI::PlaceControls() {
  if (!controlsCreated_) return;
  // Until the application is initialised the controls stay hidden; Redraw places them later when
  // the view is in track mode.
  if (!app_ || !app_->initialised) {
    HideControls();
    return;
  }
  const int w = areaWidth_;
  const int h = areaHeight_;
  for (int r = 0; r < kMaxVisibleRows; ++r) {
    RowControls& row = rowControls_[r];
    // Rows past the visible count are still given geometry but hidden.
    const bool shown = r < rows_.visibleRows;
    // Row r's name sits at y 33 + r times the pitch; its buttons 20 lower, 40 apart, so Props (k
    // 3) is at x 157.
    row.name->setGeometry(70, 33 + r * rows_.pitch, 125, 17);
    row.name->setVisible(shown);
    for (int k = 0; k < 4; ++k) {
      row.buttons[k]->setGeometry(37 + 40 * k, 53 + r * rows_.pitch, 38, 19);
      row.buttons[k]->setVisible(shown);
    }
  }
  // The scroll bars at their layout rectangles, in the view's coordinates.
  hScrollBar_->setGeometry(kLaneX + 5, h - 19 + 24, (w - 55) - kLaneX, 19);
  vScrollBar_->setGeometry(w - 18 + 5, 4 + 24, 18, (h - 55) - 4);
  tempoEdit_->setGeometry(38, h + 2, 40, 17);
  tempoSpin_->setGeometry(79, h + 2, 16, 15);
  pitchEdit_->setGeometry(135, h + 2, 40, 17);
  pitchSpin_->setGeometry(175, h + 2, 16, 15);
  // Fewer rows, more rows and whole project stacked at the right; zoom out, then
  // zoom in, to the left of whole project. Children of the view, they stand
  // above its frame, never cut by it.
  for (size_t i = 0; i < 3; ++i) {
    // Indices 0 to 2 stacked 18 apart at y h - 29, h - 11 and h + 7.
    navButtons_[i]->setGeometry(w - 12, h - 29 + 18 * static_cast<int>(i), kNavButtonWidth, kNavButtonHeight);
  }
  // Whole project's y: zoom out (index 4) goes 17 to its left and zoom in (index 3) 34 to its
  // left.
  const int bottom = h - 29 + 18 * 2;
  navButtons_[4]->setGeometry(w - 12 - 17, bottom, kNavButtonWidth, kNavButtonHeight);
  navButtons_[3]->setGeometry(w - 12 - 34, bottom, kNavButtonWidth, kNavButtonHeight);
  for (CMyButton* button : navButtons_) button->show();
  for (QWidget* control : {static_cast<QWidget*>(hScrollBar_), static_cast<QWidget*>(vScrollBar_),
                           static_cast<QWidget*>(tempoEdit_), static_cast<QWidget*>(tempoSpin_),
                           static_cast<QWidget*>(pitchEdit_), static_cast<QWidget*>(pitchSpin_)}) {
    control->show();
  }
  // Set before the scroll bars update so Redraw does not place the controls again.
  controlsPlaced_ = true;
  UpdateVScrollBar();
  UpdateHScrollBar();
}

void CTrackViewGUI::HideControls() {
  if (!controlsCreated_) return;
  // Cleared so Redraw places the controls once the application is ready and the view is in track
  // mode.
  controlsPlaced_ = false;
  auto hide = [](QWidget* control) {
    control->move(kHiddenAt, kHiddenAt);
    control->hide();
  };
  for (RowControls& row : rowControls_) {
    hide(row.name);
    for (QPushButton* button : row.buttons) hide(button);
  }
  for (CMyButton* button : navButtons_) hide(button);
  for (QWidget* control : {static_cast<QWidget*>(hScrollBar_), static_cast<QWidget*>(vScrollBar_),
                           static_cast<QWidget*>(tempoEdit_), static_cast<QWidget*>(tempoSpin_),
                           static_cast<QWidget*>(pitchEdit_), static_cast<QWidget*>(pitchSpin_)}) {
    hide(control);
  }
}

void CTrackViewGUI::SetInputLocked(int locked) {
  inputLocked_ = locked;
  // Only the horizontal scroll bar follows the lock; UpdateHScrollBar applies it again whenever it
  // runs.
  if (hScrollBar_) hScrollBar_->setEnabled(locked == 0);
}

void CTrackViewGUI::SetTempoText(float bpm) {
  if (!tempoEdit_) return;
  char text[64];
  // Two decimals: 120 shows as 120.00.
  std::snprintf(text, sizeof text, "%.2lf", static_cast<double>(bpm));
  tempoEdit_->setText(QString::fromLatin1(text));
}

void CTrackViewGUI::SetPitchText(float semitones) {
  if (!pitchEdit_) return;
  char text[64];
  // A positive pitch gets a plus sign: 1.5 shows +1.50, 0 shows 0.00 and -2 shows -2.00.
  std::snprintf(text, sizeof text, semitones > 0 ? "+%.2lf" : "%.2lf", static_cast<double>(semitones));
  pitchEdit_->setText(QString::fromLatin1(text));
}

void CTrackViewGUI::UpdateHScrollBar() {
  if (!hScrollBar_ || !trackList_) return;
  // The larger of project end and view end, so a view reaching past the project still fits in the
  // bar.
  const double total = std::max(trackList_->projectEnd, trackList_->viewEnd);
  int page = 3;
  int position = 0;
  // With no length the thumb stays at 0 with a page of 3, after both errors are reported.
  if (total <= 0) {
    ReportError(kSource, kLineScrollTotalZero, kDivideByZero);
    ReportError(kSource, kLineScrollPageZero, kDivideByZero);
  } else {
    // In percent, at least 3: a view 10000 frames wide at frame 20000 of a 40000-frame total gives
    // page 25, value 50 and range 0..76.
    page = std::max(3, static_cast<int>(std::trunc(trackList_->viewWidth / total * 100)));
    position = static_cast<int>(std::trunc(trackList_->viewStart / total * 100));
  }
  // The thumb of a range 0..100 with this page runs to 101 - page.
  hScrollBar_->setPageStep(page);
  hScrollBar_->setRange(0, std::max(0, 101 - page));
  hScrollBar_->setValue(position);
  hScrollBar_->setEnabled(inputLocked_ == 0);
}

void CTrackViewGUI::UpdateVScrollBar() {
  if (!vScrollBar_) return;
  // One page is the visible rows, and the range ends where the last page shows the last track.
  vScrollBar_->setPageStep(rows_.visibleRows);
  vScrollBar_->setRange(0, kTracks - rows_.visibleRows);
  vScrollBar_->setValue(firstRow_);
}

// ---- The back buffer -------------------------------------------------------------

void CTrackViewGUI::CreateBackBuffer() {
  if (areaWidth_ > kMaxBufferSide || areaHeight_ > kMaxBufferSide) return;
  // Sized to the area, at the view's device pixel ratio (1 without a view), filled with the ground
  // colour.
  backBitmap_ = draw::CBitmap(areaWidth_, areaHeight_, view_ ? view_->devicePixelRatioF() : 1.0, kGround);
  // The new bitmap holds no inverted column or outline, so nothing drawn earlier may be inverted
  // back.
  drawnTrackingX_ = -1;
  outlineDrawn_ = false;
  Redraw();
}

void CTrackViewGUI::Draw(draw::CCanvas& viewBuffer) {
  // The column goes into the buffer before the buffer reaches the view's buffer.
  DrawTrackingBar();
  if (!backBitmap_.IsNull()) viewBuffer.Blit(areaX_, areaY_, backBitmap_);
}

void CTrackViewGUI::Redraw() {
  if (backBitmap_.IsNull()) return;
  draw::CCanvas dc(backBitmap_);
  dc.FillRect(backBitmap_.Bounds(), groundBrush_);
  // The fill wiped the inverted column, so DrawTrackingBar must not invert it again.
  drawnTrackingX_ = -1;
  outlineDrawn_ = false;
  // Without an initialised application or a track list the buffer stays plain ground.
  if (!app_ || !app_->initialised || !trackList_) return;
  // The ruler and the snap follow whatever changed since: a project opened, its
  // tempo, time signature or time display, the zoom.
  ComputeGrid();
  // Laid out before the application was ready: the controls come now.
  if (controlsCreated_ && !controlsPlaced_ && view_ && view_->GetViewMode() == ViewModeTrack) PlaceControls();
  // DrawSnippets puts back only the snippets drawn this time.
  hitList_.RemoveAllSnippetNodes();
  // Stops at the first row with no track, and draws nothing when rows have no pitch.
  for (int index = firstRow_; index <= lastRow_ && rows_.pitch > 0; ++index) {
    CAudioTrack* track = TrackOfRow(index - firstRow_, 0);
    if (!track) break;
    DrawTrack(dc, *track, kFirstRowY + (index - firstRow_) * rows_.pitch);
  }
  // Locked input shows no tracking bar; a play cursor outside the view leaves trackingX_ as it
  // was.
  if (inputLocked_) {
    trackingX_ = -1;
  } else if (app_->playCursor > trackList_->viewStart && app_->playCursor < trackList_->viewEnd) {
    SyncTrackingPosition();
  }
  DrawRuler(dc);
  // The tempo panel sits at the ruler's height, from the header's left edge.
  dc.Blit(kHeaderX, areaHeight_ - 39, CSkinFactory::Get(skin::kTempoPanel, backBitmap_.Scale()));
}

CAudioTrack* CTrackViewGUI::TrackOfRow(int row, int line) {
  CAudioTrack* track = nullptr;
  // The row counts from firstRow_; a nonzero line reports the missing track, 0 as Redraw passes
  // returns null silently.
  if (!trackList_ || trackList_->FindTrack(firstRow_ + row, &track) != 1 || !track) {
    if (line) ReportError(kSource, line, "");
    return nullptr;
  }
  return track;
}

void CTrackViewGUI::DrawTrack(draw::CCanvas& dc, CAudioTrack& track, int y) {
  const double scale = backBitmap_.Scale();
  const int b = rows_.boxHeight;
  const bool selected = track.selected != 0;
  dc.Blit(kHeaderX, y, CSkinFactory::Get(skin::kTrackHeader, scale));
  if (track.GetType() == CAudioTrack::kTypeLoopBased) dc.Blit(11, y + 27, CSkinFactory::Get(skin::kLoopTrackMark, scale));
  // The body stops up to 3 pixels short of the box: with a box height of 60 it ends at y + 57.
  const int bodyEnd = y + b - std::min(b - kHeaderHeight, 3);
  const draw::CBitmap& body = CSkinFactory::Get(selected ? skin::kTrackBodySelected : skin::kTrackBody, scale);
  // Bands of 24 tiled down from under the header, the last one cut: with a box height of 60 one
  // band of 14.
  for (int top = y + kHeaderHeight; top < bodyEnd; top += kBodyBand) {
    dc.Blit(kHeaderX, top, kHeaderWidth, std::min(kBodyBand, bodyEnd - top), body);
  }
  dc.Blit(kHeaderX, bodyEnd, CSkinFactory::Get(skin::kTrackUnderline, scale));
  const int n = track.index;
  // The number is one cell of a grid picture: column n modulo the numbers per row, row n divided
  // by it.
  dc.Blit(47, y + 7, skin::kNumberCellWidth, skin::kNumberCellHeight, CSkinFactory::Get(skin::kTrackNumbers, scale),
          (n % skin::kNumbersPerRow) * skin::kNumberCellWidth, (n / skin::kNumbersPerRow) * skin::kNumberCellHeight);
  dc.SelectPen(draw::CPen::Solid(kBlack));
  // Inside, the lane is the ground the whole buffer was just filled with.
  dc.SelectBrush(draw::CBrush::Hollow());
  // The frame spans LaneWidth() + 1 by b + 1 from the lane's left edge.
  dc.Rectangle(kLaneX, y, kLaneX + LaneWidth() + 1, y + b + 1);
  if (selected) {
    dc.Blit(kHeaderX, y, CSkinFactory::Get(skin::kSelectionTop, scale));
    dc.Blit(kHeaderX, y + b - 3, CSkinFactory::Get(skin::kSelectionBottom, scale));
    dc.Blit(kHeaderX, y, CSkinFactory::Get(skin::kSelectionLeft, scale));
    dc.Blit(kHeaderX + 186, y, CSkinFactory::Get(skin::kSelectionRight, scale));
  }
  // The row's controls are matched by track index minus the first visible row.
  const int row = track.index - firstRow_;
  if (controlsCreated_ && row >= 0 && row < kMaxVisibleRows) {
    RowControls& controls = rowControls_[row];
    const QString name = QString::fromStdString(CutToBytes(track.description, kNameMaxBytes));
    // Only a new text is written, so a name being typed keeps its cursor.
    if (controls.name->text() != name) controls.name->setText(name);
    // Setting the checked state fires toggled, so the colours set in ShowOnState follow the track.
    controls.buttons[kArm - 1]->setChecked(track.armed != 0);
    controls.buttons[kMute - 1]->setChecked(track.mute.load() != 0);
    controls.buttons[kSolo - 1]->setChecked(track.solo.load() != 0);
  }
  DrawSnippets(dc, track, y);
}

void CTrackViewGUI::DrawSnippets(draw::CCanvas& dc, CAudioTrack& track, int y) {
  const uint32_t s = trackList_->viewStart;
  const uint32_t e = trackList_->viewEnd;
  const int b = rows_.boxHeight;
  const int laneWidth = LaneWidth();
  track.ClearScreenRects();
  // Set before the empty-view return, so every drawn track has a hit rectangle.
  hitList_.SetTrackRect(track.index, kLaneX, y, kLaneX + kHeaderWidth, y + b);
  // With an empty view or lane the track's screen rectangles stay cleared and nothing is drawn.
  if (e <= s || laneWidth <= 0) return;
  const SnippetPens pens{draw::CPen::Solid(track.colors.waveformOutline), draw::CBrush::Solid(track.colors.waveformFill),
                         draw::CBrush::Solid(track.colors.snippetBox), draw::CPen::Solid(kBlack)};
  const double span = static_cast<double>(e) - s;
  CAudioSnippetList& list = track.Snippets();
  CAudioTrack* hitTrack = nullptr;
  // With no matching hit track, pieces still draw but nothing reaches the hit list.
  hitList_.FindTrack(track.index, &hitTrack);
  // Each snippet drawn goes on the hit list once, in the order first drawn:
  // its first piece is the one that finds it without a rectangle yet.
  std::vector<std::shared_ptr<CAudioSnippet>> drawn;
  ColumnRun run;
  list.SetWindow(s, e);
  std::shared_ptr<CAudioSnippet> shared;
  uint32_t pieceStart = 0, pieceEnd = 0;
  // Pieces come from the window set above, one per call, while the call returns 1.
  while (list.GetNextVisiblePiece(&shared, &pieceStart, &pieceEnd) == 1) {
    CAudioSnippet* snippet = shared.get();
    if (!snippet || pieceEnd <= pieceStart) continue;
    // Pieces are held to the view so left and width stay inside the lane.
    pieceStart = std::clamp(pieceStart, s, e);
    pieceEnd = std::clamp(pieceEnd, s, e);
    // In doubles: a lane's width times a frame count passes 32 bits at any view over a minute.
    const int left = static_cast<int>(std::trunc(laneWidth * (static_cast<double>(pieceStart) - s) / span));
    // With lane width 600 and view 0..48000, a piece 12000..24000 gets left 150 and width 150.
    const int width = static_cast<int>(std::trunc(laneWidth * (static_cast<double>(pieceEnd) - s) / span)) - left;
    const int x = kLaneX + left;
    if (hitTrack && snippet->GetScreenRects().GetCount() == 0) drawn.push_back(shared);
    snippet->AddScreenRect(x, y, x + width, y + b);
    const Piece piece{snippet, pieceStart, pieceEnd, x, width};
    // A piece a few pixels wide or less shares its columns with its
    // neighbours: the run of them is drawn once, whatever their count.
    if (width >= kNarrowPiece || (run.count > 0 && x - 1 > run.right)) {
      DrawRun(dc, run, y, b, pens);
      run = ColumnRun{};
    }
    if (width >= kNarrowPiece) {
      DrawPiece(dc, piece, y, b, pens);
    } else {
      run.Add(piece);
    }
  }
  // The run still open when the pieces end.
  DrawRun(dc, run, y, b, pens);
  if (hitTrack) hitTrack->Snippets().AddSnippets(drawn);
}

void CTrackViewGUI::DrawRuler(draw::CCanvas& dc) {
  const double scale = backBitmap_.Scale();
  const int y0 = areaHeight_ - 39;
  const int rw = RulerWidth();
  const int right = areaWidth_ - kLaneRightMargin;
  // No ruler at all, ends included, when it has no width.
  if (rw <= 0) return;
  const draw::CBitmap& end = CSkinFactory::Get(skin::kRulerEnd, scale);
  dc.Blit(kLaneX, y0, end);
  dc.Blit(right - 1, y0, end);
  const draw::CBitmap& tile = CSkinFactory::Get(skin::kRulerTile, scale);
  // Tiles fill between the two end caps, the last tile cut to fit.
  for (int x = kLaneX + 1; x < kLaneX + 1 + rw - 2; x += tile.Width()) {
    dc.Blit(x, y0, std::min(tile.Width(), kLaneX + 1 + rw - 2 - x), tile.Height(), tile);
  }
  const GridInput input{trackList_->tempo, trackList_->beatsPerBarChoice, trackList_->timeDisplay,
                        trackList_->viewWidth, rw};
  const draw::CBitmap& major = CSkinFactory::Get(skin::kRulerTick, scale);
  const draw::CBitmap& minor = CSkinFactory::Get(skin::kRulerSubTick, scale);
  dc.SelectFont(rulerFont_);
  dc.SetTextColour(kLabelText);
  dc.SetBackMode(draw::BackMode::Transparent);
  // Tick positions are relative to the lane's left edge.
  for (const RulerTick& tick : RulerTicks(grid_, input, trackList_->viewStart)) {
    if (tick.major) dc.Blit(kLaneX + tick.x, y0, major);
    for (int x : tick.minor) dc.Blit(kLaneX + x, y0, minor);
    if (tick.label.empty()) continue;
    // The label on its own ground, cut at the ruler's end.
    const int left = kLaneX + tick.labelX;
    // Labels are 80 by 10, cut where the ruler ends; one starting past it is empty and skipped.
    const draw::Rect box{left, y0 + 5, std::min(left + kLabelWidth, right), y0 + 5 + kLabelHeight};
    if (box.IsEmpty()) continue;
    dc.FillSolidRect(box, kLabelGround);
    dc.DrawText(QString::fromStdString(tick.label), box, draw::kTextLeft | draw::kTextSingleLine | draw::kTextNoPrefix);
  }
}

// ---- The tracking bar ------------------------------------------------------------

void CTrackViewGUI::InvertTrackingColumn(int x) {
  draw::CCanvas dc(backBitmap_);
  // Inverting the same column twice restores it, which is how DrawTrackingBar removes the old
  // column.
  dc.InvertRect({x, kFirstRowY, x + 1, areaHeight_ - 37});
}

void CTrackViewGUI::DrawTrackingBar() {
  // Nothing to do when the column drawn is already the one wanted.
  if (backBitmap_.IsNull() || drawnTrackingX_ == trackingX_) return;
  if (drawnTrackingX_ >= 0) InvertTrackingColumn(drawnTrackingX_);
  drawnTrackingX_ = -1;
  // Only a position strictly inside the lanes gets a column; otherwise none is drawn and
  // drawnTrackingX_ stays -1.
  if (kLaneX < trackingX_ && trackingX_ < areaWidth_ - kLaneRightMargin) {
    InvertTrackingColumn(trackingX_);
    drawnTrackingX_ = trackingX_;
  }
}

// The buffer changes by the two columns only; the window is told of those.
void CTrackViewGUI::DrawTrackingBarOnScreen() {
  // The old column must be invalidated too, so the view sees it removed.
  const int before = drawnTrackingX_;
  DrawTrackingBar();
  if (!view_) return;
  for (int x : {before, static_cast<int>(drawnTrackingX_)}) {
    if (x >= 0) view_->InvalidateRect({areaX_ + x, areaY_ + kFirstRowY, areaX_ + x + 1, areaY_ + areaHeight_ - 37});
  }
}

void CTrackViewGUI::SyncTrackingPosition() {
  if (!trackList_ || !app_) return;
  trackingX_ = static_cast<int16_t>(
      trackview::TrackingX(app_->playCursor, trackList_->viewStart, trackList_->viewEnd, areaWidth_));
}

void CTrackViewGUI::ResetTrackingBar() {
  drawnTrackingX_ = -1;
  SyncTrackingPosition();
}

void CTrackViewGUI::RefreshTrackingBar() {
  SyncTrackingPosition();
  DrawTrackingBarOnScreen();
}

void CTrackViewGUI::UpdateTrackingBar(uint32_t frame, bool follow) {
  if (!trackList_) return;
  const uint32_t s = trackList_->viewStart;
  const uint32_t e = trackList_->viewEnd;
  // A frame strictly inside the view only moves the bar.
  if (s < frame && frame < e) {
    trackingX_ = static_cast<int16_t>(trackview::TrackingX(frame, s, e, areaWidth_));
    DrawTrackingBarOnScreen();
    return;
  }
  // Outside the view and not following, the bar is removed.
  if (!follow) {
    trackingX_ = -1;
    DrawTrackingBarOnScreen();
    return;
  }
  // The view pages to begin at the play position, never past the project's limit.
  const uint32_t width = trackList_->viewWidth;
  // The view starts at the frame unless that would run past the limit: limit 1000, width 300 and
  // frame 900 give 700..1000; a width above the limit starts at 0.
  trackList_->viewStart = std::min(frame, kMaxProjectFrames - std::min(width, kMaxProjectFrames));
  trackList_->viewEnd = trackList_->viewStart + width;
  trackingX_ = static_cast<int16_t>(trackview::TrackingX(frame, trackList_->viewStart, trackList_->viewEnd, areaWidth_));
  // The whole view changed, so a full redraw, scroll bar update and repaint follow.
  Redraw();
  UpdateHScrollBar();
  Invalidate();
}

void CTrackViewGUI::RefreshAfterTempoChange() {
  // The tracking bar is reset before Redraw, which draws the buffer anew.
  ResetTrackingBar();
  if (trackList_) SetTempoText(trackList_->tempo);
  ComputeGrid();
  Redraw();
  UpdateHScrollBar();
  Invalidate();
}

void CTrackViewGUI::Invalidate() {
  if (view_) view_->Invalidate(true);
}

void CTrackViewGUI::InvalidateHorizontal() {
  // From the lane's left edge to 13 short of the area's right, and from 4 to 5 below the area's
  // height, moved by the area's origin.
  if (view_) view_->InvalidateRect(draw::Rect{kLaneX, 4, areaWidth_ - 13, areaHeight_ + 5}.Offset(areaX_, areaY_));
}
