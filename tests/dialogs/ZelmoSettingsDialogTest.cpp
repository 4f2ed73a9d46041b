// The effects window's widgets over a program's chains: what the user clicks
// reaches the chain, and what the window shows follows the chain.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "ZelmoSettingsDialog.h"
#include "TempFolder.h"
#include "pro.h"
#include "ui/ScriptedUi.h"

namespace {

using dialogs::CZelmoSettingsDialog;

template <class W>
W* Item(const QWidget* root, int id) {
  return root->findChild<W*>(QString::number(id));
}

// One effect to add: its name in the add list, the text its tab must show and the id of a control
// only its panel has.
struct WindowCase {
  const char* item;
  const char* tab;
  int panelControl;  // a control only that panel has, 0 for none
};

// SetUp builds the app over the scripted services and the window over that app, then points
// presets at a temporary folder; TearDown destroys the window before the app it was built over,
// then lets the scripted UI check its expectations.
class EffectsWindowWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<CProApp>(seams.Services());
    window = std::make_unique<CZelmoSettingsDialog>(*app);
    window->Form().SetPresetFolder(presets.Path());
  }
  void TearDown() override {
    window.reset();
    app.reset();
    seams.ui.CheckDone();
  }
  // Picks the effect in the add list and clicks Add, as a user would.
  void Add(const char* item) {
    auto* combo = Item<QComboBox>(window.get(), CZelmoSettingsDialog::kAddCombo);
    combo->setCurrentText(item);
    QTest::mouseClick(Item<QAbstractButton>(window.get(), CZelmoSettingsDialog::kAdd), Qt::LeftButton);
  }
  QTabBar* Tabs() { return Item<QTabBar>(window.get(), CZelmoSettingsDialog::kTabs); }
  QCheckBox* Check(int id) { return Item<QCheckBox>(window.get(), id); }

  // Declared first, so it outlives the app built from its services.
  tessiro::test::ScriptedServices seams;
  tessiro::test::CTempFolder presets;
  std::unique_ptr<CProApp> app;
  std::unique_ptr<CZelmoSettingsDialog> window;
};

TEST_F(EffectsWindowWidgets, EachAddedEffectGetsItsTabAndItsLivePanel) {
  const WindowCase cases[] = {{"Echo", "Echo", 0}, {"Reverb", "Reverb", 1184}, {"Chorus", "Chorus", 0},
                              {"Flange", "Flange", 0}, {"Equalizer", "Equalizer", 1131}};
  auto* chain = Item<QComboBox>(window.get(), CZelmoSettingsDialog::kChainCombo);
  // Entry 0 is the main output and entries 1 to 24 the tracks; entry 2 is effectChains[2].
  ASSERT_EQ(chain->count(), 25);
  EXPECT_EQ(chain->itemText(0), "Main Output");
  EXPECT_EQ(chain->itemText(24), "Track 24");
  chain->setCurrentIndex(2);
  // setCurrentIndex alone does not emit activated, so the pick is signalled as a user's would be.
  emit chain->activated(2);
  int n = 0;
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.item);
    Add(c.item);
    ++n;
    ASSERT_EQ(Tabs()->count(), n);
    EXPECT_EQ(Tabs()->tabText(n - 1), c.tab);
    EXPECT_EQ(Tabs()->currentIndex(), n - 1);
    ASSERT_NE(window->PanelWidget(), nullptr);
    if (c.panelControl) {
      EXPECT_NE(window->PanelWidget()->findChild<QWidget*>(QString::number(c.panelControl)), nullptr);
    }
  }
  // Only the picked chain was created; chain 1, never picked, stays null.
  ASSERT_NE(app->effectChains[2], nullptr);
  EXPECT_EQ(app->effectChains[2]->NumberOfEffects(), 5);
  EXPECT_EQ(app->effectChains[1], nullptr);

  // A value typed into the reverb's panel reaches the chain's reverb.
  emit Tabs()->tabBarClicked(1);
  // Clicking tab 1 brings up the reverb's panel; 444 typed into its field 1184 and confirmed with
  // Return is read back from effect 1 as secondDelayMsLeft.
  QLineEdit* late = Item<QLineEdit>(window->PanelWidget(), 1184);
  ASSERT_NE(late, nullptr);
  late->selectAll();
  QTest::keyClicks(late, "444");
  QTest::keyClick(late, Qt::Key_Return);
  ReverbParams sent{};
  app->effectChains[2]->GetEffectParameters(1, &sent);
  EXPECT_FLOAT_EQ(sent.secondDelayMsLeft, 444.0f);

  // Moving it back one place: its tab follows it.
  QTest::mouseClick(Item<QAbstractButton>(window.get(), CZelmoSettingsDialog::kMoveBack), Qt::LeftButton);
  // Move back put the reverb at place 2 both in the tabs, where it stays current, and in the
  // chain.
  EXPECT_EQ(Tabs()->tabText(2), "Reverb");
  EXPECT_EQ(Tabs()->currentIndex(), 2);
  unsigned int type = 0;
  app->effectChains[2]->GetEffectType(2, &type);
  EXPECT_EQ(type, ZelmoReverb);
}

