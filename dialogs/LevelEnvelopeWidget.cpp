/*
 * Implements a Qt widget that shows and edits a level envelope held by `form_`. It builds several
 * parts: a painted graph with zoom buttons beside it, a scroll bar under the graph, a
 * channel/pointer row, a point group with two unit combos, and a popup menu. Every user action
 * (button, menu, scroll, combo, mouse or typed level) goes through `Act`, which calls one `form_`
 * method and then `Render`. `Render` copies the scroll range, combo items, texts and cursor back
 * from `form_`. The `showing_` flag is set during `Render`, so signals caused by those updates are
 * not fed back into `form_`. Each paint asks `form_` for a fresh drawing and paints it onto an
 * offscreen image placed at the picture's position.
 */
#include "LevelEnvelopeWidget.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "DialogKit.h"

namespace dialogs {

using Envelope = forms::CAudioLevelsVisualDialog;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

const QColor kBackground(220, 220, 220);
const QColor kDotted(100, 100, 100);
// Below the graph's picture: the scroll bar, then the controls.
constexpr int kControlsTop = Envelope::kPictureY + Envelope::kPictureHeight + 4;
// Picture rows of the two dotted level lines. `Picture` uses them both for the grid and for
// placing the "200%" and "100%" scale labels.
constexpr int kLevelLines[2] = {61, 122};  // 200 % and 100 %
// Horizontal gap, in pixels, between the right edge of the painted picture and the zoom buttons.
constexpr int kZoomGap = 12;

// Rebuilds the combo only when its items differ from the wanted list, so an unchanged list keeps
// its items. The selection is set in both cases, which also restores it after `clear()` reset the
// index.
void Fill(QComboBox* combo, const std::vector<std::string>& items, int selection) {
  QStringList wanted;
  for (const std::string& item : items) wanted << Q(item);
  QStringList shown;
  for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
  if (shown != wanted) {
    combo->clear();
    combo->addItems(wanted);
  }
  combo->setCurrentIndex(selection);
}

}  // namespace

