/*
 * Keeps the tables of wave input and output devices, owns one player and up to kPobixMaxRecorders
 * recorders, and passes calls on to them. Each physical input is listed once and again as three
 * entries (stereo, left, right), so an input index splits into a physical index and a channel.
 * Devices are listed only if they accept 16-bit stereo at 44100 Hz; a refresh updates their
 * presence and appends new ones, never removing any, so indexes stay stable. Start gives each run
 * a new number and notes which recorders and stop events belong to it. Stop asks those recorders
 * to stop first, waits on their events, then stops the player.
 */
#include "Pobix.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "AudioPlayer.h"
#include "AudioRecorder.h"
#include "ReportErrorDll.h"
#include "WaveAudio.h"

namespace {

// A fixed line number passed to Report when the wait for the recorders' stop events runs out, in
// place of __LINE__ at that call.
enum FaultLine {
  kLineStopTimeout = 741,
};

// Stop waits at most this long for the stop events of a recording run, then reports the timeout
// and goes on.
constexpr uint32_t kStopWaitMs = 5000;
// SetupPhysicalInput hands recorder i stopEvents[i], so there must be at least one event per
// recorder.
static_assert(kPobixMaxRecorders <= kPobixStopEvents, "every recorder has a stop event of its own");
// Device names are cut to this length before their number and suffix are added.
constexpr size_t kNameCut = 42;

// Passes this file's name, the given line and an optional message to ReportErrorDll.
void Report(int line, const char* message = "") { ReportErrorDll(__FILE__, line, message); }

// The one format used for every trial open of an input and every output query, so only devices
// that take it are listed.
platform::WaveFormat DeviceFormat() {
  platform::WaveFormat format;
  format.channels = 2;
  format.samplesPerSecond = 44100;
  format.bitsPerSample = 16;
  return format;
}

// snprintf with "%s" copies the name cut to the size of entry.name, always ending in a terminator.
void SetName(PobixDevice& entry, const std::string& name) {
  std::snprintf(entry.name, sizeof entry.name, "%s", name.c_str());
}

}  // namespace

// No recorder is made here; recorders come from SetupPhysicalInput or ReopenInput, and
// recorderCount must be zero before either runs.
CPobix::CPobix() : waveSystem_(platform::GetWaveSystem()) {
  recorderCount = 0;
  InitInputDeviceList();
  InitOutputDeviceList();
}

CPobix::~CPobix() {
  // Every thread ends before anything it might touch goes; the recorders first,
  // since they read the player's start estimate.
  for (auto& recorder : recorders) {
    if (recorder) recorder->StopThread();
  }
  // The player's thread ends before its device is closed and the player is destroyed.
  if (player) player->StopThread();
  if (player) player->Close();
  player.reset();
  for (auto& recorder : recorders) recorder.reset();
}

// Opens the input with no callback, only to learn whether it opens, and closes it at once; the
// open's result code is returned.
uint32_t CPobix::TrialOpenInput(uint32_t deviceId) {
  std::unique_ptr<platform::CWaveIn> trial;
  const uint32_t result = waveSystem_->OpenInput(deviceId, DeviceFormat(), nullptr, trial);
  if (trial) trial->Close();
  return result;
}

// Appends one physical entry and then three input entries in the fixed order stereo, left, right.
// Both counts are only raised here and reset together, so the input count stays three times the
// physical count; input index / 3 gives the physical index and % 3 the channel (0 both, 1 left, 2
// right). For example, physical input 2 gets input entries 6, 7 and 8, and 7 is its left channel.
// The three entries' deviceId holds p, not the system id.
bool CPobix::AddPhysicalInputEntry(uint32_t deviceId, const std::string& name) {
  if (inputPhysicalDeviceCount >= kPobixMaxPhysicalInputs) return false;
  static const char* const kSuffixes[3] = {"%s (%d) - Stereo", "%s (%d) - Left Channel", "%s (%d) - Right Channel"};
  const int p = inputPhysicalDeviceCount;
  physicalInputDevices[p].deviceId = static_cast<int32_t>(deviceId);
  SetName(physicalInputDevices[p], name);
  const std::string cut = name.substr(0, kNameCut);
  for (const char* suffix : kSuffixes) {
    PobixDevice& entry = inputDevices[inputDeviceCount];
    entry.deviceId = p;
    entry.ordinal = inputDeviceCount;
    std::snprintf(entry.name, sizeof entry.name, suffix, cut.c_str(), p);
    ++inputDeviceCount;
  }
  inputPresent_[p] = true;
  ++inputPhysicalDeviceCount;
  return true;
}

