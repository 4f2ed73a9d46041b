/*
 * Holds one track's snippets and renders them, block by block, into a ring of scratch blocks kept
 * in a page buffer, for the mixer and for single-track renders. AllocateRing must run before any
 * render. Each render fills the block at ringIndex_, may scale it by the track's gains and run the
 * track's effect chain, and then the block is added with saturation into a caller's block before
 * AdvanceRing moves to the next slot. RenderForMix and AddForMix split that work so rendering can
 * run on another thread while the adds keep the mix order; mixReady_, mixFrames_ and mixSilent_
 * carry the result from one to the other. The remaining methods copy, share, merge, remove and
 * query snippets through the snippet list.
 */
#include "AudioTrack.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AudioLoop.h"
#include "AudioSnippetLoop.h"
#include "Generic.h"

namespace {

constexpr int kLineRingNoMemory = 135;
constexpr int kLineRingDecommit = 147;
constexpr int kLineRingRelease = 151;
constexpr int kLineAddNoSnippet = 162;
constexpr int kLineSelectedNoBlock = 202;
constexpr int kLineSelectedNoRing = 213;
constexpr int kLineRenderNoBlock = 299;
constexpr int kLineRenderNoRing = 307;
constexpr int kLineSnippetNoBlock = 394;
constexpr int kLineSnippetNoRing = 402;
constexpr int kLineMixNoBlock = 539;
constexpr int kLineMixNoRing = 548;
constexpr int kLineShareNoOther = 719;
constexpr int kLineCopySelectedNoOther = 745;
constexpr int kLineCopySelectedNoMemory = 758;
constexpr int kLineCopyNoOther = 780;
constexpr int kLineRemoveNoOther = 809;
constexpr int kLineMergeBadType = 843;
constexpr int kLineHistoryNoDestination = 861;
constexpr int kLineStereoNoSnippet = 997;
constexpr int kLineRectsNoSnippet = 1018;
constexpr int kLineUsesLoopNoSnippet = 1038;

// One interleaved stereo frame holds two 16-bit samples, so it takes 4 bytes.
constexpr size_t kFrameBytes = 2 * sizeof(int16_t);

// Clamps to plus or minus 32767, so -32768 is never produced; for example, 40000 becomes 32767 and
// -40000 becomes -32767.
inline int16_t Saturate(int32_t value) { return static_cast<int16_t>(std::clamp(value, -32767, 32767)); }

// A missing chain and a chain with no effects both count as having no effects.
bool HasEffects(CZelmo* chain) { return chain && chain->NumberOfEffects() > 0; }

}  // namespace

// Scales an interleaved stereo block in place, with left samples at even positions and right
// samples at odd ones. Each product is truncated toward zero before saturation; for example, a
// gain of 1.5 on 30000 gives 45000, which is stored as 32767.
void ApplyGains(int16_t* block, uint32_t frames, float leftGain, float rightGain) {
  for (uint32_t i = 0; i < frames; ++i) {
    block[2 * i] = Saturate(static_cast<int32_t>(leftGain * static_cast<float>(block[2 * i])));
    block[2 * i + 1] = Saturate(static_cast<int32_t>(rightGain * static_cast<float>(block[2 * i + 1])));
  }
}

// The identifier comes from GetUniqueTickCount when the track is built, and the list mode is
// passed on to the snippet list.
CAudioTrack::CAudioTrack(int listMode) : identifier_(GetUniqueTickCount()), listMode_(listMode) {
  snippets_.SetListMode(listMode);
}

CAudioTrack::~CAudioTrack() { FreeRing(); }

// Keeps at most kMaxDescription characters of a NUL-terminated string and returns the position
// just past its terminator, so consecutive strings can be read in turn; for example, reading from
// "ab" followed by "cd" returns a pointer to the 'c'. A null text returns null and leaves
// description unchanged.
const char* CAudioTrack::ReadDescription(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  description.assign(text, std::min(length, kMaxDescription));
  return text + length + 1;
}

