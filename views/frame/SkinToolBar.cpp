/*
 * Lays out a row of buttons and separators from a list of ids, paints it into an off-screen
 * bitmap, and turns mouse presses into commands sent to the command router. Enabled states come
 * from the router through UpdateButtons and are kept in enabled_, which painting, hovering and
 * clicking all read. When the bar is narrower than its buttons, the buttons reaching its right end
 * are hidden behind a "more" button and offered in a menu instead. Images come either from one
 * plain bitmap (disabled cells faded at paint time) or from four strips chosen by state, with each
 * button's cell picked by its index among the buttons.
 */
#include "frame/SkinToolBar.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>

#include "CommandRouter.h"
#include "draw/Canvas.h"
#include "skin/SkinFactory.h"

namespace {

// Gap above every button; Layout also counts it in the bar's fixed height.
constexpr int kButtonTop = 2;
constexpr draw::COLORREF kPlainHotFrame = 0xB4A791;
// The "more" button at the right end of a bar too narrow for its buttons.
constexpr int kMoreWidth = 16;
constexpr draw::COLORREF kMoreMark = 0x505050;

// A copy faded halfway to white: a plain bar's disabled button.
draw::CBitmap Faded(const draw::CBitmap& source, const draw::Rect& part) {
  draw::CBitmap faded = source.Copy(part);
  QImage& image = faded.Image();
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const draw::COLORREF c = draw::Blend(draw::FromQRgb(row[x]), 0xFFFFFF, 150);
      // Only the colour channels are faded; the pixel's alpha is kept as it was.
      row[x] = (row[x] & 0xFF000000u) | (draw::ToQRgb(c) & 0x00FFFFFFu);
    }
  }
  return faded;
}

}  // namespace

// An id without an entry gives an empty string. For a tool tip that means none is shown; in the
// more menu it gives an item with no text.
std::string ToolTipText(int id) {
  static const std::map<int, const char*> kTexts = {
      {32969, "Start a New Project"},
      {32924, "Open an Existing Project"},
      {32923, "Save the Current Project"},
      {32838, "Cut Audio Data"},
      {32837, "Copy Audio Data"},
      {32836, "Paste Audio Data"},
      {32801, "Delete Audio Data"},
      {32779, "Undo Last Operation"},
      {32780, "Redo Last Operation"},
      {32913, "Open Project Properties"},
      {32921, "Launch Web Based Help"},
      {32834, "Playback the Current Project"},
      {32931, "Rewind to Beginning of Project"},
      {32932, "Fast-Foward to End of Project"},
      {32835, "Stop Playback of Project"},
      {32776, "Record New Audio to Armed Tracks"},
      {32986, "Playback Current Audio"},
      {32987, "Playback Current Audio in Loop Mode"},
      {32988, "Rewind to the Beginning of Audio"},
      {32989, "Fastforward to the End of Audio"},
      {32990, "Stop Current Playback"},
      {32991, "Record New Audio"},
  };
  auto it = kTexts.find(id);
  return it == kTexts.end() ? std::string() : it->second;
}

CSkinToolBar::CSkinToolBar(int resourceId, std::vector<int> ids, QSize cell, Border border, QWidget* parent)
    : QWidget(parent), resourceId_(resourceId), ids_(std::move(ids)), cell_(cell), border_(border) {
  setObjectName(QString::number(resourceId));
  // Needed so mouseMoveEvent arrives without a button held, which the hot tracking depends on.
  setMouseTracking(true);
  // paintEvent covers every pixel with a filled buffer, so Qt need not erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Layout();
}


bool CSkinToolBar::IsButton(const Item& item) const {
  // Separators, id 0 and skipped ids get no hover, no image cell and no place in the more menu.
  return !item.separator && item.id != 0 && !skipped_.count(item.id);
}

bool CSkinToolBar::IsLeftOut(int id) const {
  const std::vector<int> leftOut = OverflowIds();
  return std::find(leftOut.begin(), leftOut.end(), id) != leftOut.end();
}

std::vector<int> CSkinToolBar::OverflowIds() const {
  const auto cut = [this](int right) {
    std::vector<int> out;
    for (const Item& item : items_) {
      if (IsButton(item) && item.rect.right() >= right) out.push_back(item.id);
    }
    return out;
  };
  // The more button takes room only when some button already crosses the right edge; then every
  // button reaching into its strip is left out. Example: width 200, buttons of width 24 at x 168
  // (right 191) and x 192 (right 215); cut(200) finds the second, so cut(184) is used and both are
  // left out.
  return cut(width()).empty() ? std::vector<int>() : cut(width() - kMoreWidth);
}

QRect CSkinToolBar::MoreButtonRect() const {
  if (OverflowIds().empty()) return {};
  return {width() - kMoreWidth, kButtonTop, kMoreWidth, cell_.height() + kButtonPadding};
}

void CSkinToolBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A hot button that has just moved into the menu would keep a hot state nobody can see or leave,
  // so it is cleared.
  if (IsLeftOut(hotId_)) hotId_ = 0;
  update();
}