// An output's table index is both its ordinal and the number in its name; its deviceId is the
// system id.
bool CPobix::AddOutputEntry(uint32_t deviceId, const std::string& name) {
  if (outputDeviceCount >= kPobixMaxOutputs) return false;
  const int k = outputDeviceCount;
  PobixDevice& entry = outputDevices[k];
  entry.deviceId = static_cast<int32_t>(deviceId);
  entry.ordinal = k;
  std::snprintf(entry.name, sizeof entry.name, "%s (%d)", name.substr(0, kNameCut).c_str(), k);
  outputPresent_[k] = true;
  ++outputDeviceCount;
  ++outputPhysicalDeviceCount;
  return true;
}

// A system input is skipped when its name cannot be read or a trial open fails, and it leaves no
// gap, so physical indexes differ from system ids once any is skipped. Always returns 0.
unsigned int CPobix::InitInputDeviceList() {
  inputDeviceCount = 0;
  inputPhysicalDeviceCount = 0;
  const uint32_t count = waveSystem_->InputCount();
  for (uint32_t d = 0; d < count && d < kPobixMaxVirtualInputs && inputPhysicalDeviceCount < kPobixMaxPhysicalInputs;
       ++d) {
    std::string name;
    if (waveSystem_->GetInputName(d, name) != platform::kWaveOk || TrialOpenInput(d) != platform::kWaveOk) continue;
    AddPhysicalInputEntry(d, name);
  }
  return 0;
}

// Outputs are only queried for the format, never opened; as for inputs, a skipped device leaves no
// gap.
unsigned int CPobix::InitOutputDeviceList() {
  outputDeviceCount = 0;
  outputPhysicalDeviceCount = 0;
  const uint32_t count = waveSystem_->OutputCount();
  for (uint32_t d = 0; d < count && outputDeviceCount < kPobixMaxOutputs; ++d) {
    std::string name;
    if (waveSystem_->GetOutputName(d, name) != platform::kWaveOk) continue;
    if (waveSystem_->QueryOutputFormat(d, DeviceFormat()) != platform::kWaveOk) continue;
    AddOutputEntry(d, name);
  }
  return 0;
}

// Entries are matched to system devices by device id; k (or p) reaching the count means the device
// is not listed yet. Listed devices only have their presence flag updated, and present unlisted
// ones are appended. Returns how many entries were added.
int CPobix::RefreshDeviceLists() {
  waveSystem_->Refresh();
  int added = 0;
  const uint32_t outputs = waveSystem_->OutputCount();
  for (uint32_t d = 0; d < outputs; ++d) {
    int k = 0;
    while (k < outputDeviceCount && outputDevices[k].deviceId != static_cast<int32_t>(d)) ++k;
    // The output we hold and that still works is there, whatever a query of it says.
    const bool held = player && k < outputDeviceCount && player->DeviceId() == static_cast<int32_t>(d) &&
                      !player->DeviceFailed();
    // A device with no entry yet is counted present only when its format query succeeds.
    const bool present = held || waveSystem_->QueryOutputFormat(d, DeviceFormat()) == platform::kWaveOk;
    std::string name;
    if (k < outputDeviceCount) {
      outputPresent_[k] = present;
    } else if (present && waveSystem_->GetOutputName(d, name) == platform::kWaveOk && AddOutputEntry(d, name)) {
      ++added;
    }
  }
  const uint32_t inputs = waveSystem_->InputCount();
  for (uint32_t d = 0; d < inputs && d < kPobixMaxVirtualInputs; ++d) {
    int p = 0;
    while (p < inputPhysicalDeviceCount && physicalInputDevices[p].deviceId != static_cast<int32_t>(d)) ++p;
    std::string name;
    if (p < inputPhysicalDeviceCount) {
      // A listed input that is held (by us, even through a handle that died) is there.
      const uint32_t result = IsInputOpen(p) ? platform::kWaveOk : TrialOpenInput(d);
      // A trial that finds the device already allocated still counts it as present.
      inputPresent_[p] = result == platform::kWaveOk || result == platform::kWaveAllocated;
    } else if (TrialOpenInput(d) == platform::kWaveOk && waveSystem_->GetInputName(d, name) == platform::kWaveOk &&
               AddPhysicalInputEntry(d, name)) {
      ++added;
    }
  }
  return added;
}

