/*
 * Plays and records audio through non-blocking ALSA PCM streams, and lists the devices that can be
 * opened. Each output or input owns a CAlsaStream, whose worker thread calls the owner's Pump
 * under the stream mutex. The thread runs every few milliseconds while buffers are queued;
 * otherwise it sleeps until a caller's notify wakes it. Public calls queue or return buffers under
 * that same mutex, and Pump moves frames between the buffers and ALSA, completes finished buffers
 * and posts messages to the optional notify queue. Errors that persist without frames passing mark
 * a stream lost; output then keeps time on the wall clock. CAlsaWaveSystem merges device lists
 * under its own mutex so ids keep their places.
 */
#include "AlsaWaveSystem.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "Thread.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Used until Open sets the frame size from the format's BlockAlign.
constexpr uint32_t kFrameBytes = 4;
// The ALSA ring: about 93 ms, topped up every few ms from the queued buffers.
constexpr snd_pcm_uframes_t kRingFrames = 4096;
// Four periods to the ring; the period the device grants also becomes avail_min.
constexpr snd_pcm_uframes_t kPeriodFrames = 1024;
constexpr auto kPumpPeriod = std::chrono::milliseconds(4);
// A stream that has failed without a frame going through for this long has
// failed for good (the card was pulled out, the sound server is gone); trouble
// that passes is over sooner.
constexpr auto kDeviceGiveUp = std::chrono::milliseconds(500);
// Before the first frame has gone through, a sound server that has just come
// back (or a busy machine) may take longer to take the stream on.
constexpr auto kFirstFrameGiveUp = std::chrono::milliseconds(3000);

// Discards ALSA's library error messages; installed once per process by SilenceAlsa.
void SilentErrorHandler(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(SilentErrorHandler); });
}

// Maps a negative ALSA error to a wave result: an unknown name that fails with -ENOENT gives
// kWaveBadDeviceId, a held device with -EBUSY gives kWaveAllocated.
uint32_t ResultFromError(int error) {
  switch (-error) {
    case EBUSY: return kWaveAllocated;
    case ENOENT:
    case ENODEV:
    case ENXIO: return kWaveBadDeviceId;
    case EINVAL: return kWaveBadFormat;
    case ENOMEM: return kWaveNoMemory;
    default: return kWaveError;
  }
}

std::string Shorten(std::string name) {
  if (name.size() > kWaveNameChars) name.resize(kWaveNameChars);
  return name;
}

// Applies the fixed format; false when the device cannot take it.
bool SetFormat(snd_pcm_t* pcm, const WaveFormat& format, bool apply) {
  // 8-bit samples are asked as unsigned and 16-bit as signed little-endian; any other width is
  // refused before the device is asked.
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm, hw) < 0) return false;
  if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
  const snd_pcm_format_t sampleFormat = format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  if ((format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
      snd_pcm_hw_params_set_format(pcm, hw, sampleFormat) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, format.channels) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw, format.samplesPerSecond, 0) < 0) {
    return false;
  }
  // With apply false, the function stops before the parameters are installed, so the format is
  // only tested.
  if (!apply) return true;
  snd_pcm_uframes_t ring = kRingFrames;
  snd_pcm_uframes_t period = kPeriodFrames;
  // The device may grant other sizes; period is updated in place and then feeds avail_min.
  snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &ring);
  snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
  if (snd_pcm_hw_params(pcm, hw) < 0) return false;

  snd_pcm_sw_params_t* sw;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) < 0) return false;
  // Playback starts with the first frame written; we keep the ring full ourselves.
  snd_pcm_sw_params_set_start_threshold(pcm, sw, 1);
  snd_pcm_sw_params_set_avail_min(pcm, sw, period);
  return snd_pcm_sw_params(pcm, sw) >= 0;
}

// Whether an idle stream has gone wrong: nothing runs on it, so nothing of
// ours can have overrun it; its server or card went away (a stream of a
// server that is gone even prepares again as if nothing had happened).
bool IdleStreamBroken(snd_pcm_t* pcm) {
  switch (snd_pcm_state(pcm)) {
    case SND_PCM_STATE_XRUN:
    case SND_PCM_STATE_SUSPENDED:
    case SND_PCM_STATE_DISCONNECTED:
      return true;
    default:
      return false;
  }
}

// One open ALSA stream and the thread that moves its audio.
class CAlsaStream {
 public:
  // Shut joins the thread before the handle is closed.
  ~CAlsaStream() { Shut(); }

