/*
 * A Qt widget holds three editors: the track view, the audio editor and the loop bank. It shows
 * the one picked by viewMode inside a frame with a tab strip, a border line and corner skins.
 * Calls from the application that arrive on another thread are queued onto the widget's own thread
 * before they touch any state. Drawing has two stages: OnDraw builds the whole client in
 * backBitmap, then paintEvent copies the dirty part to the screen, and Invalidate and
 * InvalidateRect trigger both. A resize updates clientWidth and clientHeight, then Relayout
 * rebuilds the buffer and sizes the shown editor's area.
 */
#include "view/ProView.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "Generic.h"
#include "pro.h"
#include "requests/ViewRequests.h"
#include "skin/SkinFactory.h"
#include "skin/SkinIds.h"
#include "view/TabStrip.h"

namespace {

constexpr const char* kSource = "ProView";
// Report code passed to ReportError when the view is built without an application.
constexpr int kLineNoApp = 155;
constexpr draw::COLORREF kWhite = 0xFFFFFF;
constexpr draw::COLORREF kEditorGround = 0xF8F8F8;
// The editors' area lies this far inside the client on the left and right
// together, and below the tab strip and above the frame's foot together.
constexpr int kAreaMarginX = 14;
constexpr int kAreaMarginY = 31;

// Keeps a size in 0..32767, the int16_t range; for example, a client 10 px wide gives 10 - 14 =
// -4, which is stored as 0.
int16_t ClampSize(int pixels) { return static_cast<int16_t>(std::clamp(pixels, 0, 32767)); }

}  // namespace

template <class Call>
bool CProView::PostedFromOtherThread(Call call) {
  // On the widget's own thread this returns false and the caller carries on. Otherwise the call is
  // queued to run later on that thread and true is returned, so the caller returns at once without
  // waiting. The queued lambda re-enters the same method, and this time the check passes.
  if (QThread::currentThread() == thread()) return false;
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
  return true;
}

// app may be null; most methods that reach the application test app_ first.
CProView::CProView(CProApp* app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("view"));
  // Every pixel comes from the back buffer: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  if (!app_) ReportError(kSource, kLineNoApp, "");
}

// The editors go first, the last made first, while the view that holds their
// controls still stands.
CProView::~CProView() {
  // Stops every Qt timer that SetTimer started and that is still running.
  for (const auto& [id, qtId] : timers_) killTimer(qtId);
  timers_.clear();
  loopBank.reset();
  audioEditor.reset();
  trackView.reset();
}

// Attaches the view only to a non-null editor; passing null empties the slot and destroys any
// editor that was there.
void CProView::InstallTrackView(std::unique_ptr<view::ITrackViewEditor> editor) {
  trackView = std::move(editor);
  if (trackView) trackView->AttachView(*this);
}

void CProView::InstallAudioEditor(std::unique_ptr<view::IWaveformEditor> editor) {
  audioEditor = std::move(editor);
  if (audioEditor) audioEditor->AttachView(*this);
}

void CProView::InstallLoopBank(std::unique_ptr<view::ILoopBankEditor> editor) {
  loopBank = std::move(editor);
  if (loopBank) loopBank->AttachView(*this);
}

// Returns null for an unknown mode or an empty slot, and every caller checks for that.
view::IViewEditor* CProView::ShownEditor() const {
  switch (viewMode) {
    case ViewModeTrack: return trackView.get();
    case ViewModeEditor: return audioEditor.get();
    case ViewModeLoopBank: return loopBank.get();
    default: return nullptr;
  }
}

// Any mode other than the editor or the loop bank falls back to the track view's area, so a valid
// reference always comes back.
view::EditorArea& CProView::AreaOf(int mode) {
  switch (mode) {
    case ViewModeEditor: return audioEditorArea;
    case ViewModeLoopBank: return loopBankArea;
    default: return trackViewArea;
  }
}

// ---- Called by the application -------------------------------------------------

