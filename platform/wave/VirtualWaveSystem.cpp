/*
 * Simulates wave output and input devices on a clock that either runs with real time or moves only
 * when Advance is called. All device state lives in one Core, shared by the system and by every
 * open CVirtualOut and CVirtualIn handle, and guarded by Core::lock. Each public call first brings
 * the devices up to the present with CatchUpLocked. RunOutputLocked and RunInputLocked then move
 * each device's frame cursor to the clock, consuming or filling the queued buffers and posting a
 * notice as each buffer completes. Setters inject faults such as open errors, stalls, failing
 * positions and device loss.
 */
#include "VirtualWaveSystem.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "WaveFileSignal.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// One 16-bit stereo frame; every byte count here is turned into frames through this size.
constexpr uint32_t kFrameBytes = 4;
// Returned by NextEventLocked when no device has a buffer boundary ahead, so Advance's min(target,
// kNever) falls back to its target.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
// How long Advance lets a device thread take over one notice before moving on.
constexpr uint32_t kIdleWaitMs = 5000;
// In real-time mode the ticker thread catches up this often, so notices are posted even when no
// caller touches the system.
constexpr auto kTickerPeriod = std::chrono::milliseconds(2);

// Rounds up, so a trailing partial frame still takes a whole frame of time: 10 bytes gives
// (10+3)/4 = 3 frames.
uint64_t FramesIn(uint32_t bytes) { return (bytes + kFrameBytes - 1) / kFrameBytes; }

// The first time at which the frame clock has reached frame.
uint64_t MsWhenFrameReached(uint64_t frame) {
  // Rounding up means the result is never before the exact instant; with a rate of 48000, frame 49
  // gives 49000/48000, rounded up to 2 ms.
  const uint64_t scaled = frame * 1000;
  return (scaled + CVirtualWaveSystem::kRate - 1) / CVirtualWaveSystem::kRate;
}

// Writes little-endian samples, left first, whatever the host byte order; the uint16_t casts keep
// the two's-complement bits of negative samples.
void PutFrame(uint8_t* p, int16_t left, int16_t right) {
  const uint16_t l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
  p[0] = static_cast<uint8_t>(l & 0xFF);
  p[1] = static_cast<uint8_t>(l >> 8);
  p[2] = static_cast<uint8_t>(r & 0xFF);
  p[3] = static_cast<uint8_t>(r >> 8);
}

// Only the one fixed format is accepted; no other WaveFormat fields are looked at.
bool IsDeviceFormat(const WaveFormat& format) {
  return format.channels == 2 && format.bitsPerSample == 16 && format.samplesPerSecond == CVirtualWaveSystem::kRate;
}

// Faults a device is given through the Set* calls; the open, query, position and run paths check
// them.
struct DeviceFaults {
  uint32_t openError = kWaveOk;
  bool rejectFormat = false;
  bool positionFails = false;
  // A stalled device neither plays nor captures, but its cursor still follows the clock, so the
  // stalled time is skipped rather than made up later.
  bool stalled = false;
  uint32_t delayAfterPositionMs = 0;  // once: time moves on this far after a position is read
};

// State of one output device. It outlives any handle, since handles reach it by index into
// Core::outputs.
struct OutputState {
  std::string name;
  DeviceFaults faults;
  bool open = false;
  CMessageQueue* notify = nullptr;
  bool paused = false;
  std::vector<WaveHeader*> queue;
  uint32_t headOffset = 0;  // bytes of the first queued buffer already played
  uint64_t cursor = 0;      // frame clock up to which the device has run
  uint32_t position = 0;
  // When set, each byte played is kept in played and runs for PlayedBytes and PlayedRuns.
  bool keepPlayed = true;
  // An instant device plays in no clock time: queued buffers complete as soon as they are written
  // or unpaused.
  bool instant = false;
  // Compared before and after a run to tell whether any buffer completed, which decides whether
  // the caller waits for the notices.
  uint64_t buffersDone = 0;
  // played is every kept byte back to back; each run records the clock frame at which a stretch
  // began and its offset in played. runOpen says the next bytes continue the last run; pause,
  // stall, empty queue, failure and reset clear it.
  std::vector<uint8_t> played;
  std::vector<CVirtualWaveSystem::PlayedRun> runs;
  bool runOpen = false;
  std::unique_ptr<CWaveFileSink> sink;  // where what it plays is also written, if anywhere
  bool failed = false;    // gone: it plays nothing and cannot be opened
  uint32_t failures = 0;  // how often it went; a handle opened before the last is dead

  // failed is not checked here: a failed output still consumes its buffers on time, it just
  // records and writes nothing.
  bool Moving() const { return open && !paused && !faults.stalled && !queue.empty(); }
};