  uint32_t Open(const std::string& name, bool capture, const WaveFormat& format) {
    SilenceAlsa();
    // With SND_PCM_NONBLOCK, a held device fails at once with -EBUSY, and later reads and writes
    // return -EAGAIN instead of blocking, which both Pump loops rely on.
    const int error =
        snd_pcm_open(&pcm, name.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error < 0) {
      // Cleared so that Shut does not close a handle that never opened.
      pcm = nullptr;
      return ResultFromError(error);
    }
    if (!SetFormat(pcm, format, true)) {
      snd_pcm_close(pcm);
      pcm = nullptr;
      return kWaveBadFormat;
    }
    return kWaveOk;
  }

  // pump runs with lock held; it says whether it has work that needs it to run again soon.
  bool StartThread(const char* threadName, std::function<bool()> pump) {
    // Stored before the thread starts, since the thread calls it at once.
    pump_ = std::move(pump);
    try {
      // The thread holds the lock except while it waits, so public calls run only between pumps.
      // It waits 4 ms while pump reports work, otherwise until a notify.
      thread_ = std::thread([this, threadName] {
        SetCurrentThreadName(threadName);
        SetCurrentThreadPriority(ThreadPriority::Highest);
        std::unique_lock<std::mutex> guard(lock);
        while (!quit_) {
          if (pump_()) {
            wake.wait_for(guard, kPumpPeriod);
          } else {
            wake.wait(guard);
          }
        }
      });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Stops the thread and closes the stream.
  void Shut() {
    // quit_ is set under the lock so the woken thread sees it. The handle is closed only after the
    // join, so Pump never touches a closed stream.
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> guard(lock);
        quit_ = true;
      }
      wake.notify_all();
      thread_.join();
    }
    if (pcm) {
      // drop discards queued frames instead of playing them out.
      snd_pcm_drop(pcm);
      snd_pcm_close(pcm);
      pcm = nullptr;
    }
  }

  // Public because the owners guard their own state with it too.
  std::mutex lock;
  std::condition_variable wake;
  snd_pcm_t* pcm = nullptr;

 private:
  std::function<bool()> pump_;
  std::thread thread_;
  bool quit_ = false;
};

class CAlsaOut final : public CWaveOut {
 public:
  explicit CAlsaOut(CMessageQueue* notify) : notify_(notify) { entries_.reserve(8); }
  // The pump thread uses the members below; it must be gone before they are.
  ~CAlsaOut() override { stream_.Shut(); }

  uint32_t Open(const std::string& name, const WaveFormat& format) {
    // Set before the thread starts, since Pump reads both.
    frameBytes_ = format.BlockAlign();
    rate_ = format.samplesPerSecond;
    const uint32_t result = stream_.Open(name, false, format);
    if (result != kWaveOk) return result;
    if (!stream_.StartThread("tessiro-alsa-out", [this] { return Pump(); })) return kWaveNoMemory;
    if (notify_) notify_->Post(kWaveOutOpened);
    return kWaveOk;
  }

  uint32_t Write(WaveHeader& header) override {
    {
      std::lock_guard<std::mutex> guard(stream_.lock);
      if (closed_) return kWaveInvalidHandle;
      const uint32_t result = QueueWaveHeader(header);
      if (result != kWaveOk) return result;
      // An entry starts with no bytes written; the notify wakes a thread that was waiting without
      // a timeout.
      entries_.push_back({&header, 0, 0});
    }
    stream_.wake.notify_all();
    return kWaveOk;
  }

  uint32_t Pause() override { return SetPaused(true); }
  uint32_t Restart() override { return SetPaused(false); }

  uint32_t Reset() override {
    std::lock_guard<std::mutex> guard(stream_.lock);
    if (closed_) return kWaveInvalidHandle;
    // A lost stream is not touched.
    if (!lost_) {
      snd_pcm_drop(stream_.pcm);
      snd_pcm_prepare(stream_.pcm);
    }
    // Every queued buffer completes in order. lost_ stays set, and the wall clock restarts from
    // frame 0.
    for (const Entry& entry : entries_) Complete(*entry.header);
    entries_.clear();
    written_ = played_ = 0;
    failing_ = false;
    lostBase_ = 0;
    lostSince_ = SteadyClock::now();
    return kWaveOk;
  }