void CProView::OnInitialUpdate() {
  // Set first so that showEvent never runs this a second time. All three areas get the same size
  // here, while Relayout later resizes only the area of the shown mode.
  initialUpdateDone_ = true;
  const int16_t width = ClampSize(this->width() - kAreaMarginX);
  const int16_t height = ClampSize(this->height() - kAreaMarginY);
  for (view::EditorArea* area : {&audioEditorArea, &trackViewArea, &loopBankArea}) {
    area->width = width;
    area->height = height;
  }
  CreateBackBuffer();
  if (trackView) trackView->CreateBackBuffer();
  if (audioEditor) audioEditor->CreateBackBuffer();
  if (loopBank) loopBank->CreateBackBuffer();
  Invalidate();
}

void CProView::LockInput(int locked) {
  // The lock goes to all three editors, not only the shown one, so an editor that becomes shown
  // during a lock is already locked.
  if (PostedFromOtherThread([this, locked] { LockInput(locked); })) return;
  inputLocked = locked;
  if (trackView) trackView->SetInputLocked(locked);
  if (audioEditor) audioEditor->SetInputLocked(locked);
  if (loopBank) loopBank->SetInputLocked(locked);
}

void CProView::RefreshTrackView() {
  if (PostedFromOtherThread([this] { RefreshTrackView(); })) return;
  if (trackView) trackView->Redraw();
  Invalidate();
}

// The Audio Editor's refresh also brings its times up to date in the tool bar
// and in the tool window.
void CProView::RefreshAudioEditor(int ignoreProjectValues) {
  // Unlike the other refreshes, this has no thread check. The tool window's fields are brought up
  // to date only while it is shown; RefreshCurrentView passes 1 and RefreshAllViews passes 0 for
  // ignoreProjectValues.
  if (audioEditor) {
    audioEditor->Redraw();
    audioEditor->UpdateToolBarTimes();
  }
  if (toolWindow_ && toolWindow_->IsShown()) {
    toolWindow_->UpdateContentFields();
    toolWindow_->UpdateTimeFields(ignoreProjectValues);
    toolWindow_->UpdateTempoFields();
  }
}

void CProView::RefreshCurrentView() {
  if (PostedFromOtherThread([this] { RefreshCurrentView(); })) return;
  // Only the shown editor redraws its picture; Invalidate then builds the frame around it again.
  switch (viewMode) {
    case ViewModeTrack:
      if (trackView) trackView->Redraw();
      break;
    case ViewModeEditor:
      RefreshAudioEditor(1);
      break;
    case ViewModeLoopBank:
      if (loopBank) loopBank->Redraw();
      break;
    default:
      break;
  }
  Invalidate();
}

void CProView::RefreshAllViews() {
  if (PostedFromOtherThread([this] { RefreshAllViews(); })) return;
  if (trackView) trackView->Redraw();
  RefreshAudioEditor(0);
  if (loopBank) loopBank->Redraw();
  Invalidate();
}

void CProView::RefreshLoopBank() {
  if (PostedFromOtherThread([this] { RefreshLoopBank(); })) return;
  // Rows and the application's loop menu are rebuilt, but the view is not invalidated here.
  if (loopBank) loopBank->RebuildRows();
  if (app_) app_->RebuildLoopMenu();
}

void CProView::RefreshLoopBankRow(int loopIndex) {
  if (PostedFromOtherThread([this, loopIndex] { RefreshLoopBankRow(loopIndex); })) return;
  if (loopBank) loopBank->UpdateRowsAfterRemoval(loopIndex);
  if (app_) app_->RebuildLoopMenu();
}

void CProView::Relayout(int16_t width, int16_t height) {
  if (PostedFromOtherThread([this, width, height] { Relayout(width, height); })) return;
  // The buffer is rebuilt from clientWidth and clientHeight, not from the arguments.
  CreateBackBuffer();
  // A client smaller than the frame leaves the editor no room, never a negative one.
  view::EditorArea& area = AreaOf(viewMode);
  // Example: a 640x480 client gives a 626x449 area. Areas of hidden modes keep their old size
  // until SwitchView lays them out.
  area.width = ClampSize(width - kAreaMarginX);
  area.height = ClampSize(height - kAreaMarginY);
  if (view::IViewEditor* editor = ShownEditor()) editor->Layout(area);
  Invalidate();
}

bool CProView::RefusedDuringPlayback() { return app_->RefuseDuringPlayback(); }