void CAudioTrack::SetType(int32_t type) {
  type_ = type;
  // Setting the loop-based type always disarms the track; other types leave armed as it is.
  if (type == kTypeLoopBased) armed = 0;
}

// Frees any current ring, then reserves and commits blocks slots of frames plus kChainSlackFrames
// frames each; for example, 4 slots of 512 frames take 4 × (512 + slack) × 4 bytes. A count of
// zero or less returns 3 without a report. A failed reserve or commit also leaves no ring, because
// ring_ is replaced only on success.
int CAudioTrack::AllocateRing(int blocks, uint32_t frames) {
  FreeRing();
  if (blocks <= 0) return 3;
  const uint32_t stride = frames + kChainSlackFrames;
  const size_t bytes = static_cast<size_t>(blocks) * stride * kFrameBytes;
  platform::CPageBuffer ring;
  if (!ring.Reserve(bytes) || !ring.Commit(0, bytes)) {
    ReportError(__FILE__, kLineRingNoMemory, "");
    return 3;
  }
  // The position counters restart only once the new buffer is in place.
  ring_ = std::move(ring);
  silentSlots_ = 0;
  ringStride_ = stride;
  ringBlockCount_ = static_cast<uint16_t>(blocks);
  ringIndex_ = 0;
  blocksRendered_ = 0;
  return 1;
}

// Returns 1 whether or not a ring was held; a failed decommit or release is reported but does not
// change the result.
int CAudioTrack::FreeRing() {
  if (!ring_.IsReserved()) return 1;
  // The size is worked out before the fields that describe it are zeroed.
  const size_t bytes = static_cast<size_t>(ringBlockCount_) * ringStride_ * kFrameBytes;
  ringStride_ = 0;
  ringBlockCount_ = 0;
  ringIndex_ = 0;
  if (!ring_.Decommit(0, bytes)) ReportError(__FILE__, kLineRingDecommit, "");
  if (!ring_.Release()) ReportError(__FILE__, kLineRingRelease, "");
  return 1;
}

// A loop-kind snippet makes the track loop-based and any other kind makes it extended, so the
// snippet added last decides the type.
int CAudioTrack::AddSnippet(std::shared_ptr<CAudioSnippet> snippet) {
  if (!snippet) {
    ReportError(__FILE__, kLineAddNoSnippet, "");
    return 3;
  }
  type_ = snippet->kind == CAudioSnippet::kKindLoop ? kTypeLoopBased : kTypeExtended;
  return snippets_.AddSnippet(std::move(snippet));
}

// Null entries are reported and skipped, which makes the result 3, while the others still go in;
// the type follows the last non-null snippet. A failure from the snippet list also gives 3.
int CAudioTrack::AddSnippets(const std::vector<std::shared_ptr<CAudioSnippet>>& snippets) {
  int result = 1;
  std::vector<std::shared_ptr<CAudioSnippet>> present;
  present.reserve(snippets.size());
  for (const auto& snippet : snippets) {
    if (!snippet) {
      ReportError(__FILE__, kLineAddNoSnippet, "");
      result = 3;
      continue;
    }
    type_ = snippet->kind == CAudioSnippet::kKindLoop ? kTypeLoopBased : kTypeExtended;
    present.push_back(snippet);
  }
  return snippets_.AddSnippets(present) == 1 ? result : 3;
}

// Track index i uses chain slot i+1, because slot 0 is not a track's. A negative index, or one
// whose slot would reach kEffectChainCount, gives no chain.
CZelmo* CAudioTrack::Chain() const {
  if (!chains_ || index < 0 || index + 1 >= kEffectChainCount) return nullptr;
  return (*chains_)[index + 1].get();
}

// Offsets count samples, two per frame: slot 2 with a stride of 600 frames starts 2400 samples in.
int16_t* CAudioTrack::RingBlock(uint16_t slot) const {
  return static_cast<int16_t*>(ring_.Data()) + static_cast<size_t>(slot) * ringStride_ * 2;
}