  uint32_t GetPosition(uint32_t& bytesPlayed) override {
    std::lock_guard<std::mutex> guard(stream_.lock);
    if (closed_) return kWaveInvalidHandle;
    UpdatePlayed();
    // Only the low 32 bits are kept: 44100 frames of 4 bytes give 176400.
    bytesPlayed = static_cast<uint32_t>(played_ * frameBytes_);
    return kWaveOk;
  }

  uint32_t Close() override {
    {
      std::lock_guard<std::mutex> guard(stream_.lock);
      if (closed_) return kWaveInvalidHandle;
      // Buffers still queued block Close; the caller must Reset or wait for them.
      if (!entries_.empty()) return kWaveStillPlaying;
      closed_ = true;
    }
    // Shut runs outside the lock, because the thread needs the lock to see quit_ and exit.
    stream_.Shut();
    if (notify_) notify_->Post(kWaveOutClosed);
    return kWaveOk;
  }

  bool Failed() override {
    std::lock_guard<std::mutex> guard(stream_.lock);
    if (closed_) return false;
    if (lost_) return true;
    // Only an idle stream is checked here; while buffers flow, Pump decides when to give up.
    if (entries_.empty() && IdleStreamBroken(stream_.pcm)) Lose();
    return lost_;
  }

 private:
  struct Entry {
    WaveHeader* header;
    uint32_t writtenBytes;
    uint64_t endFrame;  // frame count written when its last byte went out
  };

  void Complete(WaveHeader& header) {
    CompleteWaveHeader(header);
    if (notify_) notify_->Post(kWaveOutDone, reinterpret_cast<uintptr_t>(&header));
  }

  uint32_t SetPaused(bool paused) {
    {
      std::lock_guard<std::mutex> guard(stream_.lock);
      if (closed_) return kWaveInvalidHandle;
      paused_ = paused;
    }
    stream_.wake.notify_all();
    return kWaveOk;
  }

  // A device that has gone away keeps time on the wall clock, so that whoever
  // waits for its buffers still hears back from it.
  void Lose() {
    // played_ is brought up to date first, so the wall clock goes on from what ALSA last reported.
    // kWaveOutFailed is posted only on the first loss.
    UpdatePlayed();
    if (!lost_ && notify_) notify_->Post(kWaveOutFailed);
    lost_ = true;
    lostBase_ = played_;
    lostSince_ = SteadyClock::now();
  }

