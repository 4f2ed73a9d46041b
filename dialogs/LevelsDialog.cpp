/*
 * Implements a dialog that shows gain sliders and level meters for a main pair and a channel pair,
 * all driven by `form_`. The slider, channel combo and check box handlers call `form_` and then
 * `Show`. `Show` copies positions, labels, meter values and enabled states back, and sets
 * `showing_` so that slider signals raised by the copy do not reach `form_` again. A `QTimer`
 * calls `TickMeters` every `kMeterMs`; it refreshes only the meters and stops itself once
 * `form_.Tick()` returns false. `RunMeters` restarts the timer, and so does `OnMonitorCheck` when
 * the meters are running. Hiding the dialog ends monitoring.
 */
#include "LevelsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "DialogKit.h"

namespace dialogs {

using forms::CLevelsForm;

namespace {
// Index `i` in these arrays, in `kMeterIds`, and in `sliders_`, `labels_` and `meters_` means the
// same control: 0 and 1 are main left and right, 2 and 3 are channel left and right.
constexpr int kSliderIds[4] = {CLevelsForm::kMasterLeft, CLevelsForm::kMasterRight, CLevelsForm::kChannelLeft,
                               CLevelsForm::kChannelRight};
constexpr int kLabelIds[4] = {CLevelsForm::kMasterLeftLabel, CLevelsForm::kMasterRightLabel,
                              CLevelsForm::kChannelLeftLabel, CLevelsForm::kChannelRightLabel};
// The levels the scale between a pair of meters marks, in dB below full scale.
constexpr int kScaleDb[] = {0, -6, -10, -20, -30};
constexpr int kScaleWidth = 22;
constexpr int kTickLength = 3;
// A meter's bar at position p (0..100) reaches p % of the meter's height plus
// this much above its foot.
constexpr int kMeterFoot = 4;
const QColor kScaleInk(0x50, 0x50, 0x50);

// Ticks and numbers between a pair of meters, where the meters reach for each level.
class CMeterScale final : public QWidget {
 public:
  // Turns each scale level into a 16-bit peak and asks the form where a meter shows it. For
  // example, -6 dB gives 32767 × 10^(-0.3) ≈ 16422.4, truncated to 16422, while 0 dB gives 32767.
  CMeterScale(const CLevelsForm& form, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("meterScale"));
    setFixedWidth(kScaleWidth);
    setMinimumHeight(kMeterHeight);
    for (int db : kScaleDb) {
      const auto peak = static_cast<int16_t>(std::trunc(32767.0 * std::pow(10.0, db / 20.0)));
      marks_.push_back({form.PositionOfPeak(peak), db});
    }
    QFont small = font();
    small.setPixelSize(9);
    setFont(small);
  }
  // Where the bar of a meter as tall as this scale ends at that position (0..100).
  int RowOf(int position) const { return std::max(0, height() - kMeterFoot - position * height() / 100); }
  static constexpr int kMeterHeight = 150;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(kScaleInk);
    for (const auto& [position, db] : marks_) {
      const int y = RowOf(position);
      painter.drawLine(0, y, kTickLength - 1, y);
      painter.drawLine(width() - kTickLength, y, width() - 1, y);
      // Each number sits in a 12-pixel box centred on its tick and clamped inside the widget, so
      // the 0 dB mark near the top is not cut off.
      const QRect text(0, std::clamp(y - 6, 0, height() - 12), width(), 12);
      // The number is printed without its sign, so the marks read 0, 6, 10, 20, 30.
      painter.drawText(text, Qt::AlignCenter, QString::number(-db));
    }
  }

 private:
  // Pairs of (meter position, dB), in `kScaleDb` order.
  std::vector<std::pair<int, int>> marks_;
};
}  // namespace

CLevelsDialog::CLevelsDialog(const LevelsCallbacks& callbacks, int inputDeviceCount, CLevelsForm::Host host,
                             QWidget* parent)
    : QDialog(parent), form_(callbacks, inputDeviceCount, std::move(host)) {
  setWindowTitle("Audio Levels");
  auto* layout = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  for (int g = 0; g < 2; ++g) {
    auto* box = new QGroupBox(g == 0 ? "Main Levels" : "Channel Levels", this);
    auto* grid = new QGridLayout(box);
    // Group 0 holds sliders and labels 0 and 1; group 1 holds 2 and 3.
    const int first = 2 * g;
    if (g == 1) {
      // Only the channel group has the combo. It spans all five columns of row 0, leaving row 1
      // for slider, meter, scale, meter, slider.
      channel_ = MakeCombo(CLevelsForm::kChannelCombo, form_.ChannelItems(), box);
      grid->addWidget(channel_, 0, 0, 1, 5);
    }
    sliders_[first] = AddSlider(kSliderIds[first]);
    meters_[first] = AddMeter(CLevelsForm::kMeterIds[first]);
    meters_[first + 1] = AddMeter(CLevelsForm::kMeterIds[first + 1]);
    sliders_[first + 1] = AddSlider(kSliderIds[first + 1]);
    grid->addWidget(sliders_[first], 1, 0, Qt::AlignHCenter);
    grid->addWidget(meters_[first], 1, 1, Qt::AlignRight);
    grid->addWidget(new CMeterScale(form_, box), 1, 2);
    grid->addWidget(meters_[first + 1], 1, 3, Qt::AlignLeft);
    grid->addWidget(sliders_[first + 1], 1, 4, Qt::AlignHCenter);
    grid->setHorizontalSpacing(2);
    for (int side = 0; side < 2; ++side) {
      // A placeholder text until `Show` sets the form's label.
      auto* label = new QLabel("-50", box);
      label->setObjectName(CtlName(kLabelIds[first + side]));
      label->setAlignment(Qt::AlignCenter);
      label->setMinimumWidth(32);
      labels_[static_cast<size_t>(first + side)] = label;
      grid->addWidget(label, 2, side == 0 ? 0 : 4);
    }
    groups->addWidget(box);
  }
  layout->addLayout(groups);
  lock_ = new QCheckBox("Lock Channel Sliders", this);
  lock_->setObjectName(CtlName(CLevelsForm::kLock));
  monitor_ = new QCheckBox("Monitor Input Device", this);
  monitor_->setObjectName(CtlName(CLevelsForm::kMonitor));
  auto* checks = new QHBoxLayout;
  checks->addWidget(lock_);
  checks->addWidget(monitor_);
  checks->addStretch();
  layout->addLayout(checks);

  timer_ = new QTimer(this);
  timer_->setInterval(kMeterMs);
  connect(timer_, &QTimer::timeout, this, &CLevelsDialog::TickMeters);
  for (size_t i = 0; i < 4; ++i) {
    // Each slider reports its own form id, chosen by the index captured by value.
    connect(sliders_[i], &QSlider::valueChanged, this, [this, i](int position) { OnSlider(kSliderIds[i], position); });
  }
  connect(channel_, &QComboBox::activated, this, &CLevelsDialog::OnChannelChange);
  connect(lock_, &QCheckBox::clicked, this, [this](bool on) { form_.SetLocked(on); });
  connect(monitor_, &QCheckBox::clicked, this, &CLevelsDialog::OnMonitorCheck);

  // The form is initialised before the first `Show`, and the timer starts only if the meters are
  // already running.
  form_.Init();
  if (form_.MetersRunning()) timer_->start();
  Show();
}

