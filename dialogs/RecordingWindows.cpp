/*
 * Runs the two windows the application shows while audio is captured. The first is a progress
 * window that shows the elapsed time and stops or cancels a whole recording. The second is a
 * record-segment window where an input device and a channel count are chosen before starting,
 * stopping or cancelling. Each window turns button clicks and a repeating timer into calls on its
 * form object, which holds the state and calls back into the application; the window only draws
 * what the form reports. CRecordingWindows creates each window on first use, reuses it afterwards,
 * and forwards the application's show, timer and close calls to it.
 */
#include "RecordingWindows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstring>

#include "Clock.h"
#include "DialogKit.h"
#include "pro.h"

namespace dialogs {

namespace {

// An empty tick source falls back to platform::GetTickCount32, so both windows always have a clock
// to read. A given function is used as is.
std::function<uint32_t()> TickOrClock(std::function<uint32_t()> tick) {
  return tick ? std::move(tick) : std::function<uint32_t()>(&platform::GetTickCount32);
}

// Builds a read-only, unfocusable, centred time display named after its control id. Its text is
// filled in later by the window's Tick.
QLineEdit* TimeBox(int id, const QString& text, QWidget* parent) {
  auto* box = new QLineEdit(text, parent);
  box->setObjectName(CtlName(id));
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  box->setAlignment(Qt::AlignCenter);
  // Wide enough for "100:00.000" and "999:3:3.99" in the program's font.
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000:00.0000")) + 12);
  return box;
}

// Buttons are not auto-default, so only the button a window marks with setDefault answers Enter.
QPushButton* Button(int id, const char* text, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(CtlName(id));
  button->setAutoDefault(false);
  return button;
}

// Over the middle of the main window, where the user is looking.
void CentreOver(QWidget& window) {
  // adjustSize runs first so the centring below uses the window's real size. Example: with an
  // owner centred at (500, 400), a window whose rect centre is (100, 50) moves to (400, 350).
  window.adjustSize();
  // Without a parent the window stays where the window system placed it.
  if (QWidget* owner = window.parentWidget()) {
    window.move(owner->window()->geometry().center() - window.rect().center());
  }
}

}  // namespace

// The form's callback receives whether the recording is kept: true goes to OnRecordingWindowStop,
// false to OnRecordingWindowCancel.
CRecordingWindow::CRecordingWindow(CProApp& app, std::function<uint32_t()> tick, QWidget* parent)
    : QDialog(parent), app_(app), tick_(TickOrClock(std::move(tick))), form_([this](bool keep) {
        keep ? app_.OnRecordingWindowStop() : app_.OnRecordingWindowCancel();
      }) {
  using forms::CRecordingDialog;
  setObjectName(QStringLiteral("284"));
  setWindowTitle(QStringLiteral("Recording..."));
  auto* layout = new QVBoxLayout(this);
  auto* times = new QHBoxLayout;
  times->addWidget(new QLabel(QStringLiteral("Recorded Audio:"), this));
  time_ = TimeBox(CRecordingDialog::kIdTime, QString(), this);
  tempoTime_ = TimeBox(CRecordingDialog::kIdTempoTime, QString(), this);
  times->addWidget(time_);
  times->addWidget(tempoTime_);
  layout->addLayout(times);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton* stop = Button(CRecordingDialog::kIdStop, "Stop", this);
  QPushButton* cancel = Button(CRecordingDialog::kIdCancel, "Cancel", this);
  stop->setDefault(true);
  buttons->addWidget(stop);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Clicks go to the form, not to the application; the form decides and then reports back through
  // the callback above.
  connect(stop, &QPushButton::clicked, this, [this] { form_.OnStop(); });
  connect(cancel, &QPushButton::clicked, this, [this] { form_.OnCancelRecording(); });
  // The timer is only configured here; Start starts it and End stops it.
  timer_.setInterval(CRecordingDialog::kTimerMs);
  connect(&timer_, &QTimer::timeout, this, &CRecordingWindow::Tick);
}

void CRecordingWindow::Start() {
  // Reset comes before CreateAndStart, so a reused window counts from zero with the current tick
  // as its base.
  form_.Reset();
  form_.CreateAndStart(tick_());
  // One immediate Tick fills the time boxes, so they are not blank until the first timeout.
  Tick();
  // Centred only when not yet visible, so calling Start on a shown window leaves it where the user
  // put it.
  if (!isVisible()) CentreOver(*this);
  show();
  raise();
  timer_.start();
}

void CRecordingWindow::End() {
  // The timer stops before Closed, so no Tick reaches the form after it has been told the window
  // closed.
  timer_.stop();
  form_.Closed();
  hide();
}

// Escape lands here and goes to the form's cancel path. Because QDialog::reject is not called, the
// window stays up until End hides it.
void CRecordingWindow::reject() { form_.OnCancel(); }

void CRecordingWindow::Tick() {
  // The form turns the current tick into two strings: the plain elapsed time and a time in the
  // project's tempo and beats per bar. Both settings are read fresh on each tick.
  const forms::CRecordingDialog::Elapsed shown =
      form_.OnTimer(tick_(), app_.project.tempo, app_.project.beatsPerBarChoice);
  time_->setText(QString::fromStdString(shown.time));
  tempoTime_->setText(QString::fromStdString(shown.tempoTime));
}

CRecordSegmentWindow::CRecordSegmentWindow(CProApp& app, std::function<uint32_t()> tick, QWidget* parent)
    : QDialog(parent),
      app_(app),
      tick_(TickOrClock(std::move(tick))),
      form_({[this](int32_t input, int16_t channels) { app_.StartEditorRecording(input, channels); },
             [this] { app_.FinishEditorRecording(); }, [this] { app_.CancelEditorRecording(); }}) {
  using forms::CRecordSegmentDialog;
  setObjectName(QStringLiteral("221"));
  setWindowTitle(QStringLiteral("Record Audio..."));
  // The main window waits while it shows; the tool windows (the levels) stay usable.
  setWindowModality(Qt::WindowModal);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Input Device:"), this), 0, 0);
  inputs_ = new QComboBox(this);
  inputs_->setObjectName(CtlName(CRecordSegmentDialog::kIdInput));
  grid->addWidget(inputs_, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Channels:"), this), 1, 0);
  stereo_ = new QRadioButton(QStringLiteral("Stereo"), this);
  stereo_->setObjectName(CtlName(CRecordSegmentDialog::kIdStereo));
  mono_ = new QRadioButton(QStringLiteral("Mono"), this);
  mono_->setObjectName(CtlName(CRecordSegmentDialog::kIdMono));
  auto* channels = new QHBoxLayout;
  channels->addWidget(stereo_);
  channels->addWidget(mono_);
  channels->addStretch(1);
  grid->addLayout(channels, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Recorded Audio:"), this), 1, 2, Qt::AlignRight);
  time_ = TimeBox(CRecordSegmentDialog::kIdTime, QString(), this);
  grid->addWidget(time_, 1, 3);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QVBoxLayout;
  start_ = Button(CRecordSegmentDialog::kIdStart, "Start", this);
  stop_ = Button(CRecordSegmentDialog::kIdStop, "Stop", this);
  cancel_ = Button(CRecordSegmentDialog::kIdCancel, "Cancel", this);
  start_->setDefault(true);
  buttons->addWidget(start_);
  buttons->addWidget(stop_);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 4, 3, 1);
  grid->setRowStretch(2, 1);
  setMinimumWidth(480);

  // currentIndexChanged also fires on programmatic changes, which is why FillInputDevices blocks
  // this combo's signals.
  connect(inputs_, &QComboBox::currentIndexChanged, this, [this](int index) { form_.SelectInput(index); });
  // Only mono is wired. The two radios share a parent and exclude each other, so ticking stereo
  // unticks mono, which reports 2 channels here.
  connect(mono_, &QRadioButton::toggled, this, [this](bool on) { form_.SelectChannels(on ? 1 : 2); });
  connect(start_, &QPushButton::clicked, this, [this] {
    form_.OnStart();
    // Render runs after OnStart so the buttons match the form's new state. Focus moves to Stop
    // only if the form enabled it.
    Render();
    if (form_.StopEnabled()) stop_->setFocus();
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    // The timer stops before the form is told, so no Tick reads a recording that has already
    // stopped.
    timer_.stop();
    form_.OnStopRecording();
    Render();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    timer_.stop();
    form_.OnCancel();
    Render();
  });
  timer_.setInterval(CRecordSegmentDialog::kTimerMs);
  connect(&timer_, &QTimer::timeout, this, &CRecordSegmentWindow::Tick);
}

void CRecordSegmentWindow::Open(int channels) {
  // The form takes the device names, the requested channel count and the project's time display
  // before any widget is filled from it.
  form_.OnInitDialog(app_.InputDeviceNames(), static_cast<int16_t>(channels), app_.project.timeDisplay);
  FillInputDevices();
  {
    // Checking either radio toggles mono. With mono blocked, the form's channel count is shown
    // without being sent back through SelectChannels.
    const QSignalBlocker blockMono(mono_);
    (form_.Channels() == 1 ? mono_ : stereo_)->setChecked(true);
  }
  time_->setText(QString::fromStdString(form_.InitialTime()));
  Render();
  // Unlike the recording window, this one is centred again on every Open.
  CentreOver(*this);
  show();
  raise();
  start_->setFocus();
}

void CRecordSegmentWindow::FillInputDevices() {
  // clear and addItem move the current index; with signals blocked they never reach SelectInput.
  // With no inputs the index is -1, so no device shows as chosen.
  const QSignalBlocker blockInputs(inputs_);
  inputs_->clear();
  for (const std::string& name : form_.Inputs()) inputs_->addItem(QString::fromStdString(name));
  inputs_->setCurrentIndex(form_.Inputs().empty() ? -1 : form_.InputIndex());
}

void CRecordSegmentWindow::StartTimer() {
  // The form records the start tick before the timer runs, so the first timeout measures from it.
  form_.StartTimer(tick_());
  timer_.start();
}

void CRecordSegmentWindow::Close() {
  timer_.stop();
  form_.Close();
  hide();
}

void CRecordSegmentWindow::reject() {
  // Escape stops the timer and lets the form decide through OnEscape what cancelling means in its
  // current state. The window itself stays open.
  timer_.stop();
  form_.OnEscape();
  Render();
}

void CRecordSegmentWindow::closeEvent(QCloseEvent* event) {
  // The application hides the window once its recording has ended.
  event->ignore();
  // A close from the title bar is handled exactly like Escape.
  reject();
}

void CRecordSegmentWindow::Render() {
  // The device and channel choices share one enabled state taken from the form.
  const bool choices = form_.ChoicesEnabled();
  inputs_->setEnabled(choices);
  stereo_->setEnabled(choices);
  mono_->setEnabled(choices);
  start_->setEnabled(form_.StartEnabled());
  stop_->setEnabled(form_.StopEnabled());
}

void CRecordSegmentWindow::Tick() {
  time_->setText(
      QString::fromStdString(form_.OnTimer(tick_(), app_.project.tempo, app_.project.beatsPerBarChoice)));
}

CRecordingWindows::CRecordingWindows(CProApp& app, RecordingServices services)
    : app_(app), services_(std::move(services)) {}

CRecordingWindows::~CRecordingWindows() {
  // Windows without a main window to own them are this object's.
  if (recording_ && !recording_->parent()) delete recording_.data();
  if (segment_ && !segment_->parent()) delete segment_.data();
}

void CRecordingWindows::ShowRecordingWindow() {
  // Created on first use and kept; later calls reuse the same window and restart it.
  if (!recording_) recording_ = new CRecordingWindow(app_, services_.tick, Parent());
  recording_->Start();
}

void CRecordingWindows::CloseRecordingWindow() {
  // Does nothing if the window was never created.
  if (recording_) recording_->End();
}

void CRecordingWindows::OpenRecordSegmentWindow(int channels) {
  if (!segment_) segment_ = new CRecordSegmentWindow(app_, services_.tick, Parent());
  segment_->Open(channels);
}

void CRecordingWindows::StartRecordSegmentTimer() {
  // Without an open segment window there is no timer to start.
  if (segment_) segment_->StartTimer();
}

void CRecordingWindows::CloseRecordSegmentWindow() {
  if (segment_) segment_->Close();
}

}  // namespace dialogs
