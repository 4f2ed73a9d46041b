#include "MixWorkers.h"

#include <algorithm>
#include <chrono>

#include "Thread.h"

namespace {

constexpr uint64_t kField = 0xFFFF;
constexpr int kCountShift = 16;
constexpr int kRoundShift = 32;

// For the last jobs the player spins with pauses first, then giving its core
// to any other thread for a while, and only then sleeps.
constexpr auto kPauseFor = std::chrono::microseconds(100);
constexpr auto kSpinFor = std::chrono::microseconds(1000);
constexpr unsigned kSpinsPerClockRead = 64;

size_t CountOf(uint64_t ticket) { return static_cast<size_t>((ticket >> kCountShift) & kField); }
uint32_t RoundOf(uint64_t ticket) { return static_cast<uint32_t>(ticket >> kRoundShift); }

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// A job is free in a round while the round it was last claimed in is an
// earlier one: a helper still holding an ended round's ticket finds every job
// of that round taken, and never takes one of a later round.
bool ClaimJob(std::atomic<uint32_t>& claimedIn, uint32_t round) {
  uint32_t last = claimedIn.load(std::memory_order_relaxed);
  while (last < round) {
    if (claimedIn.compare_exchange_weak(last, round, std::memory_order_acquire, std::memory_order_relaxed)) return true;
  }
  return false;
}

}  // namespace

CMixWorkers::CMixWorkers(unsigned threads) : stride_(std::min(threads, 63u) + 1) {
  threads = std::min(threads, 63u);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this, i] { Work(i + 1); });
}

CMixWorkers::~CMixWorkers() {
  stopping_ = true;
  ticket_.fetch_add(uint64_t{1} << kRoundShift);
  ticket_.notify_all();
  threads_.clear();  // joins
}

void CMixWorkers::Run(size_t count, Job job, void* context, Job follow) {
  job_ = job;
  context_ = context;
  follow_ = follow;
  for (size_t first = 0; first < count; first += kMostJobs) RunRound(first, std::min(kMostJobs, count - first));
}

void CMixWorkers::RunRound(size_t first, size_t count) {
  first_ = first;
  followed_ = 0;
  done_.store(0, std::memory_order_relaxed);
  round_ = RoundOf(ticket_.load(std::memory_order_relaxed)) + 1;
  const uint64_t ticket = uint64_t{round_} << kRoundShift | uint64_t{count} << kCountShift;
  ticket_.store(ticket, std::memory_order_release);
  // No more helpers woken than there are jobs beside the caller's first.
  if (count > threads_.size()) {
    ticket_.notify_all();
  } else {
    for (size_t woken = 1; woken < count; ++woken) ticket_.notify_one();
  }
  RunJobs(ticket, 0, [this, count] { FollowDoneJobs(count); });
  WaitForTheLastJobs(count);
  FollowDoneJobs(count);
}

// Each thread takes its own jobs first (i, i + threads, ...), so a track comes
// back to the same thread block after block, its effects' recent history still
// in that core's cache; then whatever no other thread has taken.
template <typename Between>
void CMixWorkers::RunJobs(uint64_t ticket, unsigned thread, Between between) {
  const uint32_t round = RoundOf(ticket);
  const size_t count = CountOf(ticket);
  for (size_t index = thread; index < count; index += stride_) {
    if (ClaimJob(claimedIn_[index], round)) {
      RunClaimed(round, index, count);
      between();
    }
  }
  for (size_t index = 0; index < count; ++index) {
    if (index % stride_ != thread && ClaimJob(claimedIn_[index], round)) {
      RunClaimed(round, index, count);
      between();
    }
  }
}

void CMixWorkers::RunClaimed(uint32_t round, size_t index, size_t count) {
  job_(context_, first_ + index);
  finishedIn_[index].store(round, std::memory_order_release);
  // Nothing of the round is touched after its last job is counted.
  if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done_.notify_one();
}

void CMixWorkers::FollowDoneJobs(size_t count) {
  if (!follow_) return;
  while (followed_ < count && finishedIn_[followed_].load(std::memory_order_acquire) == round_) {
    follow_(context_, first_ + followed_);
    ++followed_;
  }
}

void CMixWorkers::WaitForTheLastJobs(size_t count) {
  const auto begin = std::chrono::steady_clock::now();
  bool yielding = false;
  for (unsigned spins = 1; done_.load(std::memory_order_acquire) != count; ++spins) {
    FollowDoneJobs(count);
    if (yielding) {
      std::this_thread::yield();
    } else {
      Pause();
    }
    if (spins % kSpinsPerClockRead != 0) continue;
    const auto spun = std::chrono::steady_clock::now() - begin;
    yielding = spun > kPauseFor;
    if (spun > kSpinFor) break;
  }
  for (size_t done = done_.load(std::memory_order_acquire); done != count; done = done_.load(std::memory_order_acquire)) {
    done_.wait(done, std::memory_order_acquire);
  }
}

void CMixWorkers::Work(unsigned thread) {
  platform::SetCurrentThreadName("tessiro-mix");
  platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
  uint32_t lastRound = 0;
  for (;;) {
    const uint64_t seen = ticket_.load(std::memory_order_acquire);
    // The destructor raises the flag before it moves the ticket on.
    if (stopping_) return;
    if (RoundOf(seen) != lastRound) {
      lastRound = RoundOf(seen);
      RunJobs(seen, thread, [] {});
    } else {
      ticket_.wait(seen, std::memory_order_acquire);
    }
  }
}