struct InputState {
  std::string name;
  DeviceFaults faults;
  bool stopFails = false;
  bool failed = false;
  uint32_t failures = 0;
  bool open = false;
  CMessageQueue* notify = nullptr;
  bool started = false;
  std::vector<WaveHeader*> queue;
  uint32_t fill = 0;  // bytes already captured into the first queued buffer
  uint64_t cursor = 0;
  uint32_t position = 0;
  std::vector<int16_t> frames;  // a file's frames; empty for the known signal
  uint64_t sourceFrame = 0;     // frames captured since the last reset

  // Unlike an output, a failed input stops capturing entirely.
  bool Capturing() const { return open && started && !failed && !faults.stalled; }

  // The built-in signal depends on the clock frame, so gaps show as jumps. File frames are indexed
  // by sourceFrame, which also counts frames lost with no buffer queued: after 100 lost frames the
  // next captured frame is file frame 100. Once the file runs out, capture is silence.
  void Sample(uint64_t clockFrame, int16_t& left, int16_t& right) {
    if (frames.empty()) {
      CVirtualWaveSystem::SignalAt(clockFrame, left, right);
    } else if (sourceFrame < frames.size() / 2) {
      left = frames[2 * sourceFrame];
      right = frames[2 * sourceFrame + 1];
    } else {
      left = right = 0;
    }
    ++sourceFrame;
  }
};

}  // namespace

// Shared through shared_ptr by the system and every handle. Everything except the ticker fields is
// guarded by lock.
struct CVirtualWaveSystem::Core {
  Core(ClockMode clockMode, uint64_t startMs)
      : mode(clockMode), realStart(SteadyClock::now()), startMs(startMs), nowMs(startMs) {}

  const ClockMode mode;
  const SteadyClock::time_point realStart;
  const uint64_t startMs;
  mutable std::mutex lock;
  // The simulated time. In real-time mode it is startMs plus the time since realStart, and
  // CatchUpLocked never moves it backwards.
  uint64_t nowMs;
  // Caps WaitForEvents timeouts in manual mode only.
  uint32_t waitLimitMs = kInfinite;
  std::vector<OutputState> outputs;
  std::vector<InputState> inputs;

  // Kept apart from lock, so the ticker sleeps on its condition variable without holding the
  // devices' lock.
  std::mutex tickerLock;
  std::condition_variable tickerWake;
  bool tickerStop = false;
  std::thread ticker;

  uint64_t Frame() const { return FrameAt(nowMs); }

  // Manual clock: time moves on behind the caller's back, as when a thread is held
  // up between two reads; nobody's notices are waited for.
  void SlipLocked(uint32_t& ms) {
    // ms is cleared through the reference, so the slip happens once per setting. It jumps in one
    // step and, unlike Advance, waits for no notices.
    if (mode != ClockMode::Manual || ms == 0) return;
    nowMs += ms;
    ms = 0;
    for (OutputState& o : outputs) RunOutputLocked(o);
    for (InputState& i : inputs) RunInputLocked(i);
  }

  // On the real-time clock, runs the devices up to the present.
  void CatchUpLocked() {
    if (mode != ClockMode::RealTime) return;
    // The elapsed time is truncated to whole milliseconds.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - realStart);
    const uint64_t now = startMs + static_cast<uint64_t>(elapsed.count());
    if (now <= nowMs) return;
    nowMs = now;
    for (OutputState& o : outputs) RunOutputLocked(o);
    for (InputState& i : inputs) RunInputLocked(i);
  }

  // Consumes the head buffer up to the clock frame, one buffer at a time, posting a done notice
  // for each buffer that empties.
  void RunOutputLocked(OutputState& o) {
    const uint64_t target = Frame();
    // The cursor jumps to the clock; each pass plays the whole rest of the head buffer, which
    // completes it, until the queue is empty or the device pauses or stalls.
    if (o.instant) {
      o.cursor = std::max(o.cursor, target);
      while (o.Moving()) {
        const WaveHeader* head = o.queue.front();
        PlayLocked(o, head->bufferLength - std::min(o.headOffset, head->bufferLength));
      }
      if (o.queue.empty()) o.runOpen = false;
      return;
    }
    // Each step plays at most the rest of the head buffer. Example: 10 bytes left and 100 frames
    // due gives FramesIn(10) = 3 frames, min(12, 10) = 10 bytes played, and the buffer completes;
    // the next pass starts on the next buffer.
    while (o.cursor < target) {
      // Time passes with nothing played; the cursor keeps up, so that period is not played later,
      // and the next play starts a new run.
      if (!o.Moving()) {
        o.cursor = target;
        o.runOpen = false;
        break;
      }
      WaveHeader* head = o.queue.front();
      const uint32_t left = head->bufferLength - std::min(o.headOffset, head->bufferLength);
      const uint64_t frames = std::min(target - o.cursor, FramesIn(left));
      const uint64_t from = o.cursor;
      o.cursor += frames;
      PlayLocked(o, static_cast<uint32_t>(std::min<uint64_t>(frames * kFrameBytes, left)), from);
    }
    // Buffers with nothing to play are through at once.
    while (o.Moving() && o.queue.front()->bufferLength == 0) FinishOutputHeadLocked(o);
  }