// False for any index outside the list.
bool CPobix::IsOutputPresent(int index) const { return index >= 0 && index < outputDeviceCount && outputPresent_[index]; }

bool CPobix::IsPhysicalInputPresent(int index) const {
  return index >= 0 && index < inputPhysicalDeviceCount && inputPresent_[index];
}

// True only while a player exists and its device has not failed.
bool CPobix::IsOutputOpen() { return player && !player->DeviceFailed(); }

// The recorder is found by the physical entry's system device id, not by table position.
bool CPobix::IsInputOpen(int physicalIndex) {
  CAudioRecorder* recorder = FindRecorder(physicalIndex);
  return recorder && !recorder->DeviceFailed();
}

// Returns 0 for an index outside the list; an input that already has a recorder reopens that
// recorder's device.
unsigned int CPobix::ReopenInput(int physicalIndex) {
  if (physicalIndex < 0 || physicalIndex >= inputPhysicalDeviceCount) return 0;
  if (CAudioRecorder* recorder = FindRecorder(physicalIndex)) return recorder->Reopen();
  // Recorders serve the physical inputs in table order; one listed since start-up
  // gets its recorder here, as do any listed before it that have none.
  while (recorderCount <= physicalIndex) {
    const int16_t before = recorderCount;
    SetupPhysicalInput(static_cast<uint32_t>(recorderCount), 44100, 16);
    // SetupPhysicalInput returns 0 whether or not it succeeds, so success is seen only as a larger
    // recorderCount; a failure ends the loop instead of repeating it.
    if (recorderCount == before) return 0;
  }
  // 1 only when the recorder now has a working device.
  return IsInputOpen(physicalIndex) ? 1 : 0;
}

void CPobix::UpdateDeviceLostCallback(PobixDeviceLostCallback lost) {
  // Kept so that a player or recorder made later gets the same callback.
  deviceLost_.store(lost);
  if (player) player->SetDeviceLostCallback(lost);
  for (int i = 0; i < recorderCount; ++i) {
    if (recorders[i]) recorders[i]->SetDeviceLostCallback(lost);
  }
}

// The player is made once and reused; a later call only opens it again with the chosen device. A
// player whose thread did not start is dropped and reported.
unsigned int CPobix::OutputInit(uint32_t outputIndex, PobixOutputCallback fill) {
  if (!player) {
    player = std::make_unique<CAudioPlayer>(waveSystem_);
    if (!player->IsUsable()) {
      player.reset();
      Report(__LINE__);
      return 0;
    }
    player->SetDeviceLostCallback(deviceLost_.load());
    // Inputs set up while there was no output line their takes up against this one.
    for (int i = 0; i < recorderCount; ++i) {
      if (recorders[i]) recorders[i]->SetPlayer(player.get());
    }
  }
  // An index beyond the list (a device that has gone since the settings were
  // saved) falls back to the first output; with none, the open fails and says so.
  int32_t deviceId = -1;
  if (outputDeviceCount > 0) {
    // For example, with three outputs listed, index 5 opens the device of entry 0.
    deviceId = outputDevices[outputIndex < static_cast<uint32_t>(outputDeviceCount) ? outputIndex : 0].deviceId;
  }
  // A device that cannot be opened is a failed init (the player has said so), not a silent output.
  return player->Open(deviceId, 16, 44100, fill);
}

// Without a player this is reported; the count is capped at 0x7FFF to fit int16_t. Returns 0 in
// every case.
unsigned int CPobix::SetOutputBufferInfo(uint32_t count, uint32_t bytes) {
  if (!player) {
    Report(__LINE__);
    return 0;
  }
  player->SetBufferInfo(static_cast<int16_t>(count > 0x7FFF ? 0x7FFF : count), bytes);
  return 0;
}

void CPobix::UpdateOutputStereoCallback(PobixOutputCallback fill) {
  if (player) player->SetFillCallback(fill);
}

void CPobix::UpdateEndOfAudioCallback(PobixNotifyCallback endOfAudio) {
  if (player) player->SetEndOfAudioCallback(endOfAudio);
}

void CPobix::UpdatePlayerDropoutMessageCallback(PobixDropoutCallback dropout) {
  if (player) player->SetDropoutCallback(dropout);
}