CLevelEnvelopeWidget::CLevelEnvelopeWidget(Envelope& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName(CtlName(Envelope::kTemplateId));
  setMouseTracking(true);
  auto* layout = new QVBoxLayout(this);
  // The top margin of `kPictureY` starts the first row where the picture is painted, because the
  // picture is drawn by `paintEvent` and not by a child widget.
  layout->setContentsMargins(0, Envelope::kPictureY, 8, 4);

  // Beside the graph's picture, its zoom buttons.
  auto* pictureRow = new QHBoxLayout;
  // This empty space covers the painted picture, so the zoom buttons land `kZoomGap` pixels to the
  // right of it.
  pictureRow->addSpacing(Envelope::kPictureX + Envelope::kPictureWidth + kZoomGap);
  auto* zoomColumn = new QVBoxLayout;
  const std::pair<int, const char*> buttons[] = {
      {Envelope::kZoomIn, "Zoom In"}, {Envelope::kZoomOut, "Zoom Out"}, {Envelope::kViewAll, "View All"}};
  for (const auto& [id, text] : buttons) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(CtlName(id));
    button->setAutoDefault(false);
    zoomColumn->addWidget(button);
    // The init-capture copies `id` into each button's lambda, so each button dispatches only its
    // own zoom call.
    connect(button, &QPushButton::clicked, this, [this, id = id] {
      Act([this, id] {
        if (id == Envelope::kZoomIn) form_.ZoomIn();
        if (id == Envelope::kZoomOut) form_.ZoomOut();
        if (id == Envelope::kViewAll) form_.ViewAll();
      });
    });
  }
  zoomColumn->addStretch();
  pictureRow->addLayout(zoomColumn);
  // The strut gives this row the height from the picture's top to `kControlsTop`, so the scroll
  // bar sits 4 pixels below the picture.
  pictureRow->addStrut(kControlsTop - Envelope::kPictureY);
  layout->addLayout(pictureRow);

  auto* scrollRow = new QHBoxLayout;
  scrollRow->addSpacing(Envelope::kAreaLeft);
  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setObjectName(CtlName(Envelope::kScrollBar));
  // The graph's border lines are drawn at `kGraphLeft` and at `kGraphLeft + kGraphWidth`, so the
  // graph spans `kGraphWidth + 1` pixels including both lines; the scroll bar gets that same
  // width.
  scroll_->setFixedWidth(Envelope::kGraphWidth + 1);
  scrollRow->addWidget(scroll_);
  scrollRow->addStretch();
  layout->addLayout(scrollRow);

  auto* viewRow = new QHBoxLayout;
  viewRow->addSpacing(Envelope::kAreaLeft);
  channel_ = AddCombo(Envelope::kChannel);
  viewRow->addWidget(channel_);
  pointer_ = AddEdit(Envelope::kPointer, true);
  // Stretch factor 1 gives the pointer field all the width left over after the channel combo.
  viewRow->addWidget(pointer_, 1);
  layout->addLayout(viewRow);

  auto* groups = new QHBoxLayout;
  auto* pointGroup = new QGroupBox("View / Edit Point", this);
  auto* pointForm = new QHBoxLayout(pointGroup);
  point_ = AddEdit(Envelope::kPoint, true);
  time_ = AddEdit(Envelope::kTime, true);
  // Only the level is editable. Point and time are read-only displays that `Render` refills.
  level_ = AddEdit(Envelope::kLevel, false);
  point_->setFixedWidth(40);
  time_->setFixedWidth(84);
  level_->setFixedWidth(64);
  levelUnit_ = new QLabel(pointGroup);
  levelUnit_->setObjectName(CtlName(Envelope::kLevelUnit));
  // Reserves room for "dB" plus 2 pixels, even while the label is empty.
  levelUnit_->setMinimumWidth(levelUnit_->fontMetrics().horizontalAdvance("dB") + 2);
  pointForm->addWidget(new QLabel("Point:", pointGroup));
  pointForm->addWidget(point_);
  pointForm->addWidget(new QLabel("Time:", pointGroup));
  pointForm->addWidget(time_);
  pointForm->addWidget(new QLabel("Level:", pointGroup));
  pointForm->addWidget(level_);
  pointForm->addWidget(levelUnit_);
  groups->addWidget(pointGroup);
  auto* timeGroup = new QGroupBox("Time Units", this);
  timeUnits_ = AddCombo(Envelope::kTimeUnits);
  (new QVBoxLayout(timeGroup))->addWidget(timeUnits_);
  groups->addWidget(timeGroup);
  auto* unitsGroup = new QGroupBox("Audio Units", this);
  units_ = AddCombo(Envelope::kUnits);
  (new QVBoxLayout(unitsGroup))->addWidget(units_);
  groups->addWidget(unitsGroup);
  layout->addLayout(groups);
  layout->addStretch();

  menu_ = new QMenu("Audio Levels Popup", this);
  insert_ = menu_->addAction("Insert New Point");
  insert_->setObjectName(CtlName(Envelope::kInsert));
  delete_ = menu_->addAction("Delete Point");
  delete_->setObjectName(CtlName(Envelope::kDelete));
  connect(insert_, &QAction::triggered, this, [this] { Act([this] { form_.InsertPoint(); }); });
  connect(delete_, &QAction::triggered, this, [this] { Act([this] { form_.DeletePoint(); }); });

  // Qt's `actionTriggered` arrives with `sliderPosition` already moved by the action. The form
  // gets both the action and that thumb, and `Render` then sets the bar back to
  // `form_.ScrollPosition()`.
  connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) {
    if (showing_) return;
    const forms::SliderAction a = SliderActionOf(action);
    const int thumb = scroll_->sliderPosition();
    Act([this, a, thumb] { form_.Scroll(a, thumb); });
  });
  connect(channel_, &QComboBox::activated, this, [this](int i) { Act([this, i] { form_.SelectChannel(i); }); });
  connect(timeUnits_, &QComboBox::activated, this, [this](int i) { Act([this, i] { form_.SelectTimeUnits(i); }); });
  connect(units_, &QComboBox::activated, this, [this](int i) { Act([this, i] { form_.SelectUnits(i); }); });
  // Only `editingFinished` commits the level. `CommitTypedEdits` decides whether anything was
  // actually typed.
  connect(level_, &QLineEdit::editingFinished, this, [this] { CommitTypedEdits(); });

  // The minimum width keeps the whole painted picture plus an 8-pixel margin visible.
  setMinimumWidth(Envelope::kPictureX + Envelope::kPictureWidth + 8);
  Render();
}