  // Plays bytes of the first queued buffer, the first of them at frame from.
  void PlayLocked(OutputState& o, uint32_t bytes, uint64_t from) {
    WaveHeader* head = o.queue.front();
    if (o.failed) bytes = std::min(bytes, head->bufferLength - std::min(o.headOffset, head->bufferLength));
    if (o.keepPlayed && bytes > 0 && !o.failed) {
      // A new run records its start frame and where its bytes begin in played.
      if (!o.runOpen) o.runs.push_back({from, o.played.size(), 0});
      o.played.insert(o.played.end(), head->data + o.headOffset, head->data + o.headOffset + bytes);
      o.runs.back().bytes += bytes;
    }
    if (o.sink && bytes > 0 && !o.failed) o.sink->Append(head->data + o.headOffset, bytes);
    o.runOpen = true;
    o.position += bytes;
    o.headOffset += bytes;
    // The buffer completes as soon as its last byte is consumed.
    if (o.headOffset >= head->bufferLength) FinishOutputHeadLocked(o);
  }
  void PlayLocked(OutputState& o, uint32_t bytes) { PlayLocked(o, bytes, o.cursor); }

  void FinishOutputHeadLocked(OutputState& o) {
    WaveHeader* head = o.queue.front();
    o.queue.erase(o.queue.begin());
    o.headOffset = 0;
    ++o.buffersDone;
    // The header is completed before the notice is posted, so the receiver finds it done.
    CompleteWaveHeader(*head);
    if (o.notify) o.notify->Post(kWaveOutDone, reinterpret_cast<uintptr_t>(head));
  }

  // Fills the head buffer with whole frames up to the clock frame, handing each buffer back once
  // it has no room for another frame.
  void RunInputLocked(InputState& in) {
    const uint64_t target = Frame();
    while (in.cursor < target) {
      if (!in.Capturing()) {
        in.cursor = target;
        break;
      }
      if (in.queue.empty()) {
        // Captured with nowhere to go: lost, but the position still counts it.
        const uint64_t frames = target - in.cursor;
        // position wraps modulo 2^32, as a uint32_t.
        in.position += static_cast<uint32_t>(frames * kFrameBytes);
        in.sourceFrame += frames;
        in.cursor = target;
        break;
      }
      WaveHeader* head = in.queue.front();
      // Whole frames only. Example: a 10-byte buffer takes 2 frames, fill reaches 8, 10-8 = 2 < 4,
      // so it comes back with bytesRecorded 8.
      const uint64_t room = (head->bufferLength - in.fill) / kFrameBytes;
      const uint64_t frames = std::min(target - in.cursor, room);
      for (uint64_t f = 0; f < frames; ++f) {
        int16_t left, right;
        in.Sample(in.cursor + f, left, right);
        PutFrame(head->data + in.fill + f * kFrameBytes, left, right);
      }
      in.fill += static_cast<uint32_t>(frames * kFrameBytes);
      in.position += static_cast<uint32_t>(frames * kFrameBytes);
      in.cursor += frames;
      if (head->bufferLength - in.fill < kFrameBytes) FinishInputHeadLocked(in);
    }
  }

  void FinishInputHeadLocked(InputState& in) {
    WaveHeader* head = in.queue.front();
    in.queue.erase(in.queue.begin());
    head->bytesRecorded = in.fill;
    in.fill = 0;
    CompleteWaveHeader(*head);
    if (in.notify) in.notify->Post(kWaveInData, reinterpret_cast<uintptr_t>(head));
  }

  // Finds the earliest millisecond at which any output's head buffer plays out or any input's head
  // buffer fills, so Advance can stop exactly at each notice.
  uint64_t NextEventLocked() const {
    uint64_t next = kNever;
    for (const OutputState& o : outputs) {
      if (!o.Moving()) continue;
      const WaveHeader* head = o.queue.front();
      const uint64_t frame = o.cursor + FramesIn(head->bufferLength - std::min(o.headOffset, head->bufferLength));
      next = std::min(next, MsWhenFrameReached(frame));
    }
    for (const InputState& in : inputs) {
      if (!in.Capturing() || in.queue.empty()) continue;
      const uint64_t frame = in.cursor + (in.queue.front()->bufferLength - in.fill) / kFrameBytes;
      next = std::min(next, MsWhenFrameReached(frame));
    }
    return next;
  }
};