// Takes effect only when Layout runs again, as the constructor has already laid the bar out.
void CSkinToolBar::SetSeparator(int id, int width) { separatorWidths_[id] = width; }

void CSkinToolBar::SetSkipped(std::set<int> ids) { skipped_ = std::move(ids); }

void CSkinToolBar::Layout() {
  items_.clear();
  const int buttonWidth = cell_.width() + kButtonPadding;
  const int buttonHeight = cell_.height() + kButtonPadding;
  int x = 0;
  for (int id : ids_) {
    Item item;
    item.id = id;
    int width = buttonWidth;
    // Id 0 is always a separator of the default width; ids given a width through SetSeparator
    // become separators of that width.
    if (id == 0) {
      item.separator = true;
      width = kSeparatorWidth;
    } else if (auto it = separatorWidths_.find(id); it != separatorWidths_.end()) {
      item.separator = true;
      width = it->second;
    }
    item.rect = QRect(x, kButtonTop, width, buttonHeight);
    x += width;
    items_.push_back(item);
  }
  width_ = x;
  // The extra rows hold the border line: two rows for a bottom border, one for a top border.
  height_ = kButtonTop + buttonHeight + (border_ == Border::Bottom ? 2 : 1);
  // Minimum and maximum heights are the same, so layouts cannot stretch the bar vertically.
  setMinimumHeight(height_);
  setMaximumHeight(height_);
  updateGeometry();
}

QSize CSkinToolBar::sizeHint() const { return {width_, height_}; }

double CSkinToolBar::Scale() const { return devicePixelRatioF(); }

const CSkinToolBar::Item* CSkinToolBar::FindItem(int id) const {
  for (const Item& item : items_) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

bool CSkinToolBar::IsButtonEnabled(int id) const {
  auto it = enabled_.find(id);
  // Ids that UpdateButtons has not yet seen count as disabled.
  return it != enabled_.end() && it->second;
}

void CSkinToolBar::SetRouter(CCommandRouter* router) {
  router_ = router;
  UpdateButtons();
}

void CSkinToolBar::UpdateButtons() {
  for (const Item& item : items_) {
    if (item.separator) continue;
    // Without a router every button is disabled.
    const bool enabled = router_ && router_->IsEnabled(item.id);
    auto [it, added] = enabled_.try_emplace(item.id, enabled);
    // Only buttons that are new or whose state changed are repainted.
    if (!added && it->second == enabled) continue;
    it->second = enabled;
    // Clearing pressedId_ here means a later release does not dispatch a button that was disabled
    // mid-press.
    if (!enabled && hotId_ == item.id) hotId_ = 0;
    if (!enabled && pressedId_ == item.id) pressedId_ = 0;
    update(item.rect);
  }
}

void CSkinToolBar::Render(draw::CBitmap& target) const {
  draw::CCanvas canvas(target);
  canvas.FillSolidRect(target.Bounds(), kGround);
  const int borderY = border_ == Border::Top ? 0 : target.Height() - 1;
  canvas.FillSolidRect(draw::Rect::FromSize(0, borderY, target.Width(), 1), kBorder);
  RenderBackground(canvas);
  for (const Item& item : items_) {
    if (item.separator) RenderSeparator(canvas, item);
  }
  // The more button is drawn last, so its ground covers whatever buttons lie under its strip.
  RenderButtons(canvas);
  RenderMoreButton(canvas);
}

void CSkinToolBar::RenderMoreButton(draw::CCanvas& canvas) const {
  const QRect more = MoreButtonRect();
  if (more.isEmpty()) return;
  canvas.FillSolidRect(draw::Rect::FromSize(more.x(), more.y(), more.width(), more.height()), kGround);
  if (moreHot_) {
    canvas.FrameRect(draw::Rect::FromSize(more.x(), more.y(), more.width(), more.height()),
                     draw::CBrush::Solid(kPlainHotFrame));
  }
  // Two small chevrons pointing right.
  const int top = more.y() + more.height() / 2 - 3;
  for (int chevron = 0; chevron < 2; ++chevron) {
    const int left = more.x() + 4 + 4 * chevron;
    for (int row = 0; row < 7; ++row) {
      const int x = left + (row < 4 ? row : 6 - row);
      canvas.FillSolidRect(draw::Rect::FromSize(x, top + row, 2, 1), kMoreMark);
    }
  }
}

void CSkinToolBar::RenderBackground(draw::CCanvas&) const {}

void CSkinToolBar::RenderSeparator(draw::CCanvas&, const Item&) const {}

void CSkinToolBar::RenderButtons(draw::CCanvas& canvas) const {
  const double scale = canvas.Target().Scale();
  // k counts buttons only, and also counts left-out ones, so every later button keeps its column
  // in the image. Example: the third button (k 2) with a 16-pixel cell uses column 32.
  int k = 0;
  for (const Item& item : items_) {
    if (!IsButton(item)) continue;
    if (IsLeftOut(item.id)) {
      ++k;  // its cell stays its own
      continue;
    }
    const bool enabled = IsButtonEnabled(item.id);
    // Centres the image cell inside the button's rectangle, which is larger by the padding.
    const int x = item.rect.x() + (item.rect.width() - cell_.width()) / 2;
    const int y = item.rect.y() + (item.rect.height() - cell_.height()) / 2;
    const draw::Rect cell = draw::Rect::FromSize(k * cell_.width(), 0, cell_.width(), cell_.height());
    if (plainBitmap_) {
      const draw::CBitmap& bitmap = CSkinFactory::Get(plainBitmap_, scale);
      if (enabled) {
        canvas.Blit(x, y, cell_.width(), cell_.height(), bitmap, cell.left, cell.top);
      } else {
        canvas.Blit(x, y, Faded(bitmap, cell));
      }
      if (enabled && hotId_ == item.id) {
        canvas.FrameRect(draw::Rect::FromSize(item.rect.x(), item.rect.y(), item.rect.width(), item.rect.height()),
                         draw::CBrush::Solid(kPlainHotFrame));
      }
    } else {
      // The state order is disabled, then pressed, then hot, then normal.
      const int strip = !enabled                 ? strips_.disabled
                        : pressedId_ == item.id ? strips_.pressed
                        : hotId_ == item.id     ? strips_.hot
                                                : strips_.normal;
      canvas.Blit(x, y, cell_.width(), cell_.height(), CSkinFactory::Get(strip, scale), cell.left, cell.top);
    }
    ++k;
  }
}

void CSkinToolBar::paintEvent(QPaintEvent*) {
  // Drawing at the device pixel ratio keeps the images sharp on scaled screens.
  draw::CBitmap buffer(width(), height(), Scale(), kGround);
  Render(buffer);
  QPainter painter(this);
  buffer.PaintTo(painter, 0, 0);
}

const CSkinToolBar::Item* CSkinToolBar::ButtonAt(const QPoint& point) const {
  for (const Item& item : items_) {
    // Left-out buttons lie under the more strip, so they cannot be hovered or clicked.
    if (IsButton(item) && !IsLeftOut(item.id) && item.rect.contains(point)) return &item;
  }
  return nullptr;
}

void CSkinToolBar::SetHot(int id) {
  if (id == hotId_) return;
  // Only the old and new hot rectangles are repainted.
  if (const Item* old = FindItem(hotId_)) update(old->rect);
  hotId_ = id;
  if (const Item* now = FindItem(hotId_)) update(now->rect);
}

void CSkinToolBar::mouseMoveEvent(QMouseEvent* event) {
  const bool moreHot = MoreButtonRect().contains(event->position().toPoint());
  if (moreHot != moreHot_) {
    moreHot_ = moreHot;
    update(MoreButtonRect());
  }
  const Item* item = ButtonAt(event->position().toPoint());
  // Disabled buttons never become hot.
  SetHot(item && IsButtonEnabled(item->id) ? item->id : 0);
}

void CSkinToolBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Checked first because the more strip covers left-out buttons.
  if (MoreButtonRect().contains(event->position().toPoint())) {
    ShowMoreMenu();
    return;
  }
  const Item* item = ButtonAt(event->position().toPoint());
  if (!item || !IsButtonEnabled(item->id)) return;
  pressedId_ = item->id;
  update(item->rect);
}

