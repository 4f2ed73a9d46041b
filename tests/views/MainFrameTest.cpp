/*
 * Checks the main window through the FrameTest fixture, whose Make builds a CMainFrame against a
 * fake profile, fake message boxes and a command router. Pure helpers such as StartGeometry,
 * FitRect and IsProjectFile are checked against tables of inputs and expected results. The window
 * tests create the frame and drive it with view modes, resizes, posted messages, closes and drags.
 * They then read back its geometry, rebar bands, stored placement and pixels. Several tests wait
 * on the event loop with qWaitFor because placement and layout only settle after the window has
 * shown or painted.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "FrameFixture.h"
#include "controls/PostedMessage.h"
#include "draw/Colour.h"
#include "frame/LoopToolBar.h"
#include "frame/MyMenu.h"
#include "frame/ReBar.h"
#include "frame/ScreenFit.h"
#include "frame/ToolBarEditorLower.h"
#include "frame/ToolBarTrackLower.h"
#include "frame/ToolBarUpper.h"

namespace tessiro::test {
namespace {

TEST(MainFrameStart, TheWindowOpensWhereTheScreenAllows) {
  struct Case {
    QSize screen;
    std::optional<QRect> start;
  };
  // A screen is too small, and gets no start rectangle, only when it is both narrower than 800 and
  // lower than 600, as 640 x 480 is. Exactly 800 x 600 gets the whole screen from the origin.
  // Screens short in just one direction, such as 1024 x 500 or 799 x 700, still get the default
  // 100,100 835 x 550.
  const Case cases[] = {
      {{1024, 768}, QRect(100, 100, 835, 550)},
      {{1920, 1080}, QRect(100, 100, 835, 550)},
      {{800, 600}, QRect(0, 0, 800, 600)},
      {{640, 480}, std::nullopt},
      // Too small means narrower and lower both.
      {{1024, 500}, QRect(100, 100, 835, 550)},
      {{799, 700}, QRect(100, 100, 835, 550)},
  };
  // The screen width is streamed so that a failing row can be told apart from the others.
  for (const Case& c : cases) EXPECT_EQ(CMainFrame::StartGeometry(c.screen), c.start) << c.screen.width();
}

TEST_F(FrameTest, PartsAreMadeInOrderAndTheBandsHoldTheLowerBars) {
  CMainFrame& f = Make();
  // The steps record creation order: the frame, three lower tool bars, three menus, the upper bar
  // and then the rebar. The rebar's bands are added as 235, 349, 280, so band 0 is the track bar,
  // band 1 the editor bar and band 2 the loop bar, as checked below.
  const std::vector<std::string> steps = {"frame",    "toolbar 349", "toolbar 280", "toolbar 235", "menu 130",
                                          "menu 132", "menu 133",    "toolbar 128", "rebar",       "band 0 235",
                                          "band 1 349", "band 2 280"};
  EXPECT_EQ(f.CreationSteps(), steps);
  ASSERT_EQ(f.reBar->BandCount(), 3);
  EXPECT_EQ(f.reBar->Band(0), f.trackToolBar);
  EXPECT_EQ(f.reBar->Band(1), f.editorToolBar);
  EXPECT_EQ(f.reBar->Band(2), f.loopToolBar);
  // At start only band 0 is shown, shownBand records it, and the track menu is the owner-drawn
  // one.
  EXPECT_TRUE(f.reBar->IsBandShown(0));
  EXPECT_FALSE(f.reBar->IsBandShown(1));
  EXPECT_FALSE(f.reBar->IsBandShown(2));
  EXPECT_EQ(f.shownBand, 0);
  EXPECT_EQ(f.OwnerDrawnMenu(), f.trackMenu.get());
  // (100, 100, 835, 550), moved and shrunk onto the test's 800 x 800 screen.
  EXPECT_EQ(f.geometry(), QRect(0, 100, 800, 550));
  EXPECT_EQ(MainWindow(), &f) << "the skinned buttons post to the frame";
}

TEST_F(FrameTest, ASmallScreenGetsTheNoticeAndTheDefaultSize) {
  // The box is announced to the fake UI before Make, since the notice appears while the frame is
  // being built.
  seams.ui.ExpectBox(CMainFrame::kResolutionNotice);
  CMainFrame& f = Make(true, QSize(640, 480));
  EXPECT_NE(f.geometry(), QRect(100, 100, 835, 550));
  ASSERT_EQ(seams.ui.Boxes().size(), 1u);
  EXPECT_EQ(seams.ui.Boxes()[0].icon, ui::Icon::Information);
}

TEST_F(FrameTest, EachViewModeShowsItsOwnBandOnly) {
  CMainFrame& f = Make();
  f.show();
  struct Case {
    int mode;
    int band;
  };
  // 0 and 4 are no view: nothing changes.
  const Case cases[] = {{2, 1}, {2, 1}, {3, 2}, {0, 2}, {4, 2}, {1, 0}, {3, 2}};
  for (const Case& c : cases) {
    f.ShowToolBarForView(c.mode);
    EXPECT_EQ(f.shownBand, c.band) << c.mode;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.reBar->IsBandShown(i), i == c.band) << c.mode << " band " << i;
  }
  // The shown band sits at the foot of the window.
  f.ShowToolBarForView(2);
  // The wait is needed because the layout settles in later events; the editor bar's bottom edge,
  // mapped into the frame, must equal the frame's height.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return f.editorToolBar->mapTo(&f, QPoint(0, f.editorToolBar->height())).y() == f.height(); }, 2000));
}

// At its smallest every button of the shown tool bars is whole on its bar or
// offered by the bar's "more" menu, which runs its command.
TEST_F(FrameTest, TheFrameIsNeverSmallerThan500By400) {
  CMainFrame& f = Make();
  int helps = 0;
  // The route counts help commands so that the overflow menu's entry can be shown to run it.
  router.On(32921, [&] { ++helps; });
  f.show();
  // A resize below the minimum is clamped to 500 x 400.
  f.resize(300, 200);
  EXPECT_EQ(f.size(), QSize(500, 400));
  for (int mode = 1; mode <= 3; ++mode) {
    f.ShowToolBarForView(mode);
    QApplication::processEvents();
    // Picks the lower bar that belongs to the mode: 1 is the track bar, 2 the editor bar and 3 the
    // loop bar.
    CSkinToolBar* lower = mode == 1 ? static_cast<CSkinToolBar*>(f.trackToolBar)
                          : mode == 2 ? static_cast<CSkinToolBar*>(f.editorToolBar)
                                      : static_cast<CSkinToolBar*>(f.loopToolBar);
    for (CSkinToolBar* bar : {static_cast<CSkinToolBar*>(f.upperToolBar), lower}) {
      const QRect more = bar->MoreButtonRect();
      // Without a more button the whole bar width is usable; with one, items must end left of it.
      const int room = more.isEmpty() ? bar->width() : more.left();
      EXPECT_LE(more.right(), bar->width() - 1) << bar->ResourceId();
      const std::vector<int> leftOut = bar->OverflowIds();
      for (const auto& item : bar->Items()) {
        // Separators and items with id 0 are not commands and are skipped.
        if (item.separator || item.id == 0) continue;
        const bool inMenu = std::find(leftOut.begin(), leftOut.end(), item.id) != leftOut.end();
        // Each command must be whole left of the room edge or listed as overflow; an item that is
        // both would appear twice, which the next check forbids.
        EXPECT_TRUE(inMenu || item.rect.right() < room) << bar->ResourceId() << " " << item.id;
        EXPECT_FALSE(inMenu && item.rect.right() < room) << bar->ResourceId() << " " << item.id << " twice";
      }
    }
  }
  CSkinToolBar& upper = *f.upperToolBar;
  upper.UpdateButtons();
  ASSERT_FALSE(upper.MoreButtonRect().isEmpty()) << "Help does not fit 500 pixels";
  // The timer is armed before the click because the menu only exists once the click opens it. 50
  // ms later the lambda finds the active popup, selects the help entry by its text and presses
  // Return. helps is expected to be 1 as soon as the click returns.
  QTimer::singleShot(50, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* help = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("Launch Web Based Help")) help = action;
    }
    ASSERT_NE(help, nullptr);
    menu->setActiveAction(help);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::mouseClick(&upper, Qt::LeftButton, {}, upper.MoreButtonRect().center());
  EXPECT_EQ(helps, 1);
  // Growing back above the minimum is accepted unchanged.
  f.resize(700, 450);
  EXPECT_EQ(f.size(), QSize(700, 450));
  // At 700 wide, the track bar may overflow only if it is itself narrower than 700.
  EXPECT_TRUE(f.trackToolBar->OverflowIds().empty() || f.trackToolBar->width() < 700);
}

TEST_F(FrameTest, SkinnedButtonMessagesReachTheShownEditor) {
  CMainFrame& f = Make();
  // CRecordingView logs, by name, each operation the frame calls on it.
  CRecordingView view;
  f.SetView(&view);
  // Each skinned-button message id maps to the single view operation it must cause.
  const std::pair<uint32_t, const char*> table[] = {
      {42935, "TrackViewFewerRows"}, {42936, "TrackViewMoreRows"},  {42937, "TrackViewZoomToProject"},
      {42938, "TrackViewZoomIn"},    {42939, "TrackViewZoomOut"},   {42940, "AudioEditorZoomIn"},
      {42941, "AudioEditorZoomOut"}, {42942, "AudioEditorShowWholeAudio"}, {42943, "LoopBankFewerRows"},
      {42944, "LoopBankMoreRows"},
  };
  for (const auto& [message, operation] : table) {
    view.calls.clear();
    // Posting only queues the message; DeliverPosted dispatches it, after which the view has run
    // the operation and then an erasing invalidate.
    PostToMainWindow(message);
    EXPECT_TRUE(view.calls.empty()) << "posted, not sent";
    DeliverPosted();
    EXPECT_EQ(view.calls, (std::vector<std::string>{operation, "Invalidate(erase)"})) << message;
  }
  // The stack view is detached from the frame before it is destroyed.
  f.SetView(nullptr);
}

TEST_F(FrameTest, WithoutAnApplicationTheButtonMessagesDoNothing) {
  // Make(false) builds the frame without an application, so a posted zoom message reaches no view
  // operation.
  CMainFrame& f = Make(false);
  CRecordingView view;
  f.SetView(&view);
  PostToMainWindow(42938);
  DeliverPosted();
  EXPECT_TRUE(view.calls.empty());
  f.SetView(nullptr);
}

TEST_F(FrameTest, OtherPostedMessagesGoToTheRouter) {
  Make();
  int64_t got = 0;
  // A message id outside the skinned-button table is handed to the router together with its first
  // parameter, here 12.
  router.OnMessage(0x8079, [&](int64_t w, int64_t) { got = w; });
  PostToMainWindow(0x8079, 12);
  DeliverPosted();
  EXPECT_EQ(got, 12);
}

TEST_F(FrameTest, CloseAsksFirstAndACancelKeepsTheWindow) {
  CMainFrame& f = Make();
  int asked = 0, closed = 0;
  // The close query returns whatever answer holds at each call, so one frame can test a cancel and
  // then a No.
  int answer = ui::kAnswerCancel;
  f.SetCloseQuery([&] {
    ++asked;
    return answer;
  });
  f.SetClosedHandler([&] { ++closed; });
  f.show();
  // On Cancel, close() returns false, the window stays visible, the closed handler does not run
  // and no placement is written.
  EXPECT_FALSE(f.close());
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(seams.profile.values.count("Settings/MainWndPos") == 0) << "a window that stays saves nothing";
  answer = ui::kAnswerNo;
  // This geometry is stored as ...,120,130,840,610, so the last four fields are left, top, left +
  // width and top + height.
  f.setGeometry(120, 130, 720, 480);
  // With No, the close goes ahead; the query has been asked on both attempts.
  EXPECT_TRUE(f.close());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(seams.profile.values["Settings/MainWndPos"], "0,1,-1,-1,-1,-1,120,130,840,610");
}

TEST_F(FrameTest, AStoredPlacementComesBackAfterTheFirstPaint) {
  // The stored 40,120 to 790,720 is a 750 x 600 rectangle, which qWaitFor waits for; until the
  // first paint the frame keeps its default 800 x 550.
  seams.profile.values["Settings/MainWndPos"] = "0,1,-1,-1,-1,-1,40,120,790,720";
  CMainFrame& f = Make();
  f.ShowMainWindow(true);
  EXPECT_EQ(f.geometry().size(), QSize(800, 550)) << "not before the window has painted";
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.geometry() == QRect(40, 120, 750, 600); }, 2000));
}

TEST_F(FrameTest, AShortPlacementIsIgnored) {
  // This placement has nine fields instead of ten, so it is not applied.
  seams.profile.values["Settings/MainWndPos"] = "0,1,-1,-1,-1,-1,150,120,950";
  CMainFrame& f = Make();
  f.ShowMainWindow(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.HasPainted(); }, 2000));
  // The extra 20 ms gives a deferred restore time to act, so an unchanged size afterwards means
  // the placement was really ignored.
  QTest::qWait(20);
  EXPECT_EQ(f.geometry().size(), QSize(800, 550));
}

// A desktop scaled to 2 makes a screen small: what was stored for a larger
// one comes back whole on this one.
TEST_F(FrameTest, APlacementLargerThanTheScreenComesBackOnItShrunk) {
  // The stored 300,400 to 1300,1300 is 1000 x 900.
  seams.profile.values["Settings/MainWndPos"] = "0,1,-1,-1,-1,-1,300,400,1300,1300";
  CMainFrame& f = Make();
  f.ShowMainWindow(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.HasPainted(); }, 2000));
  QTest::qWait(20);
  const QRect screen = f.screen()->availableGeometry();
  // The frame, border included, must lie inside the available area and fill it exactly.
  EXPECT_TRUE(screen.contains(f.frameGeometry())) << "the whole window on the screen";
  EXPECT_EQ(f.frameGeometry().size(), screen.size()) << "as large as the screen allows";
}

TEST(ScreenFit, AWindowIsMovedAndShrunkOntoItsScreen) {
  const QRect screen(1600, 0, 800, 500);  // a second screen, right of the first
  struct Case {
    QRect frame;
    QSize smallest;
    QRect fitted;
  };
  // In case two, the right edge 2700 passes 2400, so x becomes 2400 - 400 = 2000; the bottom 750
  // passes 500, so y becomes 200. In case four, 835 x 550 exceeds 800 x 500, giving exactly the
  // screen's rectangle. In case five, the smallest width 900 exceeds the screen width, so the
  // width stays 900 and the frame starts at the screen's left edge.
  const Case cases[] = {
      {{1700, 50, 400, 300}, {100, 100}, {1700, 50, 400, 300}},   // inside: stays
      {{2300, 450, 400, 300}, {100, 100}, {2000, 200, 400, 300}},  // past the right and bottom: moved in
      {{1500, -20, 400, 300}, {100, 100}, {1600, 0, 400, 300}},    // past the left and top
      {{1700, 100, 835, 550}, {500, 400}, {1600, 0, 800, 500}},    // larger: shrunk to the screen
      {{1700, 100, 835, 550}, {900, 400}, {1600, 0, 900, 500}},    // cannot be narrower: at the left edge
  };
  for (const Case& c : cases) EXPECT_EQ(FitRect(c.frame, screen, c.smallest), c.fitted) << c.frame.x() << "," << c.frame.y();
}

TEST_F(FrameTest, TheEmptyViewShowsTheGround) {
  CMainFrame& f = Make();
  f.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.HasPainted(); }, 2000));
  // grab renders the view into an image; both corners and the centre are sampled to cover the
  // whole area.
  QWidget* view = f.View()->Widget();
  const QImage image = view->grab().toImage();
  for (QPoint p : {QPoint(0, 0), QPoint(view->width() / 2, view->height() / 2),
                   QPoint(view->width() - 1, view->height() - 1)}) {
    EXPECT_EQ(draw::FromQRgb(image.pixel(p)), 0xF5F5F5u) << p.x() << "," << p.y();
  }
}

TEST(ProjectFiles, OnlyProjectsAreTakenFromADrop) {
  // Accepted are a .qvk name and an upper-case .MIX name. Rejected are audio, a file named qvk
  // with no dot, a name that is only the extension, and a .qvk name followed by a further .bak
  // extension.
  const std::pair<const char*, bool> table[] = {{"/a/song.qvk", true}, {"/a/OLD.MIX", true}, {"/a/take.wav", false},
                                                {"/a/qvk", false},     {".qvk", false},      {"/a/song.qvk.bak", false}};
  for (const auto& [path, project] : table) EXPECT_EQ(IsProjectFile(path), project) << path;
}

TEST_F(FrameTest, ADragOfAProjectIsAcceptedAndOneOfAudioIsNot) {
  CMainFrame& f = Make();
  // dragOf sends a drag-enter event carrying one local file URL straight to the frame and reports
  // whether the frame accepted it.
  auto dragOf = [&](const char* path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromLatin1(path))});
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(dragOf("/tmp/song.qvk"));
  EXPECT_FALSE(dragOf("/tmp/take.wav"));
}

}  // namespace
}  // namespace tessiro::test
