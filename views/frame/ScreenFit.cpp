#include "frame/ScreenFit.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace {

constexpr const char* kFitAfterPaint = "fitOnScreenAfterPaint";
constexpr const char* kScrollerName = "scrolledContent";
constexpr const char* kOkName = "1";
// Less than this is no use to anyone: a screen that small gets the whole dialog.
constexpr QSize kSmallestRoom(160, 120);

// A dialog's content as it scrolls: it asks for all of the content's size and
// makes do with the room it is given, with scroll bars where that is less.
class CContentScroller final : public QScrollArea {
 public:
  explicit CContentScroller(QWidget* parent) : QScrollArea(parent) {
    setObjectName(kScrollerName);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
  }
  void SetRoom(const QSize& room) {
    room_ = room.expandedTo(kSmallestRoom);
    updateGeometry();
  }
  QSize sizeHint() const override {
    return widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) : QSize();
  }
  QSize minimumSizeHint() const override {
    if (!widget()) return {};
    const QSize whole = widget()->minimumSizeHint();
    const bool tall = whole.height() > room_.height();
    const int width = whole.width() + (tall ? verticalScrollBar()->sizeHint().width() : 0);
    const bool wide = width > room_.width();
    const int height = whole.height() + (wide ? horizontalScrollBar()->sizeHint().height() : 0);
    return {std::min(width, room_.width()), std::min(height, room_.height())};
  }

 private:
  QSize room_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

bool Holds(QLayoutItem* item, const QWidget* widget) {
  if (QWidget* own = item->widget()) return own == widget || own->isAncestorOf(widget);
  if (QLayout* layout = item->layout()) {
    for (int i = 0; i < layout->count(); ++i) {
      if (Holds(layout->itemAt(i), widget)) return true;
    }
  }
  return false;
}

// Moves the dialog's layout with everything in it into a scroller, but for the
// row of OK when that row is the layout's last.
CContentScroller* ScrollContent(QDialog& dialog, QLayout& layout) {
  QLayoutItem* okRow = nullptr;
  if (const auto* ok = dialog.findChild<QWidget*>(QString::fromLatin1(kOkName)); ok && layout.count() > 1) {
    if (Holds(layout.itemAt(layout.count() - 1), ok)) okRow = layout.takeAt(layout.count() - 1);
  }
  const QMargins margins = layout.contentsMargins();
  auto* content = new QWidget;
  content->setLayout(&layout);  // takes the layout, and its widgets, from the dialog
  auto* scroller = new CContentScroller(&dialog);
  scroller->setWidget(content);
  auto* outer = new QVBoxLayout(&dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroller, 1);
  if (okRow) {
    auto* row = new QVBoxLayout;
    row->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    if (QLayout* sub = okRow->layout()) {
      sub->setParent(nullptr);
      row->addLayout(sub);
    } else if (QWidget* widget = okRow->widget()) {
      row->addWidget(widget);
      delete okRow;
    } else {
      row->addItem(okRow);
    }
    outer->addLayout(row);
  }
  return scroller;
}

}  // namespace

QRect FitRect(const QRect& frame, const QRect& area, const QSize& smallest) {
  const QSize size = frame.size().boundedTo(area.size()).expandedTo(smallest);
  const int x = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - size.width()));
  const int y = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - size.height()));
  return {QPoint(x, y), size};
}

void ScrollWhenLarger(QWidget& window, const QSize& room) {
  auto* dialog = qobject_cast<QDialog*>(&window);
  if (!dialog || qobject_cast<QMessageBox*>(dialog) || qobject_cast<QFileDialog*>(dialog)) return;
  QLayout* layout = dialog->layout();
  if (!layout) return;
  auto* scroller = dialog->findChild<CContentScroller*>(QString::fromLatin1(kScrollerName), Qt::FindDirectChildrenOnly);
  if (!scroller) {
    layout->activate();
    const QSize smallest = dialog->minimumSize().expandedTo(layout->totalMinimumSize());
    if (smallest.width() <= room.width() && smallest.height() <= room.height()) return;
    scroller = ScrollContent(*dialog, *layout);
    // A size fixed for the whole content no longer holds: the layout sizes the dialog now.
    dialog->setMinimumSize(0, 0);
    layout = dialog->layout();
  }
  // What the dialog needs around its content: margins, and the row of OK.
  scroller->SetRoom(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  layout->activate();
  const QSize around = layout->totalMinimumSize() - scroller->minimumSizeHint();
  scroller->SetRoom(QSize(room.width(), room.height() - std::max(0, around.height())));
  layout->activate();
}

void FitOnScreen(QWidget& window) {
  const QRect frame = window.frameGeometry();
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // What the frame adds around the client (nothing before the window manager has framed it).
  const QRect client = window.geometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  const QSize frameExtra(margins.left() + margins.right(), margins.top() + margins.bottom());
  // Before the window manager frames it, the frame it will get is guessed.
  ScrollWhenLarger(window, screen->availableGeometry().size() - (frameExtra.isNull() ? kFrameAllowance : frameExtra));
  const QRect fitted = FitRect(frame, screen->availableGeometry(), window.minimumSize() + frameExtra);
  if (fitted != frame) window.setGeometry(fitted.marginsRemoved(margins));
}

CScreenFitter::CScreenFitter(QObject* parent) : QObject(parent) {}

bool CScreenFitter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type kind = event->type();
  if ((kind != QEvent::Show && kind != QEvent::Paint) || !watched->isWidgetType()) {
    return QObject::eventFilter(watched, event);
  }
  auto* widget = static_cast<QWidget*>(watched);
  const Qt::WindowType type = widget->windowType();
  if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)) {
    return QObject::eventFilter(watched, event);
  }
  if (kind == QEvent::Show) {
    FitOnScreen(*widget);
    widget->setProperty(kFitAfterPaint, true);
  } else if (widget->property(kFitAfterPaint).toBool()) {
    // By its first paint the window manager has framed it: the frame counts too.
    widget->setProperty(kFitAfterPaint, false);
    QTimer::singleShot(0, widget, [widget] { FitOnScreen(*widget); });
  }
  return QObject::eventFilter(watched, event);
}