void CSkinToolBar::mouseReleaseEvent(QMouseEvent* event) {
  // The press is always cleared on release. The command goes out only when the release lands on
  // the same button, so dragging off cancels it.
  if (event->button() != Qt::LeftButton || !pressedId_) return;
  const int id = pressedId_;
  pressedId_ = 0;
  if (const Item* pressed = FindItem(id)) update(pressed->rect);
  const Item* item = ButtonAt(event->position().toPoint());
  if (item && item->id == id && router_) router_->Dispatch(id);
}

void CSkinToolBar::ShowMoreMenu() {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("more"));
  // Menu items follow the bar's order; each action's data carries the command id for dispatch.
  for (int id : OverflowIds()) {
    QAction* action = menu.addAction(QString::fromStdString(ToolTipText(id)));
    action->setData(id);
    action->setEnabled(IsButtonEnabled(id));
  }
  const QRect more = MoreButtonRect();
  // Opens the menu below the more button, with its right edge lined up with the button's right
  // edge.
  QAction* chosen = menu.exec(mapToGlobal(QPoint(more.right() + 1, more.bottom() + 1)) -
                              QPoint(menu.sizeHint().width(), 0));
  // exec returns null when the menu is dismissed without a choice.
  if (chosen && router_) router_->Dispatch(chosen->data().toInt());
}

void CSkinToolBar::leaveEvent(QEvent*) {
  SetHot(0);
  if (moreHot_) {
    moreHot_ = false;
    update(MoreButtonRect());
  }
}

bool CSkinToolBar::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const Item* item = ButtonAt(help->pos());
    const std::string text = item ? ToolTipText(item->id) : std::string();
    // With no text, the event is ignored but still reported handled, so no tip appears.
    if (text.empty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // Passing the button's rectangle hides the tip once the mouse leaves that button.
      QToolTip::showText(help->globalPos(), QString::fromStdString(text), this, item->rect);
    }
    return true;
  }
  return QWidget::event(event);
}
