/*
 * Checks the owner-drawn menus: the static MenuResource tables, how CMyMenu measures and draws
 * items, and how the main frame's menu bar and drop-downs behave once built. Table tests compare
 * MeasureItem and DrawItem against fixed sizes and pixels. Resource tests walk the nested item
 * lists recursively to check ids, order and required commands. Frame tests pop menus up, grab
 * their pixels and drive routes, keyboard mnemonics and the recent-file list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <set>

#include "FrameFixture.h"
#include "commands/CommandTable.h"
#include "draw/Colour.h"
#include "frame/MenuResources.h"
#include "frame/MenuStyle.h"
#include "frame/MyMenu.h"

namespace tessiro::test {
namespace {

// Record builds a MenuItemRecord; a topLevel of 1 marks a bar item and 0 a drop-down item.
MenuItemRecord Record(int id, const char* text, int topLevel) { return {id, text, topLevel}; }

TEST(MenuMeasure, BarItemsAreTwentyHighAndDropDownItemsEighteen) {
  struct Case {
    MenuItemRecord item;
    QSize size;
  };
  // Bar items are 5 pixels per character and 20 high, so "&Settings" (9 characters) is 45 x 20.
  // Drop-down items are 5 per character plus 15, and 18 high, so "&Insert Loop" (12 characters) is
  // 75 x 18. An empty drop-down item is 15 x 5.
  const Case cases[] = {
      {Record(0, "&File", 1), {25, 20}},
      {Record(0, "&Settings", 1), {45, 20}},
      {Record(0, "NADA", 1), {20, 20}},
      // Ampersands and the tab before the key count as characters.
      {Record(32838, "Cu&t\tCtrl+X", 0), {70, 18}},
      {Record(32842, "Select &All Snippets", 0), {5 * 20 + 15, 18}},
      {Record(0, "&Insert Loop", 0), {75, 18}},
      {Record(0, "", 0), {15, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(CMyMenu::MeasureItem(c.item), c.size) << c.item.text;
}

TEST(MenuResources, EveryBarEndsWithTheFillerAndOffersFileViewAndHelp) {
  for (int resource : {menu::kTrackViewMenu, menu::kAudioEditorMenu, menu::kLoopBankMenu}) {
    const auto& items = MenuResource(resource);
    ASSERT_GE(items.size(), 4u) << resource;
    EXPECT_STREQ(items.back().text, menu::kFillerText) << resource;
    EXPECT_STREQ(items.front().text, "&File") << resource;
    // ids collects every nonzero id at all nesting levels; a failed insert means an id repeats
    // within one resource.
    std::set<int> ids;
    std::function<void(const std::vector<MenuResourceItem>&)> collect = [&](const auto& list) {
      for (const MenuResourceItem& item : list) {
        if (item.id) {
          EXPECT_TRUE(ids.insert(item.id).second) << resource << " repeats " << item.id;
        }
        collect(item.items);
      }
    };
    collect(items);
    // Each bar must contain all of these commands somewhere, including About, Exit and the first
    // recent-file slot.
    for (int id : {32969, 32924, 32944, 32945, 32946, 32921, menu::kAppAbout, menu::kAppExit, menu::kRecentFileFirst}) {
      EXPECT_TRUE(ids.count(id)) << resource << " lacks " << id;
    }
  }
  // A resource number that has no table gives an empty list.
  EXPECT_TRUE(MenuResource(131).empty());
}

TEST(MenuResources, TheInsertLoopSubmenuIsItemFifteenOfTheTrackViewsEditMenu) {
  const MenuResourceItem& edit = MenuResource(menu::kTrackViewMenu)[menu::kEditMenuPosition];
  EXPECT_STREQ(edit.text, "&Edit");
  // Checking the size first keeps the index that follows in range.
  ASSERT_GT(edit.items.size(), static_cast<size_t>(menu::kInsertLoopPosition));
  const MenuResourceItem& loops = edit.items[menu::kInsertLoopPosition];
  EXPECT_STREQ(loops.text, "&Insert Loop");
  ASSERT_EQ(loops.items.size(), 1u);
  EXPECT_EQ(loops.items[0].id, menu::kLoopBankIsEmpty);
  EXPECT_STREQ(loops.items[0].text, "Loop Bank is Empty");
}

// Every command a menu offers is one the command map knows, so none shows an
// id nothing could ever route.
TEST(MenuResources, EveryMenuItemIsACommandOfTheMap) {
  std::function<void(const std::vector<MenuResourceItem>&, int)> visit = [&](const auto& items, int resource) {
    for (const MenuResourceItem& item : items) {
      visit(item.items, resource);
      // Children are visited before the parent's own id is checked. Exempt from the map check are
      // id 0, close, exit, both Insert Loop placeholders and the whole recent-file range.
      if (item.id == 0 || item.id == commands::kCloseCommand || item.id == menu::kAppExit) continue;
      if (item.id == menu::kLoopBankIsEmpty || item.id == menu::kContextLoopBankIsEmpty) continue;
      if (item.id >= menu::kRecentFileFirst && item.id <= menu::kRecentFileLast) continue;
      EXPECT_NE(commands::FindCommand(item.id), nullptr) << resource << ": " << item.id << " " << item.text;
    }
  };
  for (int resource : {menu::kTrackViewMenu, menu::kAudioEditorMenu, menu::kLoopBankMenu, menu::kTrackContextMenu}) {
    visit(MenuResource(resource), resource);
  }
}

// The right-click menu: the snippet items sit at 5..8 so that four removals at
// position 5 leave the clipboard items, Clear Selected Track and Insert Loop.
TEST(MenuResources, TheContextMenuLosesItsSnippetItemsByFourRemovalsAtFive) {
  const auto& popup = MenuResource(menu::kTrackContextMenu);
  ASSERT_EQ(popup.size(), 1u);
  std::vector<MenuResourceItem> items = popup[0].items;
  // With eleven items, erasing indexes 5 through 8 is the same as removing at position 5 four
  // times.
  ASSERT_EQ(items.size(), 11u);
  EXPECT_STREQ(items[0].text, "Cu&t\tCtrl+X");
  items.erase(items.begin() + 5, items.begin() + 9);
  std::vector<int> ids;
  for (const auto& item : items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<int>{32838, 32837, 32836, 32801, 32802, 0, 0}));
  EXPECT_STREQ(items.back().text, "&Insert Loop");
  ASSERT_EQ(items.back().items.size(), 1u);
  EXPECT_EQ(items.back().items[0].id, menu::kContextLoopBankIsEmpty);
}

TEST(MenuDraw, SelectedItemsAreWhiteOnAzureAndTheFillerIsBlank) {
  QImage image(120, 20, QImage::Format_RGB32);
  QPainter painter(&image);
  // corner fills the image black first, so any colour read at (1,1) must have been painted by
  // DrawItem.
  auto corner = [&](const MenuItemRecord& item, bool selected, bool enabled) {
    image.fill(Qt::black);
    CMyMenu::DrawItem(painter, item, QRect(0, 0, 120, 20), selected, enabled, true);
    return draw::FromQRgb(image.pixel(1, 1));
  };
  const MenuItemRecord cut = Record(32838, "Cu&t\tCtrl+X", 0);
  EXPECT_EQ(corner(cut, true, true), 0xFF8000u);
  // RedOf reads a red component of 0 from the expected selection colour, which the message calls
  // azure.
  EXPECT_EQ(draw::RedOf(0xFF8000), 0) << "azure, not orange";
  EXPECT_EQ(corner(cut, false, true), 0xFFFFFFu);
  EXPECT_EQ(corner(cut, true, false), 0xFFFFFFu) << "a disabled item is not highlighted";
  const MenuItemRecord filler = Record(0, "NADA", 1);
  // For the filler, the whole 120 x 20 area must be white even when it is asked to draw as
  // selected.
  corner(filler, true, false);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 120; ++x) ASSERT_EQ(draw::FromQRgb(image.pixel(x, y)), 0xFFFFFFu) << x << "," << y;
  }
}

TEST_F(FrameTest, TheMenuBarKeepsTheMeasuresAndFillsTheRestWhite) {
  CMainFrame& f = Make();
  f.show();
  QMenuBar* bar = f.menuBar();
  const QList<QAction*> actions = bar->actions();
  // The bar has one action per resource item, the filler included.
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(MenuResource(menu::kTrackViewMenu).size()));
  // "&File" and "&Edit" both have 5 characters, so both measure 25 x 20, as MeasureItem gives.
  EXPECT_EQ(bar->actionGeometry(actions[0]).size(), QSize(25, 20)) << "&File";
  EXPECT_EQ(bar->actionGeometry(actions[1]).size(), QSize(25, 20)) << "&Edit";
  EXPECT_EQ(bar->height(), 20);
  QAction* filler = actions.back();
  EXPECT_FALSE(filler->isEnabled());
  const QImage image = bar->grab().toImage();
  // Row 10 is the middle of the 20-high bar; it must be white at the bar's right end and across
  // the whole filler rectangle.
  EXPECT_EQ(draw::FromQRgb(image.pixel(image.width() - 2, 10)), 0xFFFFFFu);
  const QRect fillerRect = bar->actionGeometry(filler);
  for (int x = fillerRect.left(); x <= fillerRect.right(); ++x) {
    ASSERT_EQ(draw::FromQRgb(image.pixel(x, 10)), 0xFFFFFFu) << "the filler shows no text at " << x;
  }
}

TEST_F(FrameTest, DropDownItemsKeepTheirMeasures) {
  CMainFrame& f = Make();
  // The Edit drop-down is popped up and waited on until it is exposed, before its action geometry
  // is read.
  QMenu* edit = f.trackMenu->SubMenu(menu::kEditMenuPosition)->Menu();
  edit->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
  const QList<QAction*> actions = edit->actions();
  EXPECT_EQ(edit->actionGeometry(actions[0]).height(), 18) << "Undo";
  EXPECT_TRUE(actions[2]->isSeparator());
  // A separator row keeps the 5-pixel height that MeasureItem gives an empty item.
  EXPECT_EQ(edit->actionGeometry(actions[2]).height(), 5);
  // The widest item's measure, and room after it for the keys.
  EXPECT_GE(edit->actionGeometry(actions[0]).width(), 5 * 22 + 15) << "Join Selected Snippets";
  edit->close();
}

// Every key of every drop-down stands clear of its item's text: in the item's
// row the widest blank run between the first and the last ink is a real gap,
// not the space between two words.
TEST_F(FrameTest, KeysStandClearOfTheirItemsText) {
  CMainFrame& f = Make();
  int keys = 0;
  for (CMyMenu* bar : {f.trackMenu.get(), f.editorMenu.get(), f.loopMenu.get()}) {
    // Submenu positions are visited until SubMenu returns null.
    for (size_t position = 0; CMyMenu* sub = bar->SubMenu(position); ++position) {
      QMenu* menu = sub->Menu();
      menu->popup(QPoint(10, 10));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
      const QImage image = menu->grab().toImage();
      for (QAction* action : menu->actions()) {
        // Only items whose text holds a tab, which comes before the key, are scanned.
        if (!action->text().contains(QLatin1Char('\t'))) continue;
        ++keys;
        const QRect item = menu->actionGeometry(action);
        int first = -1, last = -1, widestGap = 0, gap = 0;
        // A column counts as ink if any pixel in the item's rows is not white.
        for (int x = item.left(); x <= item.right(); ++x) {
          bool ink = false;
          for (int y = item.top(); y <= item.bottom() && !ink; ++y) ink = draw::FromQRgb(image.pixel(x, y)) != 0xFFFFFFu;
          if (!ink) {
            ++gap;
            continue;
          }
          // Gaps are recorded only between two inked columns: leading blanks come before first is
          // set, and trailing blanks are never closed by ink. For example, ink at 3–40, blank
          // 41–55 and ink 56–80 give widestGap 15.
          if (first >= 0) widestGap = std::max(widestGap, gap);
          if (first < 0) first = x;
          last = x;
          gap = 0;
        }
        ASSERT_LT(first, last) << action->text().toStdString();
        EXPECT_GE(widestGap, 10) << action->text().toStdString();
      }
      menu->close();
    }
  }
  // At least 20 keyed items across the three bars are required, so the check cannot pass by
  // finding none.
  EXPECT_GE(keys, 20);
}

TEST_F(FrameTest, EachViewHasItsMenuBarAndNoneRemovesIt) {
  CMainFrame& f = Make();
  f.show();
  for (int mode : {2, 3, 1}) {
    // Switching to the menu for modes 2, 3 and 1 in turn rebuilds the bar with one action per menu
    // action.
    f.SetOwnerDrawnMenu(f.MenuForView(mode));
    EXPECT_EQ(f.menuBar()->actions().size(), static_cast<qsizetype>(f.MenuForView(mode)->Actions().size()));
  }
  // Mode 4 has no menu; setting a null menu empties the bar and hides it.
  EXPECT_EQ(f.MenuForView(4), nullptr);
  f.SetOwnerDrawnMenu(nullptr);
  EXPECT_TRUE(f.menuBar()->actions().isEmpty());
  EXPECT_FALSE(f.menuBar()->isVisible());
}

TEST_F(FrameTest, MenuItemsRunTheirRoutesAndTheRestAreDisabled) {
  CMainFrame& f = Make();
  int news = 0;
  router.On(32969, [&] { ++news; });
  // UpdateItems enables an item only when the router has a route for its id: 32969 was registered
  // above and 32924 was not.
  f.trackMenu->UpdateItems();
  QAction* newProject = f.trackMenu->FindAction(32969);
  QAction* open = f.trackMenu->FindAction(32924);
  ASSERT_TRUE(newProject && open);
  EXPECT_TRUE(newProject->isEnabled());
  EXPECT_FALSE(open->isEnabled()) << "not routed";
  newProject->trigger();
  EXPECT_EQ(news, 1);
}

TEST_F(FrameTest, AltAndTheUnderlinedLetterOpenAMenu) {
  CMainFrame& f = Make();
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // Alt+E matches the underlined E of "&Edit" and must make the Edit drop-down the active popup.
  QTest::keyClick(&f, Qt::Key_E, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup, f.trackMenu->SubMenu(menu::kEditMenuPosition)->Menu());
  popup->close();
}

TEST_F(FrameTest, RecentFilesTakeThePlaceOfTheirPlaceholder) {
  CMainFrame& f = Make();
  // Each entry is numbered "&n ", and an ampersand in the path is doubled, so "R&B" shows
  // literally instead of making B a mnemonic.
  f.SetRecentFiles({"/music/a.qvk", "/music/R&B.qvk"});
  QMenu* file = f.trackMenu->SubMenu(0)->Menu();
  QStringList texts;
  for (QAction* action : file->actions()) {
    if (action->isVisible() && !action->isSeparator()) texts << action->text();
  }
  EXPECT_TRUE(texts.contains(QStringLiteral("&1 /music/a.qvk")));
  EXPECT_TRUE(texts.contains(QStringLiteral("&2 /music/R&&B.qvk")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Recent File")));
  // The loop bank's menu receives the list as well, since its second recent-file slot exists.
  ASSERT_NE(f.loopMenu->FindAction(menu::kRecentFileFirst + 1), nullptr);
  // An empty list removes the added entries and shows the placeholder again with its own text.
  f.SetRecentFiles({});
  EXPECT_EQ(f.trackMenu->FindAction(menu::kRecentFileFirst + 1), nullptr);
  QAction* placeholder = f.trackMenu->FindAction(menu::kRecentFileFirst);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(placeholder->isVisible());
  EXPECT_EQ(placeholder->text(), QStringLiteral("Recent File"));
}

}  // namespace
}  // namespace tessiro::test