QSlider* CLevelsDialog::AddSlider(int id) {
  QSlider* slider = MakeSlider(id, 0, CLevelsForm::kSliderMax, this);
  slider->setOrientation(Qt::Vertical);
  // Position 0 (+20 dB) at the top.
  slider->setInvertedAppearance(true);
  // Inverting the controls as well keeps wheel and arrow keys moving the thumb the way the
  // inverted appearance suggests.
  slider->setInvertedControls(true);
  slider->setPageStep(1);
  slider->setMinimumHeight(150);
  return slider;
}

QProgressBar* CLevelsDialog::AddMeter(int id) {
  auto* meter = new QProgressBar(this);
  meter->setObjectName(CtlName(id));
  meter->setOrientation(Qt::Vertical);
  // The 0..100 range matches the positions that `CMeterScale::RowOf` places its ticks for.
  meter->setRange(0, 100);
  meter->setValue(0);
  meter->setTextVisible(false);
  meter->setFixedWidth(14);
  meter->setMinimumHeight(CMeterScale::kMeterHeight);
  return meter;
}

void CLevelsDialog::OnSlider(int sliderId, int position) {
  // `Show` sets slider values, which emits `valueChanged`. Without this guard, `Show` would send
  // the form's own positions back through `MoveSlider`.
  if (showing_) return;
  form_.MoveSlider(sliderId, position);
  Show();
}

void CLevelsDialog::OnChannelChange(int index) {
  // No guard is needed: `activated` comes only from the user, not from `setCurrentIndex` in
  // `Show`.
  form_.SelectChannel(index);
  Show();
}

void CLevelsDialog::OnMonitorCheck(bool ticked) {
  form_.ClickMonitor(ticked);
  // Only starts a timer that is idle. Turning monitoring off leaves the timer running until
  // `TickMeters` sees `form_.Tick()` return false.
  if (form_.MetersRunning() && !timer_->isActive()) timer_->start();
  Show();
}

void CLevelsDialog::Show() {
  showing_ = true;
  for (size_t i = 0; i < 4; ++i) {
    sliders_[i]->setValue(form_.Position(kSliderIds[i]));
    labels_[i]->setText(QString::fromStdString(form_.Label(kLabelIds[i])));
    meters_[i]->setValue(form_.Meters()[i]);
  }
  for (size_t i = 2; i < 4; ++i) {
    // The channel sliders and their labels share the form's single enabled flag.
    sliders_[i]->setEnabled(form_.ChannelSlidersEnabled());
    labels_[i]->setEnabled(form_.ChannelSlidersEnabled());
  }
  channel_->setCurrentIndex(form_.ChannelSelection());
  channel_->setEnabled(form_.ChannelComboEnabled());
  lock_->setChecked(form_.Locked());
  monitor_->setChecked(form_.Monitoring());
  monitor_->setEnabled(form_.MonitorEnabled());
  showing_ = false;
}

void CLevelsDialog::TickMeters() {
  // The meters are still updated on the tick that stops the timer, so they show the form's last
  // values.
  if (!form_.Tick()) timer_->stop();
  for (size_t i = 0; i < 4; ++i) meters_[i]->setValue(form_.Meters()[i]);
}

void CLevelsDialog::RunMeters() {
  form_.RunMeters();
  timer_->start();
}

// Leaves the timer alone, so it stops on a later tick once `form_.Tick()` returns false.
void CLevelsDialog::StopMeters() { form_.StopMeters(); }

void CLevelsDialog::StopMonitor() {
  form_.StopMonitor();
  Show();
}

void CLevelsDialog::LoadGains() {
  form_.LoadGains();
  Show();
}

void CLevelsDialog::hideEvent(QHideEvent* event) {
  // Closing the window ends the monitoring it started.
  if (form_.Monitoring()) StopMonitor();
  QDialog::hideEvent(event);
}

}  // namespace dialogs