// The new recorder takes table index recorderCount, and the stop event of the same index. Open's
// result is not checked here; the recorder reports a failed open itself, and DeviceFailed shows it
// later. Returns 0 whether or not a recorder was added.
unsigned int CPobix::SetupPhysicalInput(uint32_t physicalIndex, uint32_t samplesPerSecond, int16_t bitsPerSample) {
  if (recorderCount >= kPobixMaxRecorders || physicalIndex >= static_cast<uint32_t>(inputPhysicalDeviceCount)) {
    Report(__LINE__);
    return 0;
  }
  auto recorder = std::make_unique<CAudioRecorder>(waveSystem_);
  if (!recorder->IsUsable()) {
    Report(__LINE__);
    return 0;
  }
  recorder->Open(physicalInputDevices[physicalIndex].deviceId, static_cast<int32_t>(samplesPerSecond), bitsPerSample);
  recorder->SetPlayer(player.get());
  recorder->SetDeviceLostCallback(deviceLost_.load());
  // Each recorder keeps an event of its own, so that a stop still under way on one
  // can never signal another's.
  recorder->SetStopEvent(&stopEvents[recorderCount]);
  recorders[recorderCount] = std::move(recorder);
  ++recorderCount;
  return 0;
}

// Null for an index outside the physical list or when no recorder has that system device id.
CAudioRecorder* CPobix::FindRecorder(int32_t physicalIndex) {
  if (physicalIndex < 0 || physicalIndex >= inputPhysicalDeviceCount) return nullptr;
  const int32_t deviceId = physicalInputDevices[physicalIndex].deviceId;
  for (int i = 0; i < recorderCount; ++i) {
    if (recorders[i] && recorders[i]->DeviceId() == deviceId) return recorders[i].get();
  }
  return nullptr;
}

// Takes a recorder table index, not a physical or input index.
bool CPobix::HasInputs(int index) const {
  return index >= 0 && index < recorderCount && recorders[index] && recorders[index]->InputCount() > 0;
}

// Returns 2 for an input index outside the list or when no recorder serves that physical input, 1
// when the recorder already has four inputs, and 0 on success (and, after a report, on a null
// init). stopEventCount goes up once for each recorder that gains its first input, capped at
// kPobixStopEvents.
unsigned int CPobix::AddInput(const PobixInit* init) {
  if (!init) {
    Report(__LINE__);
    return 0;
  }
  if (init->inputIndex < 0 || init->inputIndex >= inputDeviceCount) return 2;
  const int32_t physicalIndex = init->inputIndex / 3;
  const int32_t deviceId = physicalInputDevices[physicalIndex].deviceId;
  int index = -1;
  for (int i = 0; i < recorderCount && index < 0; ++i) {
    // An empty recorder slot ahead of the match is reported and ends the call.
    if (!recorders[i]) {
      Report(__LINE__);
      return 0;
    }
    if (recorders[i]->DeviceId() == deviceId) index = i;
  }
  if (index < 0) return 2;
  CAudioRecorder& recorder = *recorders[index];
  const bool first = recorder.InputCount() == 0;
  if (!recorder.AddInput(physicalIndex, init->inputIndex % 3,
                         init->stereo ? CAudioRecorder::kModeStereo : CAudioRecorder::kModeMono, init->recordSlot,
                         init->callback)) {
    return 1;
  }
  if (first && stopEventCount < kPobixStopEvents) ++stopEventCount;
  return 0;
}

// Takes an input index; for example, input 7 is served by the recorder of physical input 2.
unsigned int CPobix::SetInputBufferInfo(int16_t inputIndex, uint32_t count, uint32_t bytes) {
  CAudioRecorder* recorder = inputIndex >= 0 ? FindRecorder(inputIndex / 3) : nullptr;
  if (!recorder) {
    Report(__LINE__);
    return 0;
  }
  recorder->SetBufferInfo(static_cast<int16_t>(count > 0x7FFF ? 0x7FFF : count), bytes);
  return 0;
}

unsigned int CPobix::SetInputBufferInfoAllDevices(uint32_t count, uint32_t bytes) {
  for (int i = 0; i < recorderCount; ++i) {
    if (!recorders[i]) {
      Report(__LINE__);
      // The loop stops at the first empty slot, leaving the recorders after it unchanged.
      break;
    }
    recorders[i]->SetBufferInfo(static_cast<int16_t>(count > 0x7FFF ? 0x7FFF : count), bytes);
  }
  return 0;
}

