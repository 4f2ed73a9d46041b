// The Loop Bank's lower tool bar: a plain bar with its one item, the bar's
// caption, as tall as the other editors' lower bars so the view keeps its
// height from one editor to the next.
#pragma once

#include "frame/SkinToolBar.h"

class CLoopToolBar final : public CSkinToolBar {
 public:
  static constexpr int kResource = 280;
  static constexpr int kButton = 32922;
  // The Track View's and the Audio Editor's bars: 26-pixel cells, their padding and border.
  static constexpr int kHeight = 36;
  explicit CLoopToolBar(QWidget* parent = nullptr);

 protected:
  void RenderBackground(draw::CCanvas& canvas) const override;
};