  void UpdatePlayed() {
    uint64_t played = played_;
    if (lost_) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - lostSince_);
      // lostBase_ 1000 and 500 ms at 44100 Hz give 1000 + 22050 = 23050 frames, capped at
      // written_.
      played = std::min<uint64_t>(written_, lostBase_ + static_cast<uint64_t>(elapsed.count()) * rate_ / 1000);
    } else {
      snd_pcm_sframes_t delay = 0;
      const int error = snd_pcm_delay(stream_.pcm, &delay);
      if (error == -EPIPE || snd_pcm_state(stream_.pcm) == SND_PCM_STATE_XRUN) {
        // Ran dry: everything written has been heard.
        played = written_;
        snd_pcm_prepare(stream_.pcm);
      } else if (error == 0) {
        // Written 10000 with a delay of 3000 gives 7000 played; a negative delay counts as nothing
        // queued.
        const uint64_t queued = static_cast<uint64_t>(std::clamp<snd_pcm_sframes_t>(delay, 0, static_cast<snd_pcm_sframes_t>(written_)));
        played = written_ - queued;
      }
    }
    // played_ never moves back.
    played_ = std::max(played_, played);
    while (!entries_.empty()) {
      const Entry& head = entries_.front();
      // Completion stops at the first buffer not fully written or not yet heard, so buffers
      // complete in queue order.
      if (head.writtenBytes < head.header->bufferLength || head.endFrame > played_) break;
      WaveHeader* header = head.header;
      entries_.erase(entries_.begin());
      Complete(*header);
    }
  }

  bool Pump() {
    UpdatePlayed();
    if (!paused_) {
      // At most 8 passes per call, so repeated errors cannot keep the lock for long.
      for (int attempts = 0; attempts < 8; ++attempts) {
        auto pending = std::find_if(entries_.begin(), entries_.end(),
                                    [](const Entry& e) { return e.writtenBytes < e.header->bufferLength; });
        if (pending == entries_.end()) break;
        const uint32_t leftBytes = pending->header->bufferLength - pending->writtenBytes;
        // With 4-byte frames and 10 bytes left, 2 frames go out and the last 2 bytes are handled
        // as a trailing partial frame.
        const snd_pcm_uframes_t leftFrames = leftBytes / frameBytes_;
        if (leftFrames == 0) {
          pending->writtenBytes = pending->header->bufferLength;  // a trailing partial frame
          pending->endFrame = written_;
          continue;
        }
        snd_pcm_sframes_t done;
        // A lost device takes everything at once; wall-clock timing then completes the buffers.
        if (lost_) {
          done = static_cast<snd_pcm_sframes_t>(leftFrames);
        } else {
          const snd_pcm_sframes_t room = snd_pcm_avail_update(stream_.pcm);
          if (room < 0) {
            Failing();
            // An underrun is prepared away. Other errors go to snd_pcm_recover, and a stream that
            // does not recover is lost.
            if (room == -EPIPE) {
              snd_pcm_prepare(stream_.pcm);
            } else if (snd_pcm_recover(stream_.pcm, static_cast<int>(room), 1) < 0) {
              Lose();
            }
            continue;
          }
          // The ring is full; the next pump goes on.
          if (room == 0) break;
          done = snd_pcm_writei(stream_.pcm, pending->header->data + pending->writtenBytes,
                                std::min<snd_pcm_uframes_t>(leftFrames, static_cast<snd_pcm_uframes_t>(room)));
          if (done == -EAGAIN) break;
          if (done < 0) {
            Failing();
            if (done != -EPIPE && snd_pcm_recover(stream_.pcm, static_cast<int>(done), 1) < 0) Lose();
            if (done == -EPIPE) snd_pcm_prepare(stream_.pcm);
            continue;
          }
          // A frame going through restarts the give-up clock at the next error.
          failing_ = false;
        }
        pending->writtenBytes += static_cast<uint32_t>(done) * frameBytes_;
        written_ += static_cast<uint64_t>(done);
        if (pending->writtenBytes >= pending->header->bufferLength) pending->endFrame = written_;
      }
      // An underrun that is prepared away every time and never lets a frame
      // through again is a server or card that is gone.
      if (failing_ && !lost_ && SteadyClock::now() - failingSince_ >= (played_ > 0 ? kDeviceGiveUp : kFirstFrameGiveUp)) {
        Lose();
      }
      // Completes buffers finished by the writes just made.
      UpdatePlayed();
    }
    // The thread polls while anything is queued, and otherwise sleeps until Write.
    return !entries_.empty();
  }

  // Only the time of the first failure in a run is kept.
  void Failing() {
    if (failing_) return;
    failing_ = true;
    failingSince_ = SteadyClock::now();
  }

  CAlsaStream stream_;
  CMessageQueue* notify_;
  std::vector<Entry> entries_;
  uint32_t frameBytes_ = kFrameBytes;
  uint32_t rate_ = 44100;
  uint64_t written_ = 0;  // frames handed to ALSA since open or reset
  // Frames heard so far; only grows until Reset.
  uint64_t played_ = 0;
  bool paused_ = false;
  bool closed_ = false;
  // Stays set for the object's life; Reset does not clear it.
  bool lost_ = false;
  bool failing_ = false;
  SteadyClock::time_point failingSince_;
  uint64_t lostBase_ = 0;
  SteadyClock::time_point lostSince_;
};

class CAlsaIn final : public CWaveIn {
 public:
  explicit CAlsaIn(CMessageQueue* notify) : notify_(notify) { queue_.reserve(8); }
  ~CAlsaIn() override { stream_.Shut(); }

  uint32_t Open(const std::string& name, const WaveFormat& format) {
    frameBytes_ = format.BlockAlign();
    const uint32_t result = stream_.Open(name, true, format);
    if (result != kWaveOk) return result;
    // Without a notify queue no thread runs, and buffers fill only in Stop's final Pump.
    if (notify_ && !stream_.StartThread("tessiro-alsa-in", [this] { return Pump(); })) return kWaveNoMemory;
    if (notify_) notify_->Post(kWaveInOpened);
    return kWaveOk;
  }

  uint32_t AddBuffer(WaveHeader& header) override {
    std::lock_guard<std::mutex> guard(stream_.lock);
    if (closed_) return kWaveInvalidHandle;
    // A buffer smaller than one frame could never take a frame. bytesRecorded is zeroed here
    // because fill_ counts it for the head.
    if (header.bufferLength < frameBytes_) return kWaveInvalidParameter;
    const uint32_t result = QueueWaveHeader(header);
    if (result != kWaveOk) return result;
    header.bytesRecorded = 0;
    queue_.push_back(&header);
    return kWaveOk;
  }