namespace {

using Core = CVirtualWaveSystem::Core;

// A queue consumed by the calling thread is skipped, since the caller cannot handle its notices
// while it waits on them.
void WaitForThreads(const std::vector<CMessageQueue*>& queues) {
  for (CMessageQueue* queue : queues) {
    if (!queue->IsConsumerThread()) queue->WaitIdle(kIdleWaitMs);
  }
}

// A handle to one output. All its state is in Core, reached by id; once closed_ is set, every call
// returns kWaveInvalidHandle.
class CVirtualOut final : public CWaveOut {
 public:
  CVirtualOut(std::shared_ptr<Core> core, uint32_t id)
      : core_(std::move(core)), id_(id), failuresAtOpen_(State().failures) {}
  // Detaches without a closed notice; queued buffers are dropped without being completed.
  ~CVirtualOut() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (!closed_) Detach(State());
  }

  // The wait for notices happens after the lock is released, so a notice handler that calls back
  // into this system is not blocked by it.
  uint32_t Write(WaveHeader& header) override {
    CMessageQueue* settle = nullptr;
    {
      std::lock_guard<std::mutex> guard(core_->lock);
      if (closed_) return kWaveInvalidHandle;
      core_->CatchUpLocked();
      OutputState& o = State();
      const uint32_t result = QueueWaveHeader(header);
      if (result != kWaveOk) return result;
      o.queue.push_back(&header);
      const uint64_t done = o.buffersDone;
      // Run at once, so an instant device or a zero-length buffer completes within Write.
      core_->RunOutputLocked(o);
      if (o.instant && o.buffersDone != done) settle = o.notify;
    }
    SettleInstant(settle);
    return kWaveOk;
  }

  uint32_t Pause() override { return SetPaused(true); }
  uint32_t Restart() override { return SetPaused(false); }

  // Hands back every queued buffer with a done notice, played or not; the paused state is left as
  // it was.
  uint32_t Reset() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (closed_) return kWaveInvalidHandle;
    core_->CatchUpLocked();
    OutputState& o = State();
    while (!o.queue.empty()) core_->FinishOutputHeadLocked(o);
    o.position = 0;
    o.runOpen = false;
    return kWaveOk;
  }

  // Catches up first, so the position is exact at the moment it is read.
  uint32_t GetPosition(uint32_t& bytesPlayed) override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (closed_) return kWaveInvalidHandle;
    core_->CatchUpLocked();
    const OutputState& o = State();
    if (o.faults.positionFails) return kWaveError;
    bytesPlayed = o.position;
    // The field is passed by reference and cleared, so the delay applies after one read only.
    core_->SlipLocked(State().faults.delayAfterPositionMs);
    return kWaveOk;
  }

  uint32_t Close() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (closed_) return kWaveInvalidHandle;
    OutputState& o = State();
    // Buffers must be handed back first, by Reset or by playing out.
    if (!o.queue.empty()) return kWaveStillPlaying;
    if (o.notify) o.notify->Post(kWaveOutClosed);
    Detach(o);
    return kWaveOk;
  }

  bool Failed() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    // True if the device is failed now, or has failed and come back since this handle opened.
    return !closed_ && (State().failed || State().failures != failuresAtOpen_);
  }

 private:
  OutputState& State() { return core_->outputs[id_]; }

  // Only an instant device runs here; a timed one resumes on the next catch-up or Advance.
  uint32_t SetPaused(bool paused) {
    CMessageQueue* settle = nullptr;
    {
      std::lock_guard<std::mutex> guard(core_->lock);
      if (closed_) return kWaveInvalidHandle;
      core_->CatchUpLocked();
      OutputState& o = State();
      o.paused = paused;
      // Pausing ends the current run, so resumed playback starts a new run at its own frame.
      if (paused) o.runOpen = false;
      const uint64_t done = o.buffersDone;
      if (o.instant) core_->RunOutputLocked(o);
      if (o.buffersDone != done) settle = o.notify;
    }
    SettleInstant(settle);
    return kWaveOk;
  }

  // What an instant output handed back is handled before its caller goes on.
  static void SettleInstant(CMessageQueue* queue) {
    if (queue && !queue->IsConsumerThread()) queue->WaitIdle(kIdleWaitMs);
  }

  // Queued buffers are dropped without completion or notices.
  void Detach(OutputState& o) {
    o.open = false;
    o.notify = nullptr;
    o.queue.clear();
    o.headOffset = 0;
    o.runOpen = false;
    closed_ = true;
  }

  std::shared_ptr<Core> core_;
  const uint32_t id_;
  const uint32_t failuresAtOpen_;
  bool closed_ = false;
};

