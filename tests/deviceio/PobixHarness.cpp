/*
 * Implements the shared harness: plain callbacks that the device object calls on its own threads
 * record what they receive in one global log under one mutex, then run optional per-test hooks
 * after releasing it. The fill callback answers from a scripted plan with a fixed byte stream, so
 * tests can compare what was played against StreamByte offsets. SetUp installs a fresh
 * manual-clock virtual wave system and resets log, plan, stream offset and hooks. TearDown
 * destroys the device object before clearing the hooks and clock pointer, and tests read the log
 * only through copies taken under the same mutex.
 */
#include "PobixHarness.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tessiro::test {
namespace {

// Guards every global below, since callbacks run on device threads while the test thread reads the
// log, replaces the plan or swaps the system.
std::mutex g_lock;
CallbackLog g_log;
std::vector<FillStep> g_plan;
size_t g_planIndex = 0;
// Running count of bytes handed out by all fills since SetUp; Plan does not reset it, so the
// stream continues across runs and a third run plays on from where the second stopped.
uint64_t g_streamOffset = 0;
// Raw pointer so callbacks can read and advance the current clock; TearDown clears it only after
// the device object and its threads are gone.
CVirtualWaveSystem* g_system = nullptr;

// Answers 0 when no system is installed, so a callback arriving then logs clock 0 instead of
// dereferencing null.
uint64_t Now() { return g_system ? g_system->NowMs() : 0; }

}  // namespace

// A function-local static, so the hooks exist from first use; SetUp and TearDown assign a default
// Hooks to drop whatever a test set.
Hooks& TestHooks() {
  static Hooks hooks;
  return hooks;
}

void EndCallback() {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    g_log.ends.push_back(Now());
    g_log.sequence.push_back("end");
  }
  // The hook runs after the lock is released, so it may call into the device object, as a Stop
  // from the player thread does, or read the log without deadlocking on g_lock.
  if (TestHooks().onEnd) TestHooks().onEnd();
}

void RecorderEndCallback() {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    g_log.recorderEnds.push_back(Now());
    g_log.sequence.push_back("recorder end");
  }
  if (TestHooks().onRecorderEnd) TestHooks().onRecorderEnd();
}

void DropoutCallback(const char* where, const char* what) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_log.dropouts.emplace_back(where, what);
  // Any source other than "recording" is logged as a player "dropout".
  g_log.sequence.push_back(std::string(where) == "recording" ? "recorder dropout" : "dropout");
}

void LostCallback(const char* where, int32_t deviceId) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_log.sequence.push_back(std::string("lost ") + where + " " + std::to_string(deviceId));
}

// Offset 0 gives 7 and offset 1 gives 38; offset*31 alone repeats every 256 bytes, and the
// offset>>9 term adds one every 512 bytes, so stretches 512 bytes apart differ.
uint8_t StreamByte(uint64_t offset) { return static_cast<uint8_t>(offset * 31 + (offset >> 9) + 7); }

// Each call consumes one plan step; once the plan is used up, every further step is a default
// FillStep: a full buffer, no end and no delay.
void FillCallback(uint32_t zero, unsigned char* buffer, uint32_t bytes, uint32_t* filled, int32_t* end) {
  EXPECT_EQ(zero, 0u);
  FillStep step;
  size_t number;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_planIndex < g_plan.size()) step = g_plan[g_planIndex++];
    // A step of 1000 into a 17640-byte buffer gives 1000 bytes, while a step of 30000 is capped at
    // 17640.
    const uint32_t n = step.bytes == kFull ? bytes : std::min(step.bytes, bytes);
    for (uint32_t i = 0; i < n; ++i) buffer[i] = StreamByte(g_streamOffset + i);
    g_log.filled.insert(g_log.filled.end(), buffer, buffer + n);
    g_streamOffset += n;
    // Logs the size asked for, not the size given, so buffer sizes can be checked even on a short
    // final fill.
    g_log.fillSizes.push_back(bytes);
    number = g_log.fillSizes.size();
    *filled = n;
    *end = step.end ? 1 : 0;
  }
  // Advances the device clock from inside the fill, on the player thread and outside the lock, so
  // the player sees this fill as late.
  if (step.slowMs) g_system->Advance(step.slowMs);
  // The number is the 1-based count of fills since SetUp, not since the last Plan.
  if (TestHooks().onFill) TestHooks().onFill(number);
}

// Appends each delivery to its slot's bytes and sizes and reports every byte as taken.
void InputCallback(uint32_t slot, unsigned char* data, uint32_t bytes, uint32_t* taken, int32_t* reserved) {
  EXPECT_NE(reserved, nullptr);
  size_t number;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto& into = g_log.delivered[slot];
    into.insert(into.end(), data, data + bytes);
    g_log.deliveries[slot].push_back(bytes);
    number = g_log.deliveries[slot].size();
  }
  *taken = bytes;
  if (TestHooks().onInput) TestHooks().onInput(slot, number);
}