  uint32_t Start() override {
    {
      std::lock_guard<std::mutex> guard(stream_.lock);
      if (closed_) return kWaveInvalidHandle;
      if (lost_) return kWaveBadDeviceId;
      if (!started_) {
        // A stream that is already started is left alone; otherwise capture is prepared if needed
        // and started explicitly.
        if (snd_pcm_state(stream_.pcm) != SND_PCM_STATE_PREPARED) snd_pcm_prepare(stream_.pcm);
        const int error = snd_pcm_start(stream_.pcm);
        if (error < 0) return ResultFromError(error);
        started_ = true;
        failing_ = false;
      }
    }
    stream_.wake.notify_all();
    return kWaveOk;
  }

  uint32_t Stop() override {
    std::lock_guard<std::mutex> guard(stream_.lock);
    if (closed_) return kWaveInvalidHandle;
    if (started_) {
      // A last Pump takes what ALSA already captured before drop discards the rest. A partly
      // filled head is returned, and buffers behind it stay queued.
      Pump();
      snd_pcm_drop(stream_.pcm);
      snd_pcm_prepare(stream_.pcm);
      started_ = false;
    }
    if (!queue_.empty() && fill_ > 0) FinishHead();
    return kWaveOk;
  }

  uint32_t Reset() override {
    std::lock_guard<std::mutex> guard(stream_.lock);
    if (closed_) return kWaveInvalidHandle;
    snd_pcm_drop(stream_.pcm);
    snd_pcm_prepare(stream_.pcm);
    started_ = false;
    while (!queue_.empty()) FinishHead();
    captured_ = 0;
    return kWaveOk;
  }

  uint32_t GetPosition(uint32_t& bytesCaptured) override {
    std::lock_guard<std::mutex> guard(stream_.lock);
    if (closed_) return kWaveInvalidHandle;
    uint64_t frames = captured_;
    if (started_ && !lost_) {
      const snd_pcm_sframes_t waiting = snd_pcm_avail_update(stream_.pcm);
      // Frames already captured but still in ALSA's ring count too.
      if (waiting > 0) frames += static_cast<uint64_t>(waiting);
    }
    bytesCaptured = static_cast<uint32_t>(frames * frameBytes_);
    return kWaveOk;
  }

  uint32_t Close() override {
    {
      std::lock_guard<std::mutex> guard(stream_.lock);
      if (closed_) return kWaveInvalidHandle;
      if (!queue_.empty()) return kWaveStillPlaying;
      closed_ = true;
      started_ = false;
    }
    stream_.Shut();
    if (notify_) notify_->Post(kWaveInClosed);
    return kWaveOk;
  }

  bool Failed() override {
    std::lock_guard<std::mutex> guard(stream_.lock);
    if (closed_) return false;
    // While capture runs, the give-up in Pump decides instead.
    if (!lost_ && !started_ && IdleStreamBroken(stream_.pcm)) lost_ = true;
    return lost_;
  }

 private:
  void FinishHead() {
    WaveHeader* head = queue_.front();
    queue_.erase(queue_.begin());
    head->bytesRecorded = fill_;
    fill_ = 0;
    CompleteWaveHeader(*head);
    if (notify_) notify_->Post(kWaveInData, reinterpret_cast<uintptr_t>(head));
  }