void CProView::SwitchView(int mode) {
  if (PostedFromOtherThread([this, mode] { SwitchView(mode); })) return;
  // Modes outside the track-to-loop-bank range, a missing application or a refusal during playback
  // leave the view unchanged. Otherwise the old mode hides its controls before the new one is set
  // up.
  if (!app_ || mode < ViewModeTrack || mode > ViewModeLoopBank) return;
  if (RefusedDuringPlayback()) return;
  switch (viewMode) {
    case ViewModeTrack:
      if (trackView) trackView->HideControls();
      break;
    case ViewModeEditor:
      if (audioEditor) audioEditor->HideControls();
      if (toolWindow_ && toolWindow_->IsShown()) {
        // The tool window's rectangle is remembered when the editor is left, and restored when the
        // editor is shown again.
        toolWindowRect = toolWindow_->WindowRect();
        toolWindow_->Hide();
      }
      break;
    case ViewModeLoopBank:
      if (loopBank) loopBank->HideControls();
      break;
    default:
      break;
  }
  if (mode == ViewModeEditor) {
    if (audioEditor) {
      audioEditor->SetProjectTempo(app_->project.tempo);
      audioEditor->UpdateToolBarTimes();
    }
    if (toolWindow_ && toolWindow_->IsShown()) {
      // A window opened elsewhere and never put away keeps its place.
      toolWindow_->ShowAt(toolWindowRect.IsEmpty() ? toolWindow_->WindowRect() : toolWindowRect);
      toolWindow_->UpdateContentFields();
      toolWindow_->UpdateTimeFields(1);
      toolWindow_->UpdateTempoFields();
    }
  }
  // Must change before Relayout, which picks the area and the editor from viewMode.
  viewMode = mode;
  Relayout(clientWidth, clientHeight);
  app_->SwitchView(mode);
  if (mode == ViewModeEditor) app_->ApplyEditorColorSet();
  ShowEmptyNotices(mode);
}

// A notice closed without its box ticked (or not shown at all) shows again next time.
void CProView::ShowEmptyNotices(int mode) {
  ProConfig& config = app_->config;
  // The loop bank notice needs zero loops and the editor notice needs no editor segment. Each
  // shows only while its config flag is 1, and a missing answer keeps the flag at 1.
  if (mode == ViewModeLoopBank && app_->loopBank.GetCount() == 0 && config.showEmptyLoopBankNotice == 1) {
    const auto answer = app_->services.ui.Request(NoLoopsExistRequest{});
    config.showEmptyLoopBankNotice = answer && answer->dontShowAgain ? 0 : 1;
  }
  if (mode == ViewModeEditor && !app_->GetEditorSegment() && config.showEmptyEditorNotice == 1) {
    const auto answer = app_->services.ui.Request(NoAudioEditingExistsRequest{});
    config.showEmptyEditorNotice = answer && answer->dontShowAgain ? 0 : 1;
  }
}

void CProView::SetSnapToGrid(int snap) {
  if (PostedFromOtherThread([this, snap] { SetSnapToGrid(snap); })) return;
  // The value is only stored here.
  snapToGrid_ = snap;
}

// ---- The main frame's skinned buttons -----------------------------------------------

void CProView::TrackViewFewerRows() {
  if (trackView) trackView->FewerRows();
}
void CProView::TrackViewMoreRows() {
  if (trackView) trackView->MoreRows();
}
void CProView::TrackViewZoomToProject() {
  if (trackView) trackView->ZoomToProject();
}
void CProView::TrackViewZoomIn() {
  if (trackView) trackView->ZoomIn();
}
void CProView::TrackViewZoomOut() {
  if (trackView) trackView->ZoomOut();
}
void CProView::AudioEditorZoomIn() {
  if (audioEditor) audioEditor->ZoomIn();
}
void CProView::AudioEditorZoomOut() {
  if (audioEditor) audioEditor->ZoomOut();
}
void CProView::AudioEditorShowWholeAudio() {
  if (audioEditor) audioEditor->ShowWholeAudio();
}
void CProView::LoopBankFewerRows() {
  if (loopBank) loopBank->FewerRows();
}
void CProView::LoopBankMoreRows() {
  if (loopBank) loopBank->MoreRows();
}
void CProView::TrackViewPageRows(bool down) {
  // A page step up or down, with a position argument of 0.
  if (trackView) trackView->OnVScroll(down ? view::kScrollPageDown : view::kScrollPageUp, 0);
}
void CProView::LoopBankPageRows(bool down) {
  if (loopBank) loopBank->Scroll(down ? view::kScrollPageDown : view::kScrollPageUp, 0);
}
void CProView::RefreshTrackingBar() {
  if (trackView) trackView->RefreshTrackingBar();
}
void CProView::AudioEditorTrackerMoved() {
  if (audioEditor) audioEditor->TrackerMoved();
}