int16_t* CAudioTrack::Scratch() {
  // Handing out the current block for writing clears its silence bit, since its contents are about
  // to change. Slots 64 and above have no bit.
  if (ringIndex_ < 64) silentSlots_ &= ~(uint64_t{1} << ringIndex_);
  return RingBlock(ringIndex_);
}

// The meters read the ring, so a block passed over still leaves silence
// there; once zeroed, a ring block stays silent until something writes it.
int16_t* CAudioTrack::SilentScratch() {
  int16_t* scratch = RingBlock(ringIndex_);
  // Slots past 63 get a zero bit, so the test below always fails for them and they are zeroed on
  // every call.
  const uint64_t bit = ringIndex_ < 64 ? uint64_t{1} << ringIndex_ : 0;
  if (!(silentSlots_ & bit)) {
    std::memset(scratch, 0, static_cast<size_t>(ringStride_) * kFrameBytes);
    silentSlots_ |= bit;
  }
  return scratch;
}

// Caps a demand at the ring stride and reports the first overflow only once per track; for
// example, with a stride of 600, a demand of 700 becomes 600.
uint32_t CAudioTrack::FitRing(uint32_t frames) {
  if (frames <= ringStride_) return frames;
  if (!overflowReported_) {
    overflowReported_ = true;
    ReportError(__FILE__, __LINE__, "A block and its effects' read-ahead do not fit the track's buffer.");
  }
  return ringStride_;
}

void CAudioTrack::AdvanceRing(uint32_t frames) {
  // The max with 1 keeps the modulo from dividing by zero when no ring blocks are counted.
  ringIndex_ = static_cast<uint16_t>((ringIndex_ + 1) % std::max<uint16_t>(ringBlockCount_, 1));
  ++blocksRendered_;
  // What a chain asks beyond the block is read ahead: the snippets run that
  // far in front of the mix, so the chain's latency never delays the output.
  // The block is the device's (the mixer keeps blockFrames_ equal to it).
  if (frames > blockFrames_) trackOffset_ += frames - blockFrames_;
}

// The chain's own bypass is not asked here: a bypassed chain still reads ahead.
uint32_t CAudioTrack::PrefetchDemand(uint32_t frames, int bypass) {
  // With effects active, the chain's output size is set first so that its stated need matches this
  // block; for example, a chain needing 640 frames for a 512-frame block makes the snippets
  // prefetch 640 frames, capped at the stride.
  CZelmo* chain = Chain();
  if (bypass || !HasEffects(chain)) return FitRing(frames);
  chain->SetSizeOutputBufferSample(std::max(blockFrames_, frames));
  return FitRing(chain->GetMinSamplesNeededForOutput());
}

// Always returns 0. A disabled track, or one without a ring, prefetches nothing. The read starts
// at position plus trackOffset_, which is the read-ahead that AdvanceRing has built up.
int CAudioTrack::PrefetchBlock(uint32_t position, uint32_t frames, float pitch, int bypass) {
  if (!enabled || !ring_.IsReserved()) return 0;
  snippets_.Prefetch(position + trackOffset_, PrefetchDemand(frames, bypass), pitch, 1);
  return 0;
}

// Does the render and the add together on one thread; the mixer can also call the two halves
// separately.
int CAudioTrack::MixBlock(int16_t* mix, uint32_t position, uint32_t frames, int soloActive, int bypass) {
  if (!enabled) return 1;
  if (!mix) {
    ReportError(__FILE__, kLineMixNoBlock, "");
    return 3;
  }
  const int result = RenderForMix(position, frames, soloActive, bypass);
  if (result != 1) return result;
  return AddForMix(mix);
}

