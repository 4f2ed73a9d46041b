/*
 * Models the two recording windows. Each measures time from a start tick and turns it into frames
 * at 44100 Hz for the time texts. CRecordingDialog lets only one Stop or Cancel reach the
 * application. CRecordSegmentDialog runs open, Start, StartTimer, then Stop or Cancel; the timer
 * start is what proves the take began.
 */
#include "RecordingForms.h"

#include "Generic.h"

namespace forms {

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kMinutesAndSeconds = 1;

std::string TimeText(uint32_t frames) {
  char text[64] = {};
  FormatSamplesAsTime(frames, kRate, text);
  return text;
}

std::string TempoTimeText(uint32_t frames, float tempoBpm, int beatsPerBarChoice) {
  char text[64] = {};
  FormatSamplesAsTempoTime(frames, kRate, tempoBpm, beatsPerBarChoice, text);
  return text;
}

}  // namespace

uint32_t ElapsedFrames(uint32_t startTickMs, uint32_t nowTickMs) {
  // The unsigned subtraction wraps, so a tick count that rolled over still gives the forward
  // distance; 1000 ms gives 44100 frames. The product is taken in 64 bits, since it can exceed 32,
  // and is then capped.
  const uint64_t frames = static_cast<uint64_t>(nowTickMs - startTickMs) * kRate / 1000;
  return frames > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(frames);
}

void CRecordingDialog::CreateAndStart(uint32_t tickMs) {
  stopped_ = false;
  startTick_ = tickMs;
  active_ = true;
  stopRequested_ = false;
  cancelRequested_ = false;
}

// Clearing active_ before the callback means a second Stop or Cancel, even one made from inside
// end_, returns false.
bool CRecordingDialog::End(bool keep) {
  if (!active_) return false;
  active_ = false;
  stopRequested_ = keep;
  cancelRequested_ = !keep;
  Reset();
  if (end_) end_(keep);
  return true;
}

// The recording already ended, so end_ is not called.
void CRecordingDialog::Closed() {
  active_ = false;
  Reset();
}

CRecordingDialog::Elapsed CRecordingDialog::OnTimer(uint32_t tickMs, float tempoBpm, int beatsPerBarChoice) const {
  const uint32_t frames = ElapsedFrames(startTick_, tickMs);
  return {TimeText(frames), TempoTimeText(frames, tempoBpm, beatsPerBarChoice)};
}

void CRecordSegmentDialog::OnInitDialog(std::vector<std::string> inputs, int16_t channels, int timeDisplay) {
  inputs_ = std::move(inputs);
  // A kept index that no longer fits the new inputs falls back to the first.
  if (inputIndex_ < 0 || inputIndex_ >= static_cast<int>(inputs_.size())) inputIndex_ = 0;
  SelectChannels(channels);
  timeDisplay_ = timeDisplay;
  initialTime_ = timeDisplay == kMinutesAndSeconds ? "00:00.000" : "0:0:0.00";
  started_ = false;
  timing_ = false;
  open_ = true;
}

void CRecordSegmentDialog::SelectInput(int index) {
  // An emptied combo (-1) or a stale index keeps the input chosen.
  if (index >= 0 && index < static_cast<int>(inputs_.size())) inputIndex_ = index;
}

void CRecordSegmentDialog::OnStart() {
  if (!StartEnabled()) return;
  started_ = true;
  if (actions_.start) actions_.start(inputIndex_, channels_);
  // The start callback is expected to call StartTimer; if it did not, and the window is still
  // open, the choices are enabled again for another try.
  if (!timing_ && open_) started_ = false;
}

void CRecordSegmentDialog::StartTimer(uint32_t tickMs) {
  if (!open_) return;
  startTick_ = tickMs;
  timing_ = true;
}

std::string CRecordSegmentDialog::OnTimer(uint32_t tickMs, float tempoBpm, int beatsPerBarChoice) const {
  const uint32_t frames = ElapsedFrames(startTick_, tickMs);
  return timeDisplay_ == kMinutesAndSeconds ? TimeText(frames) : TempoTimeText(frames, tempoBpm, beatsPerBarChoice);
}

bool CRecordSegmentDialog::OnStopRecording() {
  // Only a take whose timer runs can be stopped; clearing timing_ first makes a second Stop return
  // false.
  if (!timing_) return false;
  timing_ = false;
  if (actions_.finish) actions_.finish();
  return true;
}

bool CRecordSegmentDialog::OnCancel() {
  if (!open_) return false;
  timing_ = false;
  if (actions_.cancel) actions_.cancel();
  return true;
}

// A running take is kept by Esc, and before then Esc cancels.
bool CRecordSegmentDialog::OnEscape() { return timing_ ? OnStopRecording() : OnCancel(); }

void CRecordSegmentDialog::Close() {
  open_ = false;
  timing_ = false;
  started_ = false;
}

}  // namespace forms