class CVirtualIn final : public CWaveIn {
 public:
  CVirtualIn(std::shared_ptr<Core> core, uint32_t id)
      : core_(std::move(core)), id_(id), failuresAtOpen_(State().failures) {}
  ~CVirtualIn() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (!closed_) Detach(State());
  }

  uint32_t AddBuffer(WaveHeader& header) override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (closed_) return kWaveInvalidHandle;
    core_->CatchUpLocked();
    // A buffer under one frame cannot hold a single sample.
    if (header.bufferLength < kFrameBytes) return kWaveInvalidParameter;
    const uint32_t result = QueueWaveHeader(header);
    if (result != kWaveOk) return result;
    // Cleared so a buffer handed back by Stop or Reset reports only what this queueing captured.
    header.bytesRecorded = 0;
    State().queue.push_back(&header);
    return kWaveOk;
  }

  uint32_t Start() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (closed_) return kWaveInvalidHandle;
    // Catching up before setting started means capture begins at the present frame, not when the
    // device was opened.
    core_->CatchUpLocked();
    if (State().failed) return kWaveBadDeviceId;
    State().started = true;
    return kWaveOk;
  }

  uint32_t Stop() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (closed_) return kWaveInvalidHandle;
    core_->CatchUpLocked();
    InputState& in = State();
    if (in.stopFails) return kWaveError;
    in.started = false;
    // A partly filled buffer comes back with what it holds; empty ones stay queued.
    if (!in.queue.empty() && in.fill > 0) core_->FinishInputHeadLocked(in);
    return kWaveOk;
  }

  uint32_t Reset() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (closed_) return kWaveInvalidHandle;
    core_->CatchUpLocked();
    InputState& in = State();
    // sourceFrame is reset below, so file input starts from its beginning again.
    in.started = false;
    while (!in.queue.empty()) core_->FinishInputHeadLocked(in);
    in.position = 0;
    in.sourceFrame = 0;
    return kWaveOk;
  }

  uint32_t GetPosition(uint32_t& bytesCaptured) override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (closed_) return kWaveInvalidHandle;
    core_->CatchUpLocked();
    const InputState& in = State();
    if (in.faults.positionFails) return kWaveError;
    bytesCaptured = in.position;
    core_->SlipLocked(State().faults.delayAfterPositionMs);
    return kWaveOk;
  }

  uint32_t Close() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (closed_) return kWaveInvalidHandle;
    InputState& in = State();
    if (!in.queue.empty()) return kWaveStillPlaying;
    if (in.notify) in.notify->Post(kWaveInClosed);
    Detach(in);
    return kWaveOk;
  }

  bool Failed() override {
    std::lock_guard<std::mutex> guard(core_->lock);
    return !closed_ && (State().failed || State().failures != failuresAtOpen_);
  }

 private:
  InputState& State() { return core_->inputs[id_]; }

  void Detach(InputState& in) {
    in.open = false;
    in.started = false;
    in.notify = nullptr;
    in.queue.clear();
    in.fill = 0;
    closed_ = true;
  }

  std::shared_ptr<Core> core_;
  const uint32_t id_;
  const uint32_t failuresAtOpen_;
  bool closed_ = false;
};

}  // namespace

CVirtualWaveSystem::CVirtualWaveSystem(ClockMode mode, uint64_t startMs)
    : core_(std::make_shared<Core>(mode, startMs)) {
  if (mode != ClockMode::RealTime) return;
  // Only real time needs a ticker. The thread uses the raw Core pointer, and the destructor joins
  // it before this object gives up core_.
  core_->ticker = std::thread([core = core_.get()] {
    std::unique_lock<std::mutex> wait(core->tickerLock);
    // wait_for returns true only once tickerStop is set; each timeout catches the devices up.
    while (!core->tickerWake.wait_for(wait, kTickerPeriod, [core] { return core->tickerStop; })) {
      std::lock_guard<std::mutex> guard(core->lock);
      core->CatchUpLocked();
    }
  });
}

CVirtualWaveSystem::~CVirtualWaveSystem() {
  if (core_->ticker.joinable()) {
    {
      // tickerStop is set under tickerLock, so the ticker cannot check it and then miss the
      // notify.
      std::lock_guard<std::mutex> guard(core_->tickerLock);
      core_->tickerStop = true;
    }
    core_->tickerWake.notify_all();
    core_->ticker.join();
  }
}

uint32_t CVirtualWaveSystem::AddOutput(const std::string& name) {
  std::lock_guard<std::mutex> guard(core_->lock);
  OutputState o;
  // The new device's id is its index; ids are never reused.
  o.name = name.substr(0, kWaveNameChars);
  // Nobody reads what a free-running device played; keeping it would only grow.
  o.keepPlayed = core_->mode == ClockMode::Manual;
  core_->outputs.push_back(std::move(o));
  return static_cast<uint32_t>(core_->outputs.size() - 1);
}