// True only when silence skipping is on and a ring exists, and either the track is disabled or,
// with no active chain, no snippet holds audio in the span. An active chain always makes the
// answer false, because that chain still has to run.
bool CAudioTrack::IsSilentFor(uint32_t position, uint32_t frames, int bypass) const {
  if (!skipSilence_ || !ring_.IsReserved()) return false;
  if (!enabled) return true;
  if (!bypass && HasEffects(Chain())) return false;
  return !snippets_.HoldsAudioIn(position + trackOffset_, std::min(frames, ringStride_));
}

int CAudioTrack::RenderForMix(uint32_t position, uint32_t frames, int soloActive, int bypass) {
  // Cleared first so that any early return leaves AddForMix with nothing to add.
  mixReady_ = false;
  if (!enabled) return 1;
  if (!ring_.IsReserved()) {
    ReportError(__FILE__, kLineMixNoRing, "");
    return 3;
  }
  CZelmo* chain = Chain();
  const bool effects = !bypass && HasEffects(chain);
  // The frame count follows the chain's need when the chain is active and not bypassed itself;
  // otherwise it is the block size. Either value is capped at the stride.
  const uint32_t m = FitRing(effects && !chain->GetBypass() ? chain->GetMinSamplesNeededForOutput() : frames);
  // The track is heard unless it is muted or, while some track is soloed, it is not soloed itself.
  const bool heard = !mute && !(soloActive && !solo);

  // With no snippet in the block there is nothing to render or scale. The
  // snippets advance whether or not the track is heard.
  const bool sounding = !skipSilence_ || snippets_.HoldsAudioIn(position + trackOffset_, m);
  // A span with no audio gets the zeroed block, which is zeroed only if its silence bit was not
  // already set.
  int16_t* scratch = sounding ? Scratch() : SilentScratch();
  if (sounding) {
    snippets_.Render(scratch, position + trackOffset_, m);
    if (!heard) {
      // A track that is not heard still renders, so its snippets advance, and its block is then
      // zeroed again. Scratch has just cleared the silence bit, so the memset runs.
      SilentScratch();
    } else {
      const float left = leftGain, right = rightGain;
      if (left != 1.0f || right != 1.0f) ApplyGains(scratch, m, left, right);
    }
  }
  // A muted track's chain still runs, on silence, so its tails stay in time;
  // with every effect bypassed its envelopes still keep their place.
  if (effects) {
    // Scratch returns the same block as above, and the chain processes it in place.
    chain->ProcessAudio(Scratch(), m);
  } else if (bypass && HasEffects(chain)) {
    // A bypassed chain is stepped forward by m frames without processing.
    chain->SkipAudio(m);
  }
  renderedFrames_ = m;
  // mixFrames_ is the part added to the mix, which is only the block itself; renderedFrames_ also
  // includes the read-ahead and drives AdvanceRing.
  mixFrames_ = std::min(frames, ringStride_);
  // The add is skipped only when the block is known to be zero: skipping is on, no chain ran, and
  // the track either had no audio or was not heard.
  mixSilent_ = skipSilence_ && !effects && (!sounding || !heard);
  mixReady_ = true;
  return 1;
}

// Adds at most once per render: mixReady_ is cleared here, so a second call returns 1 without
// touching the mix or the ring. The ring advances even when a silent block is not added, so
// ringIndex_ stays in step with the blocks rendered.
int CAudioTrack::AddForMix(int16_t* mix) {
  if (!mixReady_) return 1;
  mixReady_ = false;
  if (!mixSilent_) AddSaturated(mix, RingBlock(ringIndex_), mixFrames_);
  AdvanceRing(renderedFrames_);
  return 1;
}

int CAudioTrack::PrefetchAll(uint32_t position, uint32_t frames) {
  if (!ring_.IsReserved()) return 0;
  // Prefetches with pitch 0 and a final argument of 0, unlike the mixer's call, which passes the
  // project pitch and 1.
  return snippets_.Prefetch(position + trackOffset_, FitRing(frames), 0.0f, 0);
}