void CProView::MoveTrackingBar(uint32_t frame, bool follow) {
  if (PostedFromOtherThread([this, frame, follow] { MoveTrackingBar(frame, follow); })) return;
  if (trackView) trackView->UpdateTrackingBar(frame, follow);
}

void CProView::ResetTrackingBar() {
  if (PostedFromOtherThread([this] { ResetTrackingBar(); })) return;
  // Without a track view nothing is reset and the view is not invalidated.
  if (!trackView) return;
  trackView->ResetTrackingBar();
  Invalidate();
}

void CProView::SetTempoText(float bpm) {
  if (trackView) trackView->SetTempoText(bpm);
}

void CProView::SetPitchText(float semitones) {
  if (trackView) trackView->SetPitchText(semitones);
}

bool CProView::GetCurrentSnippet(int* trackIndex, uint32_t* snippetIdentifier) const {
  // False when there is no track view; the output parameters are then left untouched.
  return trackView && trackView->GetCurrentSnippet(trackIndex, snippetIdentifier);
}

void CProView::ClearCurrentSnippet() {
  if (trackView) trackView->ClearCurrentSnippet();
}

// ---- Drawing -------------------------------------------------------------------------

void CProView::CreateBackBuffer() {
  const double scale = devicePixelRatioF();
  // Built at the device pixel ratio and filled with kGround. The skins are fetched again on each
  // rebuild so their pictures match a new scale. Tab strips go into slot mode - 1.
  backBitmap = draw::CBitmap(clientWidth, clientHeight, scale, kGround);
  for (int mode = ViewModeTrack; mode <= ViewModeLoopBank; ++mode) {
    tabStrips_[mode - 1] = &CSkinFactory::Get(view::TabStripFor(mode).skinId, scale);
  }
  corners_[0] = &CSkinFactory::Get(skin::kCornerBottomLeft, scale);
  corners_[1] = &CSkinFactory::Get(skin::kCornerBottomRight, scale);
  corners_[2] = &CSkinFactory::Get(skin::kCornerTopRight, scale);
}

void CProView::OnDraw() {
  // Nothing is composed before the first CreateBackBuffer.
  if (backBitmap.IsNull()) return;
  draw::CCanvas dc(backBitmap);
  const int w = clientWidth;
  const int h = clientHeight;
  dc.FillRect({0, 0, w, h}, groundBrush);
  const view::TabStripPicture strip = view::TabStripFor(viewMode);
  // The clamp keeps the slot index inside the array even for an unknown mode.
  if (const draw::CBitmap* tabs = tabStrips_[std::clamp(viewMode, 1, 3) - 1]) {
    dc.Blit(view::kTabStripX, view::kTabStripY, strip.width, view::kTabStripHeight, *tabs);
  }
  // Down the left, along the foot, up the right and back along the top to the tabs.
  dc.SelectPen(framePen);
  // For a 640x480 client: (6,24), (6,476), (636,476), (636,23), then left to strip.width + 5 at y
  // 23.
  const draw::Point frame[] = {{6, 24}, {6, h - 4}, {w - 4, h - 4}, {w - 4, 23}, {strip.width + 5, 23}};
  dc.Polyline(frame, std::size(frame));
  // White bands 3 px deep run along the foot and the right edge, just inside the frame line.
  dc.FillSolidRect({7, h - 7, w - 4, h - 4}, kWhite);
  dc.FillSolidRect({w - 7, 24, w - 4, h - 4}, kWhite);
  if (corners_[0]) dc.Blit(6, h - 6, 3, 3, *corners_[0]);
  if (corners_[1]) dc.Blit(w - 6, h - 8, 3, 5, *corners_[1]);
  if (corners_[2]) dc.Blit(w - 5, 22, 3, 5, *corners_[2]);
  // An empty slot shows the editors' ground, which the open tab above it has too.
  if (view::IViewEditor* editor = ShownEditor()) {
    editor->Draw(dc);
  } else {
    const view::EditorArea& area = AreaOf(viewMode);
    dc.FillSolidRect(draw::Rect::FromSize(area.x, area.y, area.width, area.height), kEditorGround);
  }
}