uint32_t CVirtualWaveSystem::AddInput(const std::string& name) {
  std::lock_guard<std::mutex> guard(core_->lock);
  InputState in;
  in.name = name.substr(0, kWaveNameChars);
  core_->inputs.push_back(std::move(in));
  return static_cast<uint32_t>(core_->inputs.size() - 1);
}

namespace {
// Ids out of range are ignored.
template <typename Devices, typename Apply>
void WithDevice(Devices& devices, uint32_t id, Apply apply) {
  if (id < devices.size()) apply(devices[id]);
}

// The faults of one device; null for an id that does not exist.
DeviceFaults* FaultsOf(Core& core, CVirtualWaveSystem::Direction direction, uint32_t id) {
  if (direction == CVirtualWaveSystem::Direction::Output) {
    return id < core.outputs.size() ? &core.outputs[id].faults : nullptr;
  }
  return id < core.inputs.size() ? &core.inputs[id].faults : nullptr;
}
}  // namespace

void CVirtualWaveSystem::SetOpenError(Direction direction, uint32_t id, uint32_t result) {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (DeviceFaults* faults = FaultsOf(*core_, direction, id)) faults->openError = result;
}

void CVirtualWaveSystem::SetFormatRejected(Direction direction, uint32_t id, bool rejected) {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (DeviceFaults* faults = FaultsOf(*core_, direction, id)) faults->rejectFormat = rejected;
}

void CVirtualWaveSystem::SetPositionFails(Direction direction, uint32_t id, bool fails) {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (DeviceFaults* faults = FaultsOf(*core_, direction, id)) faults->positionFails = fails;
}

void CVirtualWaveSystem::SetDelayAfterPosition(Direction direction, uint32_t id, uint32_t ms) {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (DeviceFaults* faults = FaultsOf(*core_, direction, id)) faults->delayAfterPositionMs = ms;
}

void CVirtualWaveSystem::SetStalled(Direction direction, uint32_t id, bool stalled) {
  std::lock_guard<std::mutex> guard(core_->lock);
  // Catching up first runs the time before the change under the old setting; the same holds in the
  // other setters that catch up.
  core_->CatchUpLocked();
  if (DeviceFaults* faults = FaultsOf(*core_, direction, id)) faults->stalled = stalled;
  // A stall leaves a gap, so playing again starts a new run.
  if (direction == Direction::Output) WithDevice(core_->outputs, id, [](OutputState& o) { o.runOpen = false; });
}

void CVirtualWaveSystem::SetStopFails(uint32_t inputId, bool fails) {
  std::lock_guard<std::mutex> guard(core_->lock);
  WithDevice(core_->inputs, inputId, [&](InputState& in) { in.stopFails = fails; });
}

void CVirtualWaveSystem::SetInputFailed(uint32_t inputId, bool failed) {
  std::lock_guard<std::mutex> guard(core_->lock);
  core_->CatchUpLocked();
  WithDevice(core_->inputs, inputId, [&](InputState& in) {
    const bool wasCapturing = in.Capturing();
    in.failed = failed;
    // Each call with true counts a failure, even on a device already failed; the notice goes out
    // only if it was capturing.
    if (failed) ++in.failures;
    if (failed && wasCapturing && in.notify) in.notify->Post(kWaveInFailed);
  });
}

void CVirtualWaveSystem::SetOutputFailed(uint32_t outputId, bool failed) {
  std::lock_guard<std::mutex> guard(core_->lock);
  core_->CatchUpLocked();
  WithDevice(core_->outputs, outputId, [&](OutputState& o) {
    // Only a change from working to failed counts and posts, and only an open device is told.
    if (failed && !o.failed) {
      ++o.failures;
      if (o.open && o.notify) o.notify->Post(kWaveOutFailed);
    }
    // Clearing failed keeps the count, so handles opened before the failure still report Failed.
    o.failed = failed;
    o.runOpen = false;
  });
}

void CVirtualWaveSystem::SetInstant(uint32_t outputId, bool instant) {
  std::lock_guard<std::mutex> guard(core_->lock);
  core_->CatchUpLocked();
  WithDevice(core_->outputs, outputId, [&](OutputState& o) { o.instant = instant; });
}

void CVirtualWaveSystem::SetInputFrames(uint32_t inputId, std::vector<int16_t> stereo) {
  std::lock_guard<std::mutex> guard(core_->lock);
  // No catch-up and no reset of sourceFrame: the new frames are read from the current sourceFrame
  // on.
  WithDevice(core_->inputs, inputId, [&](InputState& in) { in.frames = std::move(stereo); });
}

void CVirtualWaveSystem::SetKeepPlayed(uint32_t outputId, bool keep) {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (outputId < core_->outputs.size()) core_->outputs[outputId].keepPlayed = keep;
}