unsigned int CPobix::RemoveAllInputs() {
  for (int i = 0; i < recorderCount; ++i) {
    if (recorders[i]) recorders[i]->RemoveAllInputs();
  }
  // With no recorder holding inputs, no stop events are counted.
  stopEventCount = 0;
  return 0;
}

// Indexes outside the recorder table, or empty slots, are ignored.
void CPobix::SetActiveInput(int16_t recorderIndex, int32_t active) {
  if (recorderIndex >= 0 && recorderIndex < recorderCount && recorders[recorderIndex]) {
    recorders[recorderIndex]->SetActive(active);
  }
}

void CPobix::SetAllInputsFalseActive() {
  for (int i = 0; i < recorderCount; ++i) {
    if (recorders[i]) recorders[i]->SetActive(0);
  }
  stopEventCount = 0;
}

void CPobix::UpdateRecorderEndOfAudioCallback(PobixNotifyCallback endOfAudio) {
  for (int i = 0; i < recorderCount; ++i) {
    if (recorders[i]) recorders[i]->SetEndOfAudioCallback(endOfAudio);
  }
}

void CPobix::UpdateRecorderDropoutMessageCallback(PobixDropoutCallback dropout) {
  for (int i = 0; i < recorderCount; ++i) {
    if (recorders[i]) recorders[i]->SetDropoutCallback(dropout);
  }
}

// Applied to every recorder and the player that exist now, and kept in internalLogging.
void CPobix::SetInternalLogging(int32_t logging) {
  for (int i = 0; i < recorderCount; ++i) {
    if (recorders[i]) recorders[i]->SetInternalLogging(logging);
  }
  if (player) player->SetInternalLogging(logging);
  internalLogging = logging;
}

// Refused from a device thread: this is reported and returns 1 without starting anything. Under
// the lock, each Start takes a number one past the last, which is what the recorders' and player's
// stop requests are matched against. Recorders without inputs are skipped; each one started gets
// bit i in runRecorders_ and its stop event in runStopEvents_, so Stop waits only on this run's
// recorders. A play request with no player is reported, but the recorders still start. Always
// returns 1.
unsigned int CPobix::Start(uint32_t type) {
  uint32_t callbackRun = 0;
  if (OnDeviceThread(callbackRun)) {
    // Its first buffers would be filled, and its recorders begun, under a callback
    // of the run it replaces.
    Report(__LINE__);
    return 1;
  }
  platform::CLock guard(lock);
  lastStartType = type;
  const uint32_t run = run_.load() + 1;
  run_ = run;
  runRecorders_ = 0;
  runStopEventCount_ = 0;
  if (type == kPobixPlay || type == kPobixPlayAndRecord) {
    if (player) {
      player->Start(run);
    } else {
      Report(__LINE__);
    }
  }
  if (type == kPobixRecord || type == kPobixPlayAndRecord || type == kPobixMonitor) {
    for (int i = 0; i < recorderCount; ++i) {
      if (!HasInputs(i)) continue;
      if (type == kPobixMonitor) {
        recorders[i]->StartMonitoring(run);
      } else {
        recorders[i]->Start(run, type == kPobixPlayAndRecord);
      }
      runRecorders_ |= 1u << i;
      runStopEvents_[runStopEventCount_++] = &stopEvents[i];
    }
  }
  return 1;
}

// On a device thread, run is set to the run that thread began last, so a stop made from its
// callback aims at that run.
bool CPobix::OnDeviceThread(uint32_t& run) const {
  if (player && player->IsCurrentThread()) {
    run = player->Run();
    return true;
  }
  for (int i = 0; i < recorderCount; ++i) {
    if (recorders[i] && recorders[i]->IsCurrentThread()) {
      run = recorders[i]->Run();
      return true;
    }
  }
  return false;
}

