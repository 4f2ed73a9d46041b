/*
 * Applies delayed copies (taps) of each channel's own past input to that channel. Each channel
 * keeps a ring of held input, and every block is appended to it. The delayed runs are then queued
 * as DspTap entries in a batch, which ApplyBatch flushes through Kernels().addTaps together with
 * the channel's dry gain. Init starts two worker threads and allocates the rings. SetBufferSizes
 * reallocates them only when the largest block grows, and Reset clears the ring positions without
 * freeing them. A block runs one worker per channel and then interleaves the two work buffers back
 * into frames.
 */
#include "TapEffect.h"

#include <algorithm>
#include <cstring>

#include "DspKernels.h"
#include "ReportErrorDll.h"

namespace {

// About 12 s of history for blocks up to one second, else room for two blocks more.
constexpr uint32_t kSmallHistory = 529200;
constexpr uint32_t kSmallBlockLimit = 44100;
constexpr uint32_t kHistorySlack = 441000;

}  // namespace

CTapEffect::CTapEffect(ZelmoEffectType type, const TapEffectFaults& faults) : CEffect(type), faults_(faults) {}

CTapEffect::~CTapEffect() = default;

// For example, 44100 frames give 529200, and 100000 frames give 2 * 100000 + 441000 = 641000. The
// sum is taken in 64 bits and capped so that it fits a non-negative int32.
uint32_t CTapEffect::HistoryCapacity(uint32_t maxInputFrames) {
  if (maxInputFrames <= kSmallBlockLimit) return kSmallHistory;
  const uint64_t capacity = 2 * uint64_t{maxInputFrames} + kHistorySlack;
  return capacity > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<uint32_t>(capacity);
}

// A worker that fails to start is only reported; Init fails only when the histories cannot be
// allocated.
unsigned int CTapEffect::Init(void*) {
  // Two workers whatever the channel count; a mono block runs the left one only.
  if (!workers_[0].Start(&CTapEffect::WorkerBody, this, 0)) {
    ReportErrorDll(faults_.title, faults_.threadLeft, "");
  }
  if (!workers_[1].Start(&CTapEffect::WorkerBody, this, 1)) {
    ReportErrorDll(faults_.title, faults_.threadRight, "");
  }
  return AllocateHistories() ? 1 : 0;
}

bool CTapEffect::AllocateHistories() {
  // The old rings are released first, and released again on any failure. This leaves capacity_ at
  // 0, so ProcessChannel passes blocks through instead of using a ring that does not exist.
  ReleaseHistories();
  const uint32_t capacity = HistoryCapacity(maxInput_);
  const size_t bytes = size_t{capacity} * sizeof(short);
  const int count = channels_ == 2 ? 2 : 1;
  for (int c = 0; c < count; ++c) {
    if (!history_[c].Allocate(bytes)) {
      ReportErrorDll(faults_.title, c == 0 ? faults_.historyLeft : faults_.historyRight, "");
      ReleaseHistories();
      return false;
    }
  }
  capacity_ = capacity;
  // Records the block size the rings were sized for, so that SetBufferSizes reallocates only when
  // blocks get larger.
  historyFor_ = maxInput_;
  for (int c = 0; c < 2; ++c) {
    // Fresh pages read as zero: what was held is silence now, at the same places.
    head_[c] = 0;
    if (fill_[c] > capacity_) fill_[c] = capacity_;
    // Lets a channel report a missing history again after a new allocation.
    missingReported_[c] = false;
  }
  return true;
}

void CTapEffect::ReleaseHistories() {
  capacity_ = 0;
  history_[0].Release();
  history_[1].Release();
}

unsigned int CTapEffect::SetBufferSizes(uint32_t outputFrames, uint32_t maxInputFrames) {
  const unsigned int result = CEffect::SetBufferSizes(outputFrames, maxInputFrames);
  // Also retries when no ring is held (capacity_ is 0), for example after an earlier allocation
  // failed.
  if (maxInput_ > historyFor_ || capacity_ == 0) {
    if (!AllocateHistories()) {
      // The allocation reported under its own code; these say it was a resize.
      ReportErrorDll(faults_.title, faults_.resizeLeft, "");
      if (channels_ == 2) ReportErrorDll(faults_.title, faults_.resizeRight, "");
      return 0;
    }
  }
  return result;
}

void CTapEffect::PrepareForPlayback() {
  CEffect::PrepareForPlayback();
  Populate(history_[0]);
  Populate(history_[1]);
}

// The rings are kept; with fill_ at 0 nothing in them counts as held.
unsigned int CTapEffect::Reset() {
  total_ = 0;
  for (int c = 0; c < 2; ++c) {
    written_[c] = 0;
    start_[c] = 0;
    fill_[c] = 0;
    head_[c] = 0;
  }
  return 0;
}

void CTapEffect::RunWorkers(int count) {
  RunChannels(workers_, count);
  total_ += blockFrames_;
  // The workers wrote their channels apart; one pass puts them back together.
  InterleaveWorkBuffers(blockFrames_);
}