TEST_F(EffectsWindowWidgets, BypassBoxesReachTheChainAndDisableWhatTheyCover) {
  // With no chain picked, effects go to chain 0.
  Add("Echo");
  QTest::mouseClick(Check(CZelmoSettingsDialog::kBypassCurrent), Qt::LeftButton);
  EXPECT_EQ(app->effectChains[0]->GetEffectBypass(0), 1);
  // Each wider bypass disables the narrower box: the track bypass disables the current effect's
  // box, bypassing all disables the track box, and clearing both restores the current box with its
  // check kept.
  QTest::mouseClick(Check(CZelmoSettingsDialog::kBypassTrack), Qt::LeftButton);
  EXPECT_EQ(app->effectChains[0]->GetBypass(), 1);
  EXPECT_FALSE(Check(CZelmoSettingsDialog::kBypassCurrent)->isEnabled());
  QTest::mouseClick(Check(CZelmoSettingsDialog::kBypassAll), Qt::LeftButton);
  EXPECT_EQ(app->project.bypass.load(), 1);
  EXPECT_FALSE(Check(CZelmoSettingsDialog::kBypassTrack)->isEnabled());
  QTest::mouseClick(Check(CZelmoSettingsDialog::kBypassAll), Qt::LeftButton);
  QTest::mouseClick(Check(CZelmoSettingsDialog::kBypassTrack), Qt::LeftButton);
  EXPECT_TRUE(Check(CZelmoSettingsDialog::kBypassCurrent)->isEnabled());
  EXPECT_TRUE(Check(CZelmoSettingsDialog::kBypassCurrent)->isChecked());
  EXPECT_EQ(app->modified, 1);

  // Chains changed elsewhere (an undo): the slot the frame calls rebuilds the tabs.
  app->effectChains[0]->RemoveAllEffects();
  // Effects removed behind the window show only after RefreshTabs, which empties the tabs, drops
  // the panel and clears both bypass boxes.
  QMetaObject::invokeMethod(window.get(), "RefreshTabs");
  EXPECT_EQ(Tabs()->count(), 0);
  EXPECT_EQ(window->PanelWidget(), nullptr);
  EXPECT_FALSE(Check(CZelmoSettingsDialog::kBypassCurrent)->isChecked());
  EXPECT_FALSE(Check(CZelmoSettingsDialog::kBypassTrack)->isChecked());
}

// A project replaced under the window: what was typed in the old chain's panel
// and not yet taken is written into no chain, and the window shows the new one.
TEST_F(EffectsWindowWidgets, ChainsReplacedElsewhereTakeNothingTypedForTheOldOnes) {
  Add("Echo");
  QLineEdit* delay = Item<QLineEdit>(window->PanelWidget(), 1182);
  ASSERT_NE(delay, nullptr);
  delay->selectAll();
  // The 444 is left unconfirmed, pending in the panel when the chain is swapped out.
  QTest::keyClicks(delay, "444");  // no Return, no focus lost
  std::unique_ptr<CZelmo> old = std::move(app->effectChains[0]);
  app->effectChains[0] = std::make_unique<CZelmo>();
  app->effectChains[0]->SetChannels(2);
  short reverb = -1;
  app->effectChains[0]->AddEffect(ZelmoReverb, &reverb, nullptr);
  ASSERT_EQ(reverb, 0);
  QMetaObject::invokeMethod(window.get(), "RefreshTabs");
  EchoParams kept{};
  old->GetEffectParameters(0, &kept);
  // The old echo keeps its added 300 ms and the new chain holds only its reverb, so the pending
  // 444 reached neither.
  EXPECT_FLOAT_EQ(kept.delayMsLeft, 300.0f) << "the old echo as it was added";
  ASSERT_EQ(Tabs()->count(), 1);
  EXPECT_EQ(Tabs()->tabText(0), "Reverb");
  EXPECT_NE(window->PanelWidget()->findChild<QWidget*>("1184"), nullptr) << "the reverb's own panel";
  EXPECT_EQ(app->effectChains[0]->NumberOfEffects(), 1);
}

TEST_F(EffectsWindowWidgets, APanelsPresetMessagesAreShownAndEnterAddsNoEffect) {
  window->show();
  Add("Echo");
  ASSERT_NE(window->PanelWidget(), nullptr);
  // The box must be expected before the click on 1169 that, with no preset name given, shows it.
  seams.ui.ExpectBox("You must enter a preset name.");
  QTest::mouseClick(window->PanelWidget()->findChild<QAbstractButton*>("1169"), Qt::LeftButton);
  QLineEdit* delay = Item<QLineEdit>(window->PanelWidget(), 1182);
  delay->setFocus();
  delay->selectAll();
  QTest::keyClicks(delay, "120");
  QTest::keyClick(delay, Qt::Key_Return);
  // Return in the delay field confirms 120 without adding an effect: the chain still holds the one
  // echo.
  EXPECT_EQ(app->effectChains[0]->NumberOfEffects(), 1);
  EchoParams sent{};
  app->effectChains[0]->GetEffectParameters(0, &sent);
  EXPECT_FLOAT_EQ(sent.delayMsLeft, 120.0f);
}

}  // namespace