// From a device thread, a stop of that thread's run is asked of the player and every recorder; any
// other run ignores it. Otherwise, under the lock, monitoring recorders are asked to stop without
// a wait. For a recording run, the recorders' stop events are all waited on, and the player is
// asked to stop only afterwards. Always returns 1.
unsigned int CPobix::Stop() {
  uint32_t callbackRun = 0;
  if (OnDeviceThread(callbackRun)) {
    // A device thread cannot wait for itself, nor take the lock: the program's
    // thread may hold it inside Start or Stop while it waits for this very thread.
    if (player) player->RequestStop(callbackRun);
    for (int i = 0; i < recorderCount; ++i) {
      if (recorders[i]) recorders[i]->RequestStop(callbackRun);
    }
    return 1;
  }
  platform::CLock guard(lock);
  const uint32_t run = run_.load();
  // True for recorder i only when Start set its bit for this run and its slot is not empty.
  const auto inRun = [this](int i) { return (runRecorders_ >> i & 1u) != 0 && recorders[i]; };
  if (lastStartType == kPobixMonitor) {
    for (int i = 0; i < recorderCount; ++i) {
      if (inRun(i)) recorders[i]->RequestStopMonitoring(run);
    }
  }
  // The recorders stop first: a take's last buffer is placed against playback
  // that still runs.
  if (lastStartType == kPobixRecord || lastStartType == kPobixPlayAndRecord) {
    for (int i = 0; i < recorderCount; ++i) {
      if (inRun(i)) recorders[i]->RequestStop(run);
    }
    if (runStopEventCount_ > 0) {
      const std::span<platform::CEvent* const> waited(runStopEvents_, static_cast<size_t>(runStopEventCount_));
      // true waits for every event; a timeout is reported and the player is still stopped.
      if (waveSystem_->WaitForEvents(waited, true, kStopWaitMs) == platform::kWaitTimeout) Report(kLineStopTimeout);
    }
  }
  if (lastStartType == kPobixPlay || lastStartType == kPobixPlayAndRecord) {
    if (player) {
      player->RequestStop(run);
    } else {
      Report(__LINE__);
    }
  }
  return 1;
}

// 0 when there is no player.
uint32_t CPobix::GetMillisecondsPlayed() { return player ? player->GetMillisecondsPlayed() : 0; }

void CPobix::GetCurrentOutputBufferNumberAndPosition(int16_t* number, uint32_t* position) {
  if (!player) {
    Report(__LINE__);
    return;
  }
  player->GetBufferNumberAndPosition(number, position);
}

void CPobix::GetCurrentOutputBuffer(unsigned char** dst, uint32_t bytes) {
  if (player) {
    player->GetCurrentBuffer(dst, bytes);
  } else if (dst && *dst) {
    std::memset(*dst, 0, bytes);
  }
}

void CPobix::GetCurrentInputBuffer(int16_t recorderIndex, unsigned char** dst, uint32_t bytes) {
  // Only a recorder holding inputs is asked; otherwise dst is left as it was.
  if (HasInputs(recorderIndex)) recorders[recorderIndex]->GetCurrentBuffer(dst, bytes);
}

// Returns the bytes taken by the input with this record slot, from the first recorder that has
// that slot, or 0 when no recorder has it.
uint32_t CPobix::GetOutputBytesWritten(uint32_t recordSlot) {
  for (int i = 0; i < recorderCount; ++i) {
    if (recorders[i] && recorders[i]->HasSlot(static_cast<int32_t>(recordSlot))) {
      return recorders[i]->GetBytesTaken(static_cast<int32_t>(recordSlot));
    }
  }
  return 0;
}

void CPobix::GetOutputBufferAndTime(unsigned char** buffer, uint32_t* bufferBytes, uint32_t* bufferMilliseconds,
                                    uint32_t* elapsedMilliseconds, int16_t* bufferCount) {
  if (!player) {
    Report(__LINE__);
    return;
  }
  player->GetBufferAndTime(buffer, bufferBytes, bufferMilliseconds, elapsedMilliseconds, bufferCount);
}

void CPobix::GetInputBufferAndTime(int16_t recorderIndex, unsigned char** buffer, uint32_t* bufferBytes,
                                   uint32_t* bufferMilliseconds, uint32_t* elapsedMilliseconds,
                                   int16_t* bufferCount) {
  // An index outside the recorder table or an empty slot is reported, and the outputs are left
  // unset.
  if (recorderIndex < 0 || recorderIndex >= recorderCount || !recorders[recorderIndex]) {
    Report(__LINE__);
    return;
  }
  recorders[recorderIndex]->GetBufferAndTime(buffer, bufferBytes, bufferMilliseconds, elapsedMilliseconds,
                                             bufferCount);
}