unsigned int CTapEffect::ProcessMono() {
  RunWorkers(1);
  return 1;
}

unsigned int CTapEffect::ProcessStereo() {
  RunWorkers(2);
  return 1;
}

void CTapEffect::WorkerBody(void* owner, int channel) { static_cast<CTapEffect*>(owner)->ProcessChannel(channel); }

void CTapEffect::ProcessChannel(int c) {
  short* out = WorkBuffer(c);
  const uint32_t frames = blockFrames_;
  short* history = static_cast<short*>(history_[c].Data());
  // The right channel has no ring in mono. This report is made once per channel until the next
  // allocation.
  if (!history || frames > capacity_) {
    // The block passes through as it came (the work buffer still holds it).
    if (!missingReported_[c]) {
      missingReported_[c] = true;
      ReportErrorDll(faults_.title, faults_.missingHistory, "");
    }
    return;
  }
  const uint32_t delay = MsToSamples(DelayMs(c));
  // When the block does not fit in the free space, the oldest samples are dropped: the larger of
  // the delay and the block, but never more than is held. For example, with fill 529000, frames
  // 1024 and delay 22050, 22050 samples are dropped. start_ moves with head_.
  if (capacity_ - fill_[c] < frames) {
    // Never drop more than is held: a stored delay may exceed the history.
    const uint32_t drop = std::min(std::max(delay, frames), fill_[c]);
    head_[c] = static_cast<uint32_t>((uint64_t{head_[c]} + drop) % capacity_);
    fill_[c] -= drop;
    start_[c] += drop;
  }
  const uint32_t begin = fill_[c];
  // Append the input to the ring, in at most two pieces.
  const uint32_t at = static_cast<uint32_t>((uint64_t{head_[c]} + begin) % capacity_);
  // For example, with capacity 1000, head 900 and fill 50, the block starts at 950. A block of 100
  // frames then writes 50 samples at the end and 50 from index 0. With no wrap, the second copy
  // moves zero bytes.
  const uint32_t first = std::min(frames, capacity_ - at);
  std::memcpy(history + at, out, size_t{first} * sizeof(short));
  std::memcpy(history, out + first, size_t{frames - first} * sizeof(short));
  fill_[c] += frames;

  TapBatch batch;
  batch.dry = DryGain(c);
  // The block's first sample sits at logical index begin in the ring. fill_ now counts the block
  // too.
  const ChannelBlock block{out, frames, begin, fill_[c], &batch};
  AddTaps(c, block);
  // Flushes the taps still queued, and the dry gain if no flush has applied it yet. This must
  // follow AddTaps.
  ApplyBatch(block);
  written_[c] += frames;
}

bool CTapEffect::StepBack(uint32_t step, uint32_t frames, uint32_t& t, uint64_t& offset) {
  // A step that would go back past the oldest held sample stops t at 0. The shortfall is moved to
  // the output offset instead, and false is returned once that offset passes the block. For
  // example, t 100 and step 300 give offset 200 and t 0.
  if (t < step) {
    offset += step - t;
    t = 0;
    return offset < frames;
  }
  t -= step;
  offset = 0;
  return true;
}

void CTapEffect::AddStep(int channel, const ChannelBlock& block, uint32_t t, uint64_t offset, float gain) const {
  if (offset >= block.frames || t >= block.fill) return;
  // For example, with fill 2000, t 1900, 512 frames and offset 0, only 100 held samples remain to
  // copy.
  const uint32_t count = std::min<uint64_t>(block.fill - t, block.frames - offset);
  AddCopy(channel, block, offset, t, count, gain);
}

void CTapEffect::AddCopy(int c, const ChannelBlock& block, uint64_t offset, uint32_t first, uint32_t count,
                         float gain) const {
  const short* history = static_cast<const short*>(history_[c].Data());
  uint32_t at = static_cast<uint32_t>((uint64_t{head_[c]} + first) % capacity_);
  while (count > 0) {
    // A run that would cross the end of the ring is split, and its second part starts at index 0
    // as a separate tap.
    const uint32_t run = std::min(count, capacity_ - at);
    TapBatch& batch = *block.batch;
    // A full batch is flushed before the next tap is added, so no tap is lost. The first flush
    // also applies the dry gain.
    if (batch.count == TapBatch::kCapacity) ApplyBatch(block);
    batch.taps[batch.count++] = DspTap{history + at, static_cast<uint32_t>(offset), run, gain};
    offset += run;
    count -= run;
    at = 0;
  }
}

void CTapEffect::ApplyBatch(const ChannelBlock& block) {
  TapBatch& batch = *block.batch;
  // With no taps and a dry gain of 1, the kernel would leave the block unchanged, so the call is
  // skipped.
  if (batch.count > 0 || batch.dry != 1.0f) Kernels().addTaps(block.out, block.frames, batch.dry, batch.taps, batch.count);
  batch.count = 0;
  // Resetting dry to 1 means later flushes of the same block do not scale the dry signal again.
  batch.dry = 1.0f;
}