QComboBox* CLevelEnvelopeWidget::AddCombo(int id) {
  auto* combo = new QComboBox(this);
  combo->setObjectName(CtlName(id));
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return combo;
}

QLineEdit* CLevelEnvelopeWidget::AddEdit(int id, bool readOnly) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(CtlName(id));
  edit->setReadOnly(readOnly);
  return edit;
}

// While `Render` is filling the controls, every action is dropped. Otherwise the action runs and
// `Render` follows, so controls and picture always reflect `form_` after a change.
void CLevelEnvelopeWidget::Act(const std::function<void()>& action) {
  if (showing_) return;
  action();
  Render();
}

void CLevelEnvelopeWidget::CommitTypedEdits() {
  // An unmodified field means nothing was typed, for example when focus leaves untouched. Clearing
  // the flag before committing stops a second `editingFinished` (Enter, then focus loss) from
  // sending the same text twice.
  if (showing_ || !level_->isModified()) return;
  level_->setModified(false);
  Act([this] { form_.CommitLevel(level_->text().toStdString()); });
}

void CLevelEnvelopeWidget::Render() {
  showing_ = true;
  {
    // Blocks the scroll bar's signals while its range and value are reset from `form_`.
    const QSignalBlocker blockScroll(scroll_);
    const int page = form_.ScrollPage();
    // The maximum is `kScrollSteps` minus the page, so position plus page never passes
    // `kScrollSteps`. For example, 100 steps with a page of 40 gives a range of 0..60 and a single
    // step of 10.
    scroll_->setRange(0, Envelope::kScrollSteps - page);
    scroll_->setPageStep(page);
    // A quarter page per arrow click, but at least 1, so pages smaller than 4 still move.
    scroll_->setSingleStep(std::max(1, page / 4));
    scroll_->setValue(form_.ScrollPosition());
  }
  Fill(channel_, form_.Items(Envelope::kChannel), form_.Selection(Envelope::kChannel));
  Fill(timeUnits_, form_.Items(Envelope::kTimeUnits), form_.Selection(Envelope::kTimeUnits));
  Fill(units_, form_.Items(Envelope::kUnits), form_.Selection(Envelope::kUnits));
  pointer_->setText(Q(form_.Text(Envelope::kPointer)));
  point_->setText(Q(form_.Text(Envelope::kPoint)));
  time_->setText(Q(form_.Text(Envelope::kTime)));
  // Text the user is still typing, in a focused and modified field, is not overwritten by the
  // form's value.
  if (!(level_->hasFocus() && level_->isModified())) level_->setText(Q(form_.Text(Envelope::kLevel)));
  levelUnit_->setText(Q(form_.Text(Envelope::kLevelUnit)));
  // The vertical resize cursor shows while `form_` reports the mouse over a sizable spot or a drag
  // in progress.
  setCursor(form_.SizeCursor() || form_.Dragging() ? Qt::SizeVerCursor : Qt::ArrowCursor);
  showing_ = false;
  // Schedules `paintEvent`, which asks `form_` for a new drawing.
  update();
}