int CAudioTrack::RenderInto(int16_t* block, uint32_t position, uint32_t frames) {
  // Shifts the position by trackOffset_ here, while the selected-only render passes the position
  // unchanged.
  return RenderAlone(block, position + trackOffset_, frames, false, kLineRenderNoBlock, kLineRenderNoRing);
}

int CAudioTrack::PrefetchSelected(uint32_t position, uint32_t frames) {
  if (!enabled || !ring_.IsReserved()) return 0;
  return snippets_.PrefetchSelected(position, FitRing(frames));
}

int CAudioTrack::RenderSelectedInto(int16_t* block, uint32_t position, uint32_t frames) {
  if (!enabled) return 1;
  return RenderAlone(block, position, frames, true, kLineSelectedNoBlock, kLineSelectedNoRing);
}

// Renders into the scratch block and adds it into block with saturation (as
// the mixer does), without gains or effects.
int CAudioTrack::RenderAlone(int16_t* block, uint32_t position, uint32_t frames, bool selectedOnly, int noBlockLine,
                             int noRingLine) {
  if (!block) {
    ReportError(__FILE__, noBlockLine, "");
    return 3;
  }
  if (!ring_.IsReserved()) {
    ReportError(__FILE__, noRingLine, "");
    return 3;
  }
  // The cap is applied once, so the render, the add and the advance all use the same count.
  frames = FitRing(frames);
  int16_t* scratch = Scratch();
  if (selectedOnly) {
    snippets_.RenderSelected(scratch, position, frames);
  } else {
    snippets_.Render(scratch, position, frames);
  }
  AddSaturated(block, scratch, frames);
  AdvanceRing(frames);
  return 1;
}

int CAudioTrack::PrefetchSnippetWithEffects(uint32_t identifier, uint32_t position, uint32_t frames, float pitch,
                                            int bypass) {
  if (!ring_.IsReserved()) return 0;
  return snippets_.PrefetchSnippet(identifier, position + trackOffset_, PrefetchDemand(frames, bypass), pitch);
}

int CAudioTrack::RenderSnippetWithEffects(uint32_t identifier, int16_t* block, uint32_t position, uint32_t frames,
                                          int bypass) {
  if (!enabled) return 1;
  if (!block) {
    ReportError(__FILE__, kLineSnippetNoBlock, "");
    return 3;
  }
  if (!ring_.IsReserved()) {
    ReportError(__FILE__, kLineSnippetNoRing, "");
    return 3;
  }
  int16_t* scratch = Scratch();
  CZelmo* chain = Chain();
  const bool effects = !bypass && HasEffects(chain);
  const uint32_t m = FitRing(effects && !chain->GetBypass() ? chain->GetMinSamplesNeededForOutput() : frames);
  // Only the block itself is added to the output, while m, which may include the chain's
  // read-ahead, is rendered, scaled, processed and advanced.
  frames = std::min(frames, ringStride_);
  snippets_.RenderSnippet(identifier, scratch, position + trackOffset_, m);
  const float left = leftGain, right = rightGain;
  if (left != 1.0f || right != 1.0f) ApplyGains(scratch, m, left, right);
  if (effects) chain->ProcessAudio(scratch, m);
  AddSaturated(block, scratch, frames);
  AdvanceRing(m);
  return 1;
}

int CAudioTrack::ResetPlayback() {
  // Drops the read-ahead offset and the ring position so the next block starts at the given
  // position itself; the silence bits and ring contents are kept.
  trackOffset_ = 0;
  ringIndex_ = 0;
  blocksRendered_ = 0;
  snippets_.StopAllProcessors();
  return 0;
}

int CAudioTrack::GetSelectionMoveLimits(uint32_t* lowest, uint32_t* highest, uint32_t* firstStart,
                                        uint32_t* lastEnd) {
  return snippets_.GetSelectionMoveLimits(lowest, highest, firstStart, lastEnd);
}

int CAudioTrack::MoveMatchingTo(uint32_t frame, const CAudioTrack* other) {
  // A null other passes a null snippet list on.
  return snippets_.MoveMatchingTo(frame, other ? &other->snippets_ : nullptr);
}