  bool Pump() {
    // Not started or lost: the thread sleeps until Start wakes it.
    if (!started_ || lost_) return false;
    for (int attempts = 0; attempts < 16; ++attempts) {
      const snd_pcm_sframes_t waiting = snd_pcm_avail_update(stream_.pcm);
      if (waiting < 0) {
        // An overrun: what was lost is lost; capture goes on.
        if (!Recover(static_cast<int>(waiting))) break;
        continue;
      }
      if (queue_.empty()) {
        // Capture with no buffer to take it waits in ALSA's ring until one comes
        // back, so a take has no hole where the recorder was a moment late.
        failing_ = false;
        break;
      }
      if (waiting == 0) break;
      uint8_t* into = queue_.front()->data + fill_;
      // Whole frames only: bufferLength 4096, fill_ 4000 and 4-byte frames give room for 24.
      const snd_pcm_uframes_t room = (queue_.front()->bufferLength - fill_) / frameBytes_;
      const snd_pcm_sframes_t got =
          snd_pcm_readi(stream_.pcm, into, std::min(room, static_cast<snd_pcm_uframes_t>(waiting)));
      if (got == -EAGAIN) break;
      if (got < 0) {
        if (!Recover(static_cast<int>(got))) break;
        continue;
      }
      failing_ = false;
      captured_ += static_cast<uint64_t>(got);
      fill_ += static_cast<uint32_t>(got) * frameBytes_;
      // With 4-byte frames, a 4098-byte buffer is returned at 4096 bytes.
      if (queue_.front()->bufferLength - fill_ < frameBytes_) FinishHead();
    }
    // Same limits as output: 500 ms once frames came through, 3000 ms before.
    if (failing_ && SteadyClock::now() - failingSince_ >= (captured_ > 0 ? kDeviceGiveUp : kFirstFrameGiveUp)) {
      // Nobody would hear of it otherwise: the take would just stop growing.
      lost_ = true;
      if (notify_) notify_->Post(kWaveInFailed);
      return false;
    }
    return true;
  }

  // Tries to bring capture back after an error; false when it did not come back.
  // The time of the first error since the last frame that came through is kept.
  bool Recover(int error) {
    if (!failing_) {
      failing_ = true;
      failingSince_ = SteadyClock::now();
    }
    // Capture is started explicitly rather than by a threshold, so a recovered stream must be
    // started again.
    return snd_pcm_recover(stream_.pcm, error, 1) >= 0 && snd_pcm_start(stream_.pcm) >= 0;
  }

  CAlsaStream stream_;
  CMessageQueue* notify_;
  std::vector<WaveHeader*> queue_;
  uint32_t frameBytes_ = kFrameBytes;
  uint32_t fill_ = 0;
  uint64_t captured_ = 0;
  bool started_ = false;
  bool closed_ = false;
  bool failing_ = false;
  SteadyClock::time_point failingSince_;
  bool lost_ = false;
};

}  // namespace

CAlsaWaveSystem::CAlsaWaveSystem() : outputs_(ListDevices(false)), inputs_(ListDevices(true)) {}

CAlsaWaveSystem::CAlsaWaveSystem(std::vector<Endpoint> outputs, std::vector<Endpoint> inputs)
    : outputs_(std::move(outputs)), inputs_(std::move(inputs)) {
  // Names given by the caller are cut to the same length as listed ones.
  for (Endpoint& e : outputs_) e.name = Shorten(e.name);
  for (Endpoint& e : inputs_) e.name = Shorten(e.name);
}

std::vector<CAlsaWaveSystem::Endpoint> CAlsaWaveSystem::ListDevices(bool capture) {
  SilenceAlsa();
  // "default" always comes first, so id 0 names it.
  std::vector<Endpoint> list{{"default", "Default Device"}};
  const snd_pcm_stream_t stream = capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
  int card = -1;
  while (snd_card_next(&card) >= 0 && card >= 0) {
    snd_ctl_t* ctl = nullptr;
    const std::string control = "hw:" + std::to_string(card);
    // A card whose control cannot be opened is skipped.
    if (snd_ctl_open(&ctl, control.c_str(), 0) < 0) continue;
    snd_ctl_card_info_t* cardInfo;
    snd_ctl_card_info_alloca(&cardInfo);
    if (snd_ctl_card_info(ctl, cardInfo) < 0) {
      snd_ctl_close(ctl);
      continue;
    }
    const std::string cardId = snd_ctl_card_info_get_id(cardInfo);
    const std::string cardName = snd_ctl_card_info_get_name(cardInfo);
    int device = -1;
    while (snd_ctl_pcm_next_device(ctl, &device) >= 0 && device >= 0) {
      snd_pcm_info_t* pcmInfo;
      snd_pcm_info_alloca(&pcmInfo);
      snd_pcm_info_set_device(pcmInfo, static_cast<unsigned>(device));
      snd_pcm_info_set_subdevice(pcmInfo, 0);
      snd_pcm_info_set_stream(pcmInfo, stream);
      // A device without this direction fails here and is skipped.
      if (snd_ctl_pcm_info(ctl, pcmInfo) < 0) continue;
      const std::string pcmName = snd_pcm_info_get_name(pcmInfo);
      // plughw lets ALSA's plug layer convert format and rate; the name is "Card: PCM", or the
      // card name alone when the PCM has none.
      list.push_back({"plughw:CARD=" + cardId + ",DEV=" + std::to_string(device),
                      Shorten(pcmName.empty() ? cardName : cardName + ": " + pcmName)});
    }
    snd_ctl_close(ctl);
  }
  return list;
}