bool CVirtualWaveSystem::SetOutputWaveFile(uint32_t outputId, const std::string& path) {
  // The file is opened before the lock is taken; with a bad id it is discarded. An earlier sink is
  // replaced.
  auto sink = std::make_unique<CWaveFileSink>();
  if (!sink->Open(path, kRate)) return false;
  std::lock_guard<std::mutex> guard(core_->lock);
  if (outputId >= core_->outputs.size()) return false;
  core_->outputs[outputId].sink = std::move(sink);
  return true;
}

bool CVirtualWaveSystem::SetInputWaveFile(uint32_t inputId, const std::string& path, std::string* error) {
  std::vector<int16_t> stereo;
  std::string reason;
  if (!ReadWaveFileFrames(path, kRate, stereo, reason)) {
    // error is written only on failure and only when given.
    if (error) *error = reason;
    return false;
  }
  SetInputFrames(inputId, std::move(stereo));
  return true;
}

// In manual mode, moves the clock by ms in steps that stop at every buffer boundary. After each
// step it waits for the outputs' notice queues, then runs the inputs and waits for theirs.
// Example: from 0 ms, Advance(100) with a buffer ending at 23 ms steps to 23, settles, then goes
// on to the next boundary or 100.
void CVirtualWaveSystem::Advance(uint32_t ms) {
  if (core_->mode != ClockMode::Manual) return;
  uint64_t target;
  {
    std::lock_guard<std::mutex> guard(core_->lock);
    target = core_->nowMs + ms;
  }
  std::vector<CMessageQueue*> queues;
  for (;;) {
    queues.clear();
    {
      std::lock_guard<std::mutex> guard(core_->lock);
      if (core_->nowMs >= target) break;
      // The +1 ensures progress when the next boundary is already at or before the current
      // millisecond.
      core_->nowMs = std::max(core_->nowMs + 1, std::min(target, core_->NextEventLocked()));
      for (OutputState& o : core_->outputs) {
        core_->RunOutputLocked(o);
        if (o.open && o.notify) queues.push_back(o.notify);
      }
    }
    // The player settles first, so that a recorder sees when playback began.
    WaitForThreads(queues);
    queues.clear();
    {
      std::lock_guard<std::mutex> guard(core_->lock);
      for (InputState& in : core_->inputs) {
        core_->RunInputLocked(in);
        if (in.open && in.notify) queues.push_back(in.notify);
      }
    }
    WaitForThreads(queues);
  }
}

uint64_t CVirtualWaveSystem::NowMs() const {
  std::lock_guard<std::mutex> guard(core_->lock);
  core_->CatchUpLocked();
  return core_->nowMs;
}

// Depends only on the frame, so the expected capture can be recomputed. Left climbs by 1 each
// frame and wraps every 30000 frames; right falls by 7 each frame and wraps every 28001. Frame 0
// gives (-15000, 14000) and frame 1 gives (-14999, 13993).
void CVirtualWaveSystem::SignalAt(uint64_t frame, int16_t& left, int16_t& right) {
  left = static_cast<int16_t>(static_cast<int64_t>(frame % 30000) - 15000);
  right = static_cast<int16_t>(14000 - static_cast<int64_t>((frame * 7) % 28001));
}

void CVirtualWaveSystem::SetWaitLimit(uint32_t ms) {
  std::lock_guard<std::mutex> guard(core_->lock);
  core_->waitLimitMs = ms;
}

// Returns a copy, taken under the lock.
std::vector<uint8_t> CVirtualWaveSystem::PlayedBytes(uint32_t outputId) const {
  std::lock_guard<std::mutex> guard(core_->lock);
  return outputId < core_->outputs.size() ? core_->outputs[outputId].played : std::vector<uint8_t>{};
}

std::vector<CVirtualWaveSystem::PlayedRun> CVirtualWaveSystem::PlayedRuns(uint32_t outputId) const {
  std::lock_guard<std::mutex> guard(core_->lock);
  return outputId < core_->outputs.size() ? core_->outputs[outputId].runs : std::vector<PlayedRun>{};
}

void CVirtualWaveSystem::ClearPlayed(uint32_t outputId) {
  std::lock_guard<std::mutex> guard(core_->lock);
  WithDevice(core_->outputs, outputId, [](OutputState& o) {
    o.played.clear();
    o.runs.clear();
    o.runOpen = false;
  });
}

bool CVirtualWaveSystem::IsOpen(Direction direction, uint32_t id) const {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (direction == Direction::Output) return id < core_->outputs.size() && core_->outputs[id].open;
  return id < core_->inputs.size() && core_->inputs[id].open;
}

size_t CVirtualWaveSystem::QueuedBuffers(Direction direction, uint32_t id) const {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (direction == Direction::Output) return id < core_->outputs.size() ? core_->outputs[id].queue.size() : 0;
  return id < core_->inputs.size() ? core_->inputs[id].queue.size() : 0;
}