// Left rises by one per frame from -15000 and wraps every 30000 frames; right falls by 7 per frame
// modulo 28001 from 14000, so frame 0 gives (-15000, 14000) and frame 1 gives (-14999, 13993).
Frame SignalFrame(uint64_t clockFrame) {
  return {static_cast<int16_t>(static_cast<int64_t>(clockFrame % 30000) - 15000),
          static_cast<int16_t>(14000 - static_cast<int64_t>((clockFrame * 7) % 28001))};
}

// Reads sample index as little-endian 16 bits: bytes 0x34 then 0x12 give 0x1234.
int16_t SampleAt(const std::vector<uint8_t>& bytes, size_t index) {
  return static_cast<int16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

void PobixTest::SetUp() {
  system = std::make_shared<CVirtualWaveSystem>(CVirtualWaveSystem::ClockMode::Manual);
  // Installed before any device object is built, so the object opens the virtual devices.
  platform::SetWaveSystem(system);
  std::lock_guard<std::mutex> guard(g_lock);
  g_system = system.get();
  g_log = CallbackLog{};
  g_plan.clear();
  g_planIndex = 0;
  g_streamOffset = 0;
  TestHooks() = Hooks{};
}

void PobixTest::TearDown() {
  pobix.reset();  // joins the device threads before anything they use goes
  TestHooks() = Hooks{};
  platform::SetWaveSystem(nullptr);
  std::lock_guard<std::mutex> guard(g_lock);
  g_system = nullptr;
}

// Replaces the system and the callbacks' pointer but keeps log and plan; devices added earlier
// belong to the old system, so call this before Devices and MakePobix.
void PobixTest::UseRealTime() {
  system = std::make_shared<CVirtualWaveSystem>(CVirtualWaveSystem::ClockMode::RealTime);
  platform::SetWaveSystem(system);
  std::lock_guard<std::mutex> guard(g_lock);
  g_system = system.get();
}

void PobixTest::UseClockStart(uint64_t startMs) {
  system = std::make_shared<CVirtualWaveSystem>(CVirtualWaveSystem::ClockMode::Manual, startMs);
  platform::SetWaveSystem(system);
  std::lock_guard<std::mutex> guard(g_lock);
  g_system = system.get();
}

void PobixTest::Devices(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
  for (const std::string& name : outputs) system->AddOutput(name);
  for (const std::string& name : inputs) system->AddInput(name);
}

void PobixTest::MakePobix(uint32_t outputBytes) {
  pobix = std::make_unique<CPobix>();
  EXPECT_EQ(pobix->OutputInit(0, FillCallback), 1u);
  pobix->SetOutputBufferInfo(2, outputBytes);
  pobix->UpdatePlayerDropoutMessageCallback(DropoutCallback);
  pobix->UpdateEndOfAudioCallback(EndCallback);
  // Each listed physical input gets its recorder set up at 44100 Hz, 16 bits.
  for (int i = 0; i < pobix->inputPhysicalDeviceCount; ++i) pobix->SetupPhysicalInput(static_cast<uint32_t>(i), 44100, 16);
  pobix->UpdateRecorderEndOfAudioCallback(RecorderEndCallback);
  pobix->UpdateRecorderDropoutMessageCallback(DropoutCallback);
}

unsigned int PobixTest::AddInput(int32_t inputIndex, bool stereo, int32_t slot, uint32_t inputBytes) {
  PobixInit init{};
  init.inputIndex = inputIndex;
  init.bitsPerSample = 16;
  init.samplesPerSecond = 44100;
  init.recordSlot = slot;
  init.stereo = stereo ? 1 : 0;
  init.callback = InputCallback;
  const unsigned int result = pobix->AddInput(&init);
  // Buffers are set to two of inputBytes only when the input was taken (answer 0); any other
  // answer is returned for the test to check.
  if (result == 0) pobix->SetInputBufferInfo(static_cast<int16_t>(inputIndex), 2, inputBytes);
  return result;
}

// Steps of at most stepMs let the device threads run between steps: 25 ms at the default 10 gives
// 10, 10, then 5.
void PobixTest::Advance(uint32_t ms, uint32_t stepMs) {
  while (ms > 0) {
    const uint32_t step = std::min(ms, stepMs);
    system->Advance(step);
    ms -= step;
  }
}

// Restarts the plan from its first step but keeps the stream offset and the log.
void PobixTest::Plan(std::vector<FillStep> steps) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_plan = std::move(steps);
  g_planIndex = 0;
}

CallbackLog PobixTest::Log() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_log;
}

std::vector<uint8_t> PobixTest::Delivered(uint32_t slot) {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_log.delivered[slot];
}

// Checks up to 5000 times about 1 ms apart on the real clock, then once more, whatever the virtual
// clock does.
bool PobixTest::Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 5000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

}  // namespace tessiro::test