// The argument is ignored: the whole client is rebuilt and a full repaint is scheduled.
void CProView::Invalidate(bool) {
  if (PostedFromOtherThread([this] { Invalidate(); })) return;
  OnDraw();
  update();
}

void CProView::InvalidateRect(const draw::Rect& rect) {
  if (PostedFromOtherThread([this, rect] { InvalidateRect(rect); })) return;
  OnDraw();
  // At a fractional scale the screen's clip of a logical rectangle is rounded
  // and may miss a device column of it: a pixel more on each side covers it.
  const double scale = devicePixelRatioF();
  // For example, scale 1.5 gives grow 1, and scale 2 gives 0.
  const int grow = scale == std::floor(scale) ? 0 : 1;
  update(rect.ToQRect().adjusted(-grow, -grow, grow, grow));
}

void CProView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  // QRect's right and bottom are inclusive while draw::Rect's are exclusive, hence the +1: a dirty
  // rectangle of 100x50 at the origin gives right 100 and bottom 50.
  const draw::Rect part{dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1};
  backBitmap.PaintTo(painter, part.left, part.top, part);
  // Beyond the buffer (a client larger than a view can be drawn): the ground.
  const QRegion outside = QRegion(dirty) - QRegion(0, 0, backBitmap.Width(), backBitmap.Height());
  for (const QRect& r : outside) painter.fillRect(r, draw::ToQColor(kGround));
}

void CProView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Each skipped resize uses up one count; the count itself is set elsewhere.
  if (sizeEventsToSkip > 0) {
    --sizeEventsToSkip;
    return;
  }
  const int16_t width = ClampSize(this->width());
  const int16_t height = ClampSize(this->height());
  // An unchanged size keeps the current buffer and layout.
  if (width == clientWidth && height == clientHeight) return;
  clientWidth = width;
  clientHeight = height;
  Relayout(width, height);
}

void CProView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first show runs the initial update; later shows do not.
  if (!initialUpdateDone_) OnInitialUpdate();
}

bool CProView::event(QEvent* event) {
  // Moved to a screen of another pixel ratio: the buffers follow it.
  if (event->type() == QEvent::ScreenChangeInternal && !backBitmap.IsNull() &&
      backBitmap.Scale() != devicePixelRatioF()) {
    // The base class handles the event first, then Relayout rebuilds the buffer at the new ratio.
    // This happens only when a buffer exists and its scale differs from the screen's.
    const bool handled = QWidget::event(event);
    Relayout(clientWidth, clientHeight);
    return handled;
  }
  return QWidget::event(event);
}

// ---- View timers --------------------------------------------------------------------

void CProView::SetTimer(int timerId, int intervalMs) {
  // Setting an id that is already running replaces its timer. The interval is at least 1 ms, and
  // the Qt id is stored under the caller's id.
  KillTimer(timerId);
  timers_[timerId] = startTimer(std::max(intervalMs, 1), Qt::PreciseTimer);
}

void CProView::KillTimer(int timerId) {
  const auto it = timers_.find(timerId);
  // An unknown id is ignored.
  if (it == timers_.end()) return;
  killTimer(it->second);
  timers_.erase(it);
}

void CProView::timerEvent(QTimerEvent* event) {
  // Finds the caller's id by a linear search for the Qt id; an event with no match goes to the
  // base class.
  for (const auto& [id, qtId] : timers_) {
    if (qtId == event->timerId()) {
      OnTimer(id);
      return;
    }
  }
  QWidget::timerEvent(event);
}