namespace {
// Devices listed now join those listed before: a known one keeps its place,
// a new one is added at the end, and one not listed now is marked gone.
void Merge(std::vector<CAlsaWaveSystem::Endpoint>& known, const std::vector<CAlsaWaveSystem::Endpoint>& now) {
  // Known [default, A, B] merged with [default, B, C] gives [default, A gone, B, C]; B keeps id 2,
  // and a device that comes back loses its gone mark.
  for (CAlsaWaveSystem::Endpoint& endpoint : known) {
    endpoint.gone = std::none_of(now.begin(), now.end(), [&](const auto& e) { return e.pcm == endpoint.pcm; });
  }
  for (const CAlsaWaveSystem::Endpoint& endpoint : now) {
    const bool listed = std::any_of(known.begin(), known.end(), [&](const auto& e) { return e.pcm == endpoint.pcm; });
    if (!listed) known.push_back(endpoint);
  }
}
}  // namespace

void CAlsaWaveSystem::Refresh() {
  // Listing runs outside the lock, so slow enumeration does not hold up name lookups.
  auto outputs = ListDevices(false);
  auto inputs = ListDevices(true);
  std::lock_guard<std::mutex> guard(lock_);
  Merge(outputs_, outputs);
  Merge(inputs_, inputs);
}

uint32_t CAlsaWaveSystem::OutputCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<uint32_t>(outputs_.size());
}

uint32_t CAlsaWaveSystem::InputCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<uint32_t>(inputs_.size());
}

uint32_t CAlsaWaveSystem::GetOutputName(uint32_t id, std::string& name) {
  std::lock_guard<std::mutex> guard(lock_);
  if (id >= outputs_.size()) return kWaveBadDeviceId;
  name = outputs_[id].name;
  return kWaveOk;
}

uint32_t CAlsaWaveSystem::GetInputName(uint32_t id, std::string& name) {
  std::lock_guard<std::mutex> guard(lock_);
  if (id >= inputs_.size()) return kWaveBadDeviceId;
  name = inputs_[id].name;
  return kWaveOk;
}

bool CAlsaWaveSystem::Find(bool capture, uint32_t id, std::string& pcm) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::vector<Endpoint>& list = capture ? inputs_ : outputs_;
  // A gone device keeps its name and id but cannot be opened or queried.
  if (id >= list.size() || list[id].gone) return false;
  pcm = list[id].pcm;
  return true;
}

uint32_t CAlsaWaveSystem::QueryOutputFormat(uint32_t id, const WaveFormat& format) {
  std::string name;
  if (!Find(false, id, name)) return kWaveBadDeviceId;
  SilenceAlsa();
  snd_pcm_t* pcm = nullptr;
  const int error = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  // A device another program holds cannot be asked; it played the format before.
  if (error == -EBUSY) return kWaveOk;
  if (error < 0) return ResultFromError(error);
  // Tests the format without installing it.
  const bool supported = SetFormat(pcm, format, false);
  snd_pcm_close(pcm);
  return supported ? kWaveOk : kWaveBadFormat;
}

uint32_t CAlsaWaveSystem::OpenOutput(uint32_t id, const WaveFormat& format, CMessageQueue* notify,
                                     std::unique_ptr<CWaveOut>& device) {
  std::string name;
  if (!Find(false, id, name)) return kWaveBadDeviceId;
  auto out = std::make_unique<CAlsaOut>(notify);
  const uint32_t result = out->Open(name, format);
  // On failure the object is destroyed here, and its destructor shuts the stream.
  if (result == kWaveOk) device = std::move(out);
  return result;
}

uint32_t CAlsaWaveSystem::OpenInput(uint32_t id, const WaveFormat& format, CMessageQueue* notify,
                                    std::unique_ptr<CWaveIn>& device) {
  std::string name;
  if (!Find(true, id, name)) return kWaveBadDeviceId;
  auto in = std::make_unique<CAlsaIn>(notify);
  const uint32_t result = in->Open(name, format);
  if (result == kWaveOk) device = std::move(in);
  return result;
}

}  // namespace platform