// Gives other the same snippet objects, not copies. Stops at the first failure, and any snippets
// added before it stay in other.
int CAudioTrack::AddSelectedSnippetsTo(CAudioTrack* other) const {
  if (!other) {
    ReportError(__FILE__, kLineShareNoOther, "");
    return 3;
  }
  for (const auto& s : snippets_.Snippets()) {
    if (s->selected && other->AddSnippet(s) != 1) return 3;
  }
  return 1;
}

// Adds fresh snippets that carry each selected snippet's attributes, so later edits on either
// track do not reach the other.
int CAudioTrack::CopySelectedSnippetsTo(CAudioTrack* other) const {
  if (!other) {
    ReportError(__FILE__, kLineCopySelectedNoOther, "");
    return 3;
  }
  for (const auto& s : snippets_.Snippets()) {
    if (s->selected && AddPlainCopy(*s, other) != 1) return 3;
  }
  return 1;
}

// The settings are copied only after every snippet was added.
int CAudioTrack::CopyTo(CAudioTrack* other) const {
  if (!other) {
    ReportError(__FILE__, kLineCopyNoOther, "");
    return 3;
  }
  for (const auto& s : snippets_.Snippets()) {
    if (other->AddSnippet(s) != 1) return 3;
  }
  CopySettingsTo(other);
  return 1;
}

int CAudioTrack::CopyPlainTo(CAudioTrack* other) const {
  if (!other) {
    ReportError(__FILE__, kLineCopyNoOther, "");
    return 3;
  }
  for (const auto& s : snippets_.Snippets()) {
    if (AddPlainCopy(*s, other) != 1) return 3;
  }
  CopySettingsTo(other);
  return 1;
}

// The gains are atomics, read with load. Colors, flags, index and chain are not copied.
void CAudioTrack::CopySettingsTo(CAudioTrack* other) const {
  other->description = description;
  other->type_ = type_;
  other->leftGain = leftGain.load();
  other->rightGain = rightGain.load();
  other->snippets_.trackPitch = snippets_.trackPitch;
}

int CAudioTrack::AddPlainCopy(const CAudioSnippet& snippet, CAudioTrack* other) {
  // Allocated with nothrow, so a lack of memory is reported and returns 3 instead of throwing.
  std::shared_ptr<CAudioSnippet> copy(new (std::nothrow) CAudioSnippet);
  if (!copy) {
    ReportError(__FILE__, kLineCopySelectedNoMemory, "");
    return 3;
  }
  snippet.CopyAttributesTo(copy.get());
  return other->AddSnippet(std::move(copy));
}

int CAudioTrack::RemoveSnippetsOf(const CAudioTrack* other) {
  if (!other) {
    ReportError(__FILE__, kLineRemoveNoOther, "");
    return 3;
  }
  // Removal goes by snippet identifier; identifiers this track does not hold are passed to the
  // list as well.
  for (const auto& s : other->snippets_.Snippets()) snippets_.RemoveSnippet(s->GetIdentifier());
  return 1;
}

int CAudioTrack::MergeFrom(const CAudioTrack* other) {
  // Only a track with the same index and at least one snippet is merged. An unknown type is
  // reported, but the snippets are still added and this track keeps its own type. Returns 0 in
  // every case.
  if (!other || other->index != index || other->snippets_.GetCount() == 0) return 0;
  if (other->type_ != kTypeExtended && other->type_ != kTypeLoopBased) {
    ReportError(__FILE__, kLineMergeBadType, "");
  } else {
    type_ = other->type_;
  }
  for (const auto& s : other->snippets_.Snippets()) snippets_.AddSnippet(s);
  return 0;
}

