#include "frame/LoopToolBar.h"

#include "draw/Canvas.h"
#include "skin/SkinFactory.h"

CLoopToolBar::CLoopToolBar(QWidget* parent) : CSkinToolBar(kResource, {kButton}, QSize(59, 21), Border::Top, parent) {
  // No command stands behind its one button: it is the bar's caption, drawn whole, not a
  // button that is never enabled.
  SetPlainBitmap(kResource);
  SetSkipped({kButton});
  Layout();
  setFixedHeight(kHeight);
}

void CLoopToolBar::RenderBackground(draw::CCanvas& canvas) const {
  const Item* caption = FindItem(kButton);
  if (!caption) return;
  const QSize cell = Cell();
  const int x = caption->rect.x() + (caption->rect.width() - cell.width()) / 2;
  const int y = caption->rect.y() + (caption->rect.height() - cell.height()) / 2;
  canvas.Blit(x, y, cell.width(), cell.height(),
              CSkinFactory::Get(kResource, canvas.Target().Scale()), 0, 0);
}
