// The level window's widgets: the frame's slots run the meters, the sliders
// reach the gains, and closing the window ends monitoring.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QComboBox>
#include <QProgressBar>
#include <QSlider>

#include "LevelsDialog.h"

namespace {

using forms::CLevelsForm;

// Each stub that the window calls to act appends a line here, so a test can check what was sent
// and in which order; the first test clears it before building its window.
std::vector<std::string> calls;
// Records one line per gain change, channel then left then right, as in "set 0 -20 -20".
void SetGain(uint32_t channel, int32_t left, int32_t right) {
  calls.push_back("set " + std::to_string(channel) + " " + std::to_string(left) + " " + std::to_string(right));
}
// Reports -10 for both sides of any channel; the first test's numbers fit a slider reading 20
// minus the gain, so -10 shows as 30 and 40 sends -20.
void GetGain(uint32_t, int16_t* left, int16_t* right) { *left = *right = -10; }
// Writes full scale, 32767, into the left sample of each four-byte stereo frame and nothing into
// the right.
void FullScaleLeft(unsigned char** buffer, uint32_t bytes) {
  auto* frames = reinterpret_cast<int16_t*>(*buffer);
  for (uint32_t f = 0; f < bytes / 4; ++f) frames[2 * f] = 32767;
}
void Silent(int16_t, unsigned char**, uint32_t) {}
void StartMonitor(int16_t channel) { calls.push_back("monitor " + std::to_string(channel)); }
void StopMonitor() { calls.push_back("stop monitor"); }

// Finds the child of type W whose object name is the decimal id, or null.
template <class W>
W* Item(const QWidget* root, int id) {
  return root->findChild<W*>(QString::number(id));
}

TEST(LevelsWindowWidgets, SlotsRunTheMetersAndClosingEndsMonitoring) {
  calls.clear();
  CLevelsForm::Host host{[] { return false; }, [] {}, [] {}};
  dialogs::CLevelsDialog window({&SetGain, &GetGain, &FullScaleLeft, &Silent, &StartMonitor, &StopMonitor}, 4,
                                host);
  auto* left = Item<QSlider>(&window, CLevelsForm::kMasterLeft);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->value(), 30);
  // With the lock checked, moving the left slider moves the right one too, yet only one set call,
  // carrying both sides, is sent.
  EXPECT_TRUE(Item<QCheckBox>(&window, CLevelsForm::kLock)->isChecked());
  left->setValue(40);
  EXPECT_EQ(Item<QSlider>(&window, CLevelsForm::kMasterRight)->value(), 40);
  EXPECT_EQ(calls, std::vector<std::string>{"set 0 -20 -20"});

  // The slots are called by name, as the frame calls them; after RunMeters one tick shows the
  // full-scale left at 100 and the right at 0, and after StopMeters a tick drops the left back to
  // 0.
  QMetaObject::invokeMethod(&window, "RunMeters");
  window.TickMeters();
  EXPECT_EQ(Item<QProgressBar>(&window, CLevelsForm::kMeterIds[0])->value(), 100);
  EXPECT_EQ(Item<QProgressBar>(&window, CLevelsForm::kMeterIds[1])->value(), 0);
  QMetaObject::invokeMethod(&window, "StopMeters");
  window.TickMeters();
  EXPECT_EQ(Item<QProgressBar>(&window, CLevelsForm::kMeterIds[0])->value(), 0);

  auto* channel = Item<QComboBox>(&window, CLevelsForm::kChannelCombo);
  ASSERT_EQ(channel->count(), 28);
  // Choosing entry 24, later monitored as channel 25, disables the channel sliders and leaves the
  // monitor box enabled.
  emit channel->activated(24);
  EXPECT_FALSE(Item<QSlider>(&window, CLevelsForm::kChannelLeft)->isEnabled());
  auto* monitor = Item<QCheckBox>(&window, CLevelsForm::kMonitor);
  ASSERT_TRUE(monitor->isEnabled());
  monitor->click();
  EXPECT_TRUE(window.property("monitoring").toBool());
  EXPECT_FALSE(channel->isEnabled());
  window.show();
  // Hiding the shown window ends monitoring, so StopMonitor is the last call; the start follows
  // the one gain change and so is calls[1].
  window.hide();
  EXPECT_FALSE(window.property("monitoring").toBool());
  EXPECT_EQ(calls.back(), "stop monitor");
  EXPECT_EQ(calls[1], "monitor 25");
}

// A -20 dB peak on the left: the scale between the main meters marks 20 where
// that meter's bar ends (ticks are text-free pixels at the scale's edges).
void MinusTwentyLeft(unsigned char** buffer, uint32_t bytes) {
  auto* frames = reinterpret_cast<int16_t*>(*buffer);
  // 3276 is a tenth of 32767, 20 dB below full scale, which the meter shows as 50.
  for (uint32_t f = 0; f < bytes / 4; ++f) frames[2 * f] = 3276;
}

TEST(LevelsWindowWidgets, TheScaleBetweenTheMetersMarksWhereTheyReach) {
  CLevelsForm::Host host{[] { return true; }, [] {}, [] {}};
  dialogs::CLevelsDialog window({&SetGain, &GetGain, &MinusTwentyLeft, &Silent, &StartMonitor, &StopMonitor}, 0,
                                host);
  window.show();
  window.TickMeters();
  auto* meter = Item<QProgressBar>(&window, CLevelsForm::kMeterIds[0]);
  ASSERT_EQ(meter->value(), 50);
  // Of the two scales, the first is checked to sit under a parent that holds meter 0.
  const QList<QWidget*> scales = window.findChildren<QWidget*>(QStringLiteral("meterScale"));
  ASSERT_EQ(scales.size(), 2);
  QWidget* scale = scales[0];
  ASSERT_TRUE(scale->parentWidget()->isAncestorOf(meter));
  // The bar's top: the first row, down the meter's middle, of its fill.
  const QImage bar = meter->grab().toImage();
  int fillTop = -1;
  // Walks down the middle column to the first pixel whose blue beats its red by more than 60, the
  // fill's first row.
  for (int y = 0; y < bar.height() && fillTop < 0; ++y) {
    const QColor c = bar.pixelColor(bar.width() / 2, y);
    if (c.blue() > c.red() + 60) fillTop = y;
  }
  ASSERT_GE(fillTop, 0);
  const int barTop = meter->mapTo(&window, QPoint(0, fillTop)).y();
  // The scale's ticks: dark pixels in its first column; the one nearest the bar's top is 20's.
  const QImage ticks = scale->grab().toImage();
  std::vector<int> rows;
  for (int y = 0; y < ticks.height(); ++y) {
    // Each pixel in column 0 darker than lightness 128 counts as one tick row, mapped into the
    // window's coordinates like the bar's top.
    if (ticks.pixelColor(0, y).lightness() < 128) rows.push_back(scale->mapTo(&window, QPoint(0, y)).y());
  }
  ASSERT_EQ(rows.size(), 5u) << "0, 6, 10, 20 and 30 dB";
  // The ticks run top to bottom from 0 to 30 dB, so rows[3] is 20 dB's and must lie within 2
  // pixels of the bar's top.
  EXPECT_LE(std::abs(rows[3] - barTop), 2) << "the 20 dB tick at " << rows[3] << ", the bar's top at " << barTop;
  EXPECT_LT(rows[0], rows[1]);
  // Compares the 10 dB gap from 20 to 30 with the 6 dB gap from 0 to 6.
  EXPECT_GT(rows[4] - rows[3], rows[1] - rows[0]) << "the scale follows the meters' table, not a straight line";
}

}  // namespace