// Fills destination with frames frames that end at frame within a ring slot. Zeroing comes first,
// so anything unavailable stays silent, and a bad slot or a missing ring returns 1 with all zeros.
// For example, frame 100 and frames 300 take the slot's first 100 frames for the end, and the 200
// frames before them from the end of the previous slot's block.
int CAudioTrack::GetRingHistory(int slot, uint32_t frame, int16_t* destination, uint32_t frames) const {
  if (!destination) {
    ReportError(__FILE__, kLineHistoryNoDestination, "");
    return 3;
  }
  std::memset(destination, 0, static_cast<size_t>(frames) * kFrameBytes);
  if (!ring_.IsReserved() || slot < 0 || slot >= ringBlockCount_) return 1;
  frame = std::min(frame, ringStride_);
  const int16_t* block = RingBlock(static_cast<uint16_t>(slot));
  if (frame >= frames) {
    std::memcpy(destination, block + static_cast<size_t>(frame - frames) * 2, static_cast<size_t>(frames) * kFrameBytes);
    return 1;
  }
  // The part before the block's start is the end of the block rendered before it.
  const uint32_t earlier = frames - frame;
  // With fewer than two blocks rendered, or a single slot, there is no earlier block, and the
  // leading part stays zero.
  if (blocksRendered_ >= 2 && ringBlockCount_ >= 2) {
    const uint16_t previous = static_cast<uint16_t>((slot + ringBlockCount_ - 1) % ringBlockCount_);
    // At most one block's worth comes from the previous slot, counted back from blockFrames_; for
    // example, with earlier 200 and blockFrames_ 512, frames 312 to 511 land in destination frames
    // 0 to 199.
    const uint32_t available = std::min(earlier, blockFrames_);
    std::memcpy(destination + static_cast<size_t>(earlier - available) * 2,
                RingBlock(previous) + static_cast<size_t>(blockFrames_ - available) * 2,
                static_cast<size_t>(available) * kFrameBytes);
  }
  std::memcpy(destination + static_cast<size_t>(earlier) * 2, block, static_cast<size_t>(frame) * kFrameBytes);
  return 1;
}

int CAudioTrack::ToggleMute() {
  // Returns the new state.
  mute = mute ? 0 : 1;
  return mute;
}

int CAudioTrack::ToggleSolo() {
  solo = solo ? 0 : 1;
  return solo;
}

// Stops with 3 at the first null entry, so later snippets keep their rects.
int CAudioTrack::ClearScreenRects() {
  for (const auto& s : snippets_.Snippets()) {
    if (!s) {
      ReportError(__FILE__, kLineRectsNoSnippet, "");
      return 3;
    }
    s->ClearScreenRects();
  }
  return 1;
}

// Returns 1 at the first two-channel snippet, 0 if there is none, and 3 at a null entry before
// either.
int CAudioTrack::HasStereoSource() const {
  for (const auto& s : snippets_.Snippets()) {
    if (!s) {
      ReportError(__FILE__, kLineStereoNoSnippet, "");
      return 3;
    }
    if (s->GetChannels() == 2) return 1;
  }
  return 0;
}

// Only loop snippets with a loop attached can match; a null entry is reported and answers false.
bool CAudioTrack::UsesLoop(uint32_t loopIdentifier) const {
  for (const auto& s : snippets_.Snippets()) {
    if (!s) {
      ReportError(__FILE__, kLineUsesLoopNoSnippet, "");
      return false;
    }
    const auto* loopSnippet = dynamic_cast<const CAudioSnippetLoop*>(s.get());
    if (loopSnippet && loopSnippet->GetLoop() && loopSnippet->GetLoop()->GetIdentifier() == loopIdentifier) {
      return true;
    }
  }
  return false;
}

void CAudioTrack::Clear() {
  // Resets content and mix settings only; the index, identifier, ring, colors and chain stay.
  // Afterwards, only track 0 is selected.
  snippets_.RemoveAllSnippets();
  leftGain = 1.0f;
  rightGain = 1.0f;
  type_ = kTypeExtended;
  description.clear();
  armed = 0;
  solo = 0;
  mute = 0;
  enabled = 1;
  selected = index == 0 ? 1 : 0;
}