// Paints the graph in picture coordinates, with (0,0) at the picture's top-left corner, onto a new
// image on each call.
QImage CLevelEnvelopeWidget::Picture() const {
  QImage picture(Envelope::kPictureWidth, Envelope::kPictureHeight, QImage::Format_RGB32);
  // Allocation of the image can fail. The null image is returned unpainted, and drawing it paints
  // nothing.
  if (picture.isNull()) return picture;
  picture.fill(kBackground);
  QPainter p(&picture);
  const int left = Envelope::kGraphLeft, right = Envelope::kGraphLeft + Envelope::kGraphWidth, bottom = Envelope::kGraphHeight;
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  p.drawLine(left, 0, left, bottom);
  p.drawLine(left, bottom, right, bottom);
  p.drawLine(right, 0, right, bottom);
  p.setPen(QPen(kDotted, 1, Qt::DotLine));
  // A dotted vertical line halfway between the left and right borders.
  p.drawLine((left + right) / 2, 0, (left + right) / 2, bottom);
  for (int y : kLevelLines) p.drawLine(left, y, right, y);

  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(10);
  p.setFont(font);
  p.setPen(Qt::black);
  const Envelope::Drawing drawing = form_.Draw();
  for (size_t i = 0; i < drawing.timeLabels.size(); ++i) {
    // Label `i` is drawn at `kTimeLabelX[i]`, with its baseline 3 pixels above the picture's
    // bottom edge. The label count therefore must not exceed the length of `kTimeLabelX`.
    p.drawText(Envelope::kTimeLabelX[i], Envelope::kPictureHeight - 3, Q(drawing.timeLabels[i]));
  }
  // The level scale, left of the graph.
  const std::pair<int, const char*> scale[] = {{0, "300%"}, {kLevelLines[0], "200%"}, {kLevelLines[1], "100%"}};
  for (const auto& [y, text] : scale) {
    p.drawText(QRect(0, y, left - 3, 12), Qt::AlignRight | Qt::AlignTop, text);
  }
  // "0%" is bottom-aligned on the graph's bottom line, unlike the other labels, which hang below
  // their rows.
  p.drawText(QRect(0, bottom - 12, left - 3, 12), Qt::AlignRight | Qt::AlignBottom, "0%");
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  for (const Envelope::Line& line : drawing.lines) p.drawLine(line.x1, line.y1, line.x2, line.y2);
  p.setBrush(Qt::black);
  // Squares are filled by the black brush. Their width and height come from the rectangle's edges,
  // for example left 10 and right 14 give width 4.
  for (const Envelope::Rect& r : drawing.squares) p.drawRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return picture;
}

void CLevelEnvelopeWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The picture sits at (`kPictureX`, `kPictureY`) in the widget. The mouse handlers pass widget
  // coordinates to `form_` unchanged.
  p.drawImage(Envelope::kPictureX, Envelope::kPictureY, Picture());
}

void CLevelEnvelopeWidget::mouseMoveEvent(QMouseEvent* event) {
  // Mouse tracking is on, so moves arrive without any button held.
  const QPoint at = event->position().toPoint();
  Act([this, at] { form_.MouseMove(at.x(), at.y()); });
}

void CLevelEnvelopeWidget::mousePressEvent(QMouseEvent* event) {
  // Other buttons go to the base class, so a right click reaches `contextMenuEvent`.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  Act([this, at] {
    // Moving first makes the press act on the spot under the cursor, even when no move event
    // preceded it.
    form_.MouseMove(at.x(), at.y());
    form_.MouseDown();
  });
}

void CLevelEnvelopeWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  Act([this] { form_.MouseUp(); });
}

void CLevelEnvelopeWidget::contextMenuEvent(QContextMenuEvent* event) {
  // These calls run outside `Act`, so no `Render` happens before the menu. Delete's enabled state
  // comes from `form_` after the menu is opened at this spot, and the chosen action then runs
  // through `Act`.
  form_.MouseMove(event->pos().x(), event->pos().y());
  form_.OpenContextMenu(event->pos().x(), event->pos().y());
  delete_->setEnabled(form_.DeleteEnabled());
  menu_->exec(event->globalPos());
}

}  // namespace dialogs
