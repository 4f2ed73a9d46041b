/*
 * Tests the frame's tool bars: where buttons, separators, edit boxes and sliders sit, which skin
 * strip each button's cell is painted from in each state, how clicks and hovering behave, and how
 * the position sliders move the play cursor or raise a box when there is no application. CellOf
 * and ShowsCell compare a rendered bar pixel by pixel with the expected cell. Only ids given a
 * handler on the CCommandRouter are enabled, so routing decides which strip a button is drawn
 * from. Bars are sized to their sizeHint before rendering so that their items have rects.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "FrameFixture.h"
#include "controls/MyEdit.h"
#include "draw/Canvas.h"
#include "frame/LoopToolBar.h"
#include "frame/PositionSlider.h"
#include "frame/ToolBarEditorLower.h"
#include "frame/ToolBarTrackLower.h"
#include "frame/ToolBarUpper.h"
#include "Generic.h"
#include "skin/SkinFactory.h"

namespace tessiro::test {
namespace {

// Cell k of a strip as it looks on the bar's white ground.
draw::CBitmap CellOf(int strip, int k, QSize cell) {
  // Starting from white means any pixel the blit leaves untouched compares as the bar's white
  // ground does.
  draw::CBitmap expected(cell.width(), cell.height(), 1.0, 0xFFFFFF);
  draw::CCanvas canvas(expected);
  // Cells lie side by side in a strip, so cell k starts at k times the cell width; for example,
  // cell 10 of 30-wide cells starts at x 300.
  canvas.Blit(0, 0, cell.width(), cell.height(), CSkinFactory::Get(strip), k * cell.width(), 0);
  return expected;
}

// Whether the bar shows exactly that cell centred in the button of the id.
::testing::AssertionResult ShowsCell(const CSkinToolBar& bar, int id, int strip, int k) {
  draw::CBitmap rendered(bar.width(), bar.height());
  bar.Render(rendered);
  const QRect button = bar.FindItem(id)->rect;
  const QSize cell = bar.Cell();
  // Centring uses integer division, so a 37-wide button holding a 30-wide cell puts the cell 3
  // pixels in, not 3.5.
  const int x0 = button.x() + (button.width() - cell.width()) / 2;
  const int y0 = button.y() + (button.height() - cell.height()) / 2;
  const draw::CBitmap expected = CellOf(strip, k, cell);
  for (int y = 0; y < cell.height(); ++y) {
    for (int x = 0; x < cell.width(); ++x) {
      // Only the first differing pixel is reported, in cell coordinates, so the message names the
      // spot inside the cell.
      if (rendered.Pixel(x0 + x, y0 + y) != expected.Pixel(x, y)) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " of the cell of " << id;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ToolBarLayout, SpacersAndSlotsBecomeSeparatorsOfTheirWidths) {
  CMyToolBarUpper upper;
  // Buttons are their cell plus 7; separators 6 unless given.
  struct Case {
    const CSkinToolBar& bar;
    int id;
    int x;
    int width;
  };
  CCommandRouter router;
  ScriptedServices seams;
  FrameContext context{seams.ui, seams.profile, router};
  CMyToolBarTrackLower track(context);
  CMyToolBarEditorLower editor(context);
  // Each x is the sum of the widths before it; for example, 10 + 10 * 72 + 3 * 6 = 748 is a
  // 10-wide lead, ten buttons and three default 6-wide separators.
  const Case cases[] = {
      {upper, 32879, 0, 10},   {upper, 32969, 10, 72},  {upper, 32921, 10 + 10 * 72 + 3 * 6, 72},
      {track, 32879, 0, 5},    {track, 32971, 5, 90},   {track, 32880, 95, 80},
      {track, 32972, 180, 70}, {track, 32883, 250, 80}, {track, 32834, 341, 57},
      {track, 32886, 341 + 5 * 57 + 6, 57},
      {editor, 32979, 10, 80}, {editor, 32983, 180, 80}, {editor, 32986, 260, 57}, {editor, 32991, 260 + 5 * 57, 57},
  };
  for (const Case& c : cases) {
    const CSkinToolBar::Item* item = c.bar.FindItem(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(item->rect.x(), c.x) << c.id;
    EXPECT_EQ(item->rect.width(), c.width) << c.id;
  }
  // The track boxes sit 5 pixels into the 80-wide slots that start at 95 and 250.
  EXPECT_EQ(track.positionBox->geometry(), QRect(100, 7, 76, 19));
  EXPECT_EQ(track.lengthBox->geometry(), QRect(255, 7, 76, 19));
  EXPECT_EQ(editor.startBox->geometry(), QRect(5, 14, 76, 18));
  EXPECT_EQ(editor.endBox->geometry(), QRect(90, 14, 76, 18));
  EXPECT_EQ(editor.sizeBox->geometry(), QRect(175, 14, 76, 18));
  // All five boxes start alike: a zero time, read-only and right-aligned, with the same text and
  // background colours.
  for (CMyEdit* box : {track.positionBox, track.lengthBox, editor.startBox, editor.endBox, editor.sizeBox}) {
    EXPECT_EQ(box->text(), QStringLiteral("00:00.000"));
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(box->GetTextColour(), 0x323232u);
    EXPECT_EQ(box->GetBackgroundColour(), 0xFFFFFFu);
  }
}

TEST(ToolBarPaint, EachButtonShowsItsCellInTheStripOfItsState) {
  CCommandRouter router;
  // Routing these two ids enables New and Help; 32924 gets no handler, so it is drawn from strip
  // 323, not 319.
  router.On(32969, [] {});
  router.On(32921, [] {});
  CMyToolBarUpper upper;
  upper.resize(upper.sizeHint());
  upper.SetRouter(&router);
  // New is the first drawn button, Help the eleventh; Open is not routed.
  EXPECT_TRUE(ShowsCell(upper, 32969, 319, 0));
  EXPECT_TRUE(ShowsCell(upper, 32924, 323, 1));
  EXPECT_TRUE(ShowsCell(upper, 32921, 319, 10));
  // The bar must be shown before QTest mouse events reach it.
  upper.show();
  const QRect help = upper.FindItem(32921)->rect;
  QTest::mouseMove(&upper, help.center());
  EXPECT_EQ(upper.HotItemId(), 32921);
  // Hovering switches Help to strip 324, and pressing it switches to 322, while the cell index
  // stays 10.
  EXPECT_TRUE(ShowsCell(upper, 32921, 324, 10));
  QTest::mousePress(&upper, Qt::LeftButton, {}, help.center());
  EXPECT_TRUE(ShowsCell(upper, 32921, 322, 10));
  // A disabled button is never hot.
  QTest::mouseMove(&upper, upper.FindItem(32924)->rect.center());
  // A hot id of 0 means no item is hot, so moving onto the disabled button clears the hot state.
  EXPECT_EQ(upper.HotItemId(), 0);
}

TEST(ToolBarPaint, TheUpperBarDrawsALineInEverySeparator) {
  CMyToolBarUpper upper;
  upper.resize(upper.sizeHint());
  draw::CBitmap rendered(upper.width(), upper.height());
  upper.Render(rendered);
  const draw::CBitmap& line = CSkinFactory::Get(CMyToolBarUpper::kSeparatorLine);
  // Pinning the line to 1 by 35 keeps the row reads below inside the bitmap.
  ASSERT_EQ(line.Width(), 1);
  ASSERT_EQ(line.Height(), 35);
  int separators = 0;
  for (const CSkinToolBar::Item& item : upper.Items()) {
    if (!item.separator) continue;
    ++separators;
    for (int y = 0; y < 35; ++y) {
      // The line is drawn 2 pixels in from each separator's left and top edges, so a separator at
      // x 10 has its line at x 12, and 4 pixels in stays white.
      ASSERT_EQ(rendered.Pixel(item.rect.left() + 2, item.rect.top() + 2 + y), line.Pixel(0, y)) << item.rect.left();
    }
    EXPECT_EQ(rendered.Pixel(item.rect.left() + 4, item.rect.top() + 2), 0xFFFFFFu);
  }
  EXPECT_EQ(separators, 4);
}

TEST(ToolBarPaint, LowerBarsDrawTheirLabelsWhereTheyBelong) {
  CCommandRouter router;
  ScriptedServices seams;
  FrameContext context{seams.ui, seams.profile, router};
  struct Case {
    CSkinToolBar* bar;
    int label;
    QPoint at;
  };
  CMyToolBarTrackLower track(context);
  CMyToolBarEditorLower editor(context);
  // Each case gives a bar, a label resource and the top-left point where that label must be drawn.
  for (const Case& c : {Case{&track, 328, {7, 12}}, Case{&track, 327, {200, 12}}, Case{&editor, 352, {8, 1}}}) {
    // A width of 800 leaves room for every item; the height comes from the bar's own hint.
    c.bar->resize(800, c.bar->sizeHint().height());
    draw::CBitmap rendered(c.bar->width(), c.bar->height());
    c.bar->Render(rendered);
    const draw::CBitmap& label = CSkinFactory::Get(c.label);
    draw::CBitmap expected(label.Width(), label.Height());
    // The expected label is blitted onto a default bitmap, the same kind of ground that rendered
    // starts from.
    draw::CCanvas(expected).Blit(0, 0, label);
    for (int y = 0; y < label.Height(); ++y) {
      for (int x = 0; x < label.Width(); ++x) {
        ASSERT_EQ(rendered.Pixel(c.at.x() + x, c.at.y() + y), expected.Pixel(x, y)) << c.label << " " << x << "," << y;
      }
    }
  }
}

// The Loop Bank's bar shows its one item, its caption, whole whether or not
// anything is routed to it, takes no click, and is as tall as the other lower bars.
TEST(ToolBarPaint, ThePlainLoopBarShowsItsCaptionWholeAtTheOtherBarsHeight) {
  CCommandRouter router;
  CLoopToolBar loop;
  loop.resize(200, loop.sizeHint().height());
  loop.SetRouter(&router);
  // The caption stays cell 0 of its strip before any handler exists, and again after UpdateButtons
  // sees the handler.
  EXPECT_TRUE(ShowsCell(loop, CLoopToolBar::kButton, CLoopToolBar::kResource, 0)) << "nothing routed";
  int runs = 0;
  router.On(CLoopToolBar::kButton, [&runs] { ++runs; });
  loop.UpdateButtons();
  EXPECT_TRUE(ShowsCell(loop, CLoopToolBar::kButton, CLoopToolBar::kResource, 0)) << "routed";
  loop.show();
  // Clicking the caption runs nothing and leaves nothing hot.
  QTest::mouseClick(&loop, Qt::LeftButton, {}, loop.FindItem(CLoopToolBar::kButton)->rect.center());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(loop.HotItemId(), 0);
  ScriptedServices seams;
  FrameContext context{seams.ui, seams.profile, router};
  CMyToolBarTrackLower track(context);
  // The loop bar's height must match the track bar's hinted height.
  EXPECT_EQ(loop.height(), track.sizeHint().height());
}

TEST(ToolBarInput, AClickRunsAnEnabledButtonOnlyWhenReleasedOnIt) {
  CCommandRouter router;
  int runs = 0;
  router.On(32969, [&] { ++runs; });
  CMyToolBarUpper upper;
  upper.resize(upper.sizeHint());
  upper.SetRouter(&router);
  upper.show();
  const QPoint onNew = upper.FindItem(32969)->rect.center();
  // A press and release on New runs its handler once.
  QTest::mouseClick(&upper, Qt::LeftButton, {}, onNew);
  EXPECT_EQ(runs, 1);
  QTest::mousePress(&upper, Qt::LeftButton, {}, onNew);
  // If the release lands on another button, the run is dropped.
  QTest::mouseRelease(&upper, Qt::LeftButton, {}, upper.FindItem(32923)->rect.center());
  EXPECT_EQ(runs, 1) << "released elsewhere";
  // Clicking the unrouted button runs nothing.
  QTest::mouseClick(&upper, Qt::LeftButton, {}, upper.FindItem(32924)->rect.center());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ToolTipText(32932), "Fast-Foward to End of Project");
  // An id without a tooltip gives an empty string.
  EXPECT_EQ(ToolTipText(32879), "");
}

TEST(ToolBarLayout, TheSlidersStretchToTheRightEndOfTheirBars) {
  CCommandRouter router;
  ScriptedServices seams;
  FrameContext context{seams.ui, seams.profile, router};
  CMyToolBarTrackLower track(context);
  CMyToolBarEditorLower editor(context);
  track.show();
  editor.show();
  struct Case {
    CSkinToolBar* bar;
    QSlider* slider;
    int width;
    QRect geometry;
  };
  // The slider ends 10 pixels inside the bar's right edge.
  const Case cases[] = {
      {&track, track.positionSlider, 900, {625, 3, 265, 25}},
      {&track, track.positionSlider, 626, {625, 3, 1, 25}},
      // Narrower than the slider's place: it stays where it was.
      {&track, track.positionSlider, 600, {625, 3, 1, 25}},
      {&editor, editor.positionSlider, 900, {600, 3, 290, 25}},
      {&editor, editor.positionSlider, 600, {600, 3, 290, 25}},
      {&editor, editor.positionSlider, 601, {600, 3, 1, 25}},
  };
  // The cases must run in order, because a bar narrower than the slider's place leaves the
  // geometry set by the case before it. For example, at width 900 the track slider spans 625 to
  // 890, which is 265 wide.
  for (const Case& c : cases) {
    c.bar->resize(c.width, c.bar->height());
    EXPECT_EQ(c.slider->geometry(), c.geometry) << c.bar->ResourceId() << " at " << c.width;
  }
}

TEST_F(FrameTest, TheTrackViewSliderMovesThePlayCursor) {
  CMainFrame& f = Make();
  CRecordingView view;
  f.SetView(&view);
  app->project.projectEnd = 441000;
  app->project.timeDisplay = TimeDisplayStandard;
  // From position 0, one page step of 20 on a range of 1000 over 441000 frames gives 441000 * 20 /
  // 1000 = 8820 frames.
  f.trackToolBar->positionSlider->setSliderPosition(0);
  f.trackToolBar->positionSlider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(app->playCursor, 8820u) << "20 of 1000, rounded";
  // 8820 frames at 44100 a second is 0.2 s.
  EXPECT_EQ(seams.view.positionText, "00:00.200");
  EXPECT_EQ(view.calls, std::vector<std::string>{"RefreshTrackingBar"});
  // Detaching the view leaves the frame no pointer to the local view once it is destroyed.
  f.SetView(nullptr);
}

TEST_F(FrameTest, WithoutAudioTheEditorSliderSnapsBackToTheStart) {
  CMainFrame& f = Make();
  QSlider* slider = f.editorToolBar->positionSlider;
  slider->setValue(0);
  // With no audio loaded, a page step leaves the editor slider at 0, and so does
  // UpdatePositionSlider.
  slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(slider->value(), 0);
  f.editorToolBar->UpdatePositionSlider();
  EXPECT_EQ(slider->value(), 0);
  // 44100 * 61 frames is 61 s, shown as 01:01.000.
  f.editorToolBar->SetTimeText(CMyToolBarEditorLower::kEndBoxId, 44100 * 61);
  EXPECT_EQ(f.editorToolBar->endBox->text(), QStringLiteral("01:01.000"));
}

TEST_F(FrameTest, WithoutAnApplicationTheSlidersSaySo) {
  CMainFrame& f = Make(false);
  // Each box is expected before the slider action that raises it; both OnHScroll handlers report
  // the lack of an application.
  seams.ui.ExpectBox(AppMissingText("CMyToolBarEditorLower::OnHScroll"));
  f.editorToolBar->positionSlider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  seams.ui.ExpectBox(AppMissingText("CMyToolBarTrackLower::OnHScroll"));
  f.trackToolBar->positionSlider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_NE(AppMissingText("X").find("support@tessiro.org"), std::string::npos);
  // Exactly two boxes are shown, and the first uses the error icon.
  ASSERT_EQ(seams.ui.Boxes().size(), 2u);
  EXPECT_EQ(seams.ui.Boxes()[0].icon, ui::Icon::Error);
}

}  // namespace
}  // namespace tessiro::test