uint32_t CVirtualWaveSystem::OutputCount() {
  std::lock_guard<std::mutex> guard(core_->lock);
  return static_cast<uint32_t>(core_->outputs.size());
}

uint32_t CVirtualWaveSystem::InputCount() {
  std::lock_guard<std::mutex> guard(core_->lock);
  return static_cast<uint32_t>(core_->inputs.size());
}

uint32_t CVirtualWaveSystem::GetOutputName(uint32_t id, std::string& name) {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (id >= core_->outputs.size()) return kWaveBadDeviceId;
  name = core_->outputs[id].name;
  return kWaveOk;
}

uint32_t CVirtualWaveSystem::GetInputName(uint32_t id, std::string& name) {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (id >= core_->inputs.size()) return kWaveBadDeviceId;
  name = core_->inputs[id].name;
  return kWaveOk;
}

uint32_t CVirtualWaveSystem::QueryOutputFormat(uint32_t id, const WaveFormat& format) {
  std::lock_guard<std::mutex> guard(core_->lock);
  if (id >= core_->outputs.size()) return kWaveBadDeviceId;
  // A failed device reports kWaveBadDeviceId before its format is looked at; openError is not
  // checked here.
  if (core_->outputs[id].failed) return kWaveBadDeviceId;
  if (core_->outputs[id].faults.rejectFormat || !IsDeviceFormat(format)) return kWaveBadFormat;
  return kWaveOk;
}

// Checks run in a fixed order: id, failed, injected open error, format, already open. The device's
// state is then reset, and the cursor starts at the present frame, so time before the open is
// never played.
uint32_t CVirtualWaveSystem::OpenOutput(uint32_t id, const WaveFormat& format, CMessageQueue* notify,
                                        std::unique_ptr<CWaveOut>& device) {
  std::lock_guard<std::mutex> guard(core_->lock);
  core_->CatchUpLocked();
  if (id >= core_->outputs.size()) return kWaveBadDeviceId;
  OutputState& o = core_->outputs[id];
  if (o.failed) return kWaveBadDeviceId;
  if (o.faults.openError != kWaveOk) return o.faults.openError;
  if (o.faults.rejectFormat || !IsDeviceFormat(format)) return kWaveBadFormat;
  if (o.open) return kWaveAllocated;
  o.open = true;
  o.notify = notify;
  o.paused = false;
  o.queue.clear();
  o.queue.reserve(8);
  o.headOffset = 0;
  o.cursor = core_->Frame();
  o.position = 0;
  o.runOpen = false;
  // The handle is made after the state is set; it records the device's failure count as of this
  // open.
  device = std::make_unique<CVirtualOut>(core_, id);
  if (notify) notify->Post(kWaveOutOpened);
  return kWaveOk;
}

// Same checks and reset as OpenOutput; sourceFrame also restarts, so file input plays from its
// start.
uint32_t CVirtualWaveSystem::OpenInput(uint32_t id, const WaveFormat& format, CMessageQueue* notify,
                                       std::unique_ptr<CWaveIn>& device) {
  std::lock_guard<std::mutex> guard(core_->lock);
  core_->CatchUpLocked();
  if (id >= core_->inputs.size()) return kWaveBadDeviceId;
  InputState& in = core_->inputs[id];
  if (in.failed) return kWaveBadDeviceId;
  if (in.faults.openError != kWaveOk) return in.faults.openError;
  if (in.faults.rejectFormat || !IsDeviceFormat(format)) return kWaveBadFormat;
  if (in.open) return kWaveAllocated;
  in.open = true;
  in.notify = notify;
  in.started = false;
  in.queue.clear();
  in.queue.reserve(8);
  in.fill = 0;
  in.cursor = core_->Frame();
  in.position = 0;
  in.sourceFrame = 0;
  device = std::make_unique<CVirtualIn>(core_, id);
  if (notify) notify->Post(kWaveInOpened);
  return kWaveOk;
}

uint32_t CVirtualWaveSystem::TickCount() {
  std::lock_guard<std::mutex> guard(core_->lock);
  core_->CatchUpLocked();
  // Truncated to 32 bits, so it wraps.
  const uint32_t tick = static_cast<uint32_t>(core_->nowMs);
  return tick == 0 ? 1 : tick;  // 0 means "unset" to the callers
}

int CVirtualWaveSystem::WaitForEvents(std::span<CEvent* const> events, bool waitAll, uint32_t timeoutMs) {
  uint32_t limit;
  {
    std::lock_guard<std::mutex> guard(core_->lock);
    // The cap applies only in manual mode; the wait itself is on real events and real time.
    limit = core_->mode == ClockMode::Manual ? std::min(timeoutMs, core_->waitLimitMs) : timeoutMs;
  }
  return platform::WaitForEvents(events, waitAll, limit);
}

}  // namespace platform
