// The rate converter of imports and exports: one stream of interleaved 16-bit
// frames, mono or stereo, from one rate to another.
//
// Raising the rate interpolates linearly through a CTarvex, as playback's own
// rate stage does. Lowering it filters first: a windowed-sinc low-pass that
// stops at the new rate's half, evaluated only at the output frames
// (polyphase), so nothing above that half folds back into what is kept.
// Output frame k sits at k x from / to of the input, counted exactly, and a
// stream of n frames gives ceil(n x to / from) frames once flushed.
//
// Threads: none inside and no lock; the user-interface thread runs imports and
// exports. Setup allocates; Process and Flush allocate only when a caller
// holds back more input than one block needs.
#pragma once

#include <cstdint>
#include <vector>

#include "tarvex.h"

class CRateConverter {
 public:
  // Output blocks of up to blockFrames; rates of 0 are the caller's to refuse.
  void Setup(uint16_t channels, uint32_t fromHz, uint32_t toHz, uint32_t blockFrames);
  // Forgets the stream, keeps the set-up.
  void Reset();

  uint16_t Channels() const { return channels_; }
  uint32_t BlockFrames() const { return blockFrames_; }
  bool LowersTheRate() const { return lowering_; }

  // Takes all inFrames of in and writes at most capacity frames to out; what
  // does not fit waits for the next call. in and out may be one buffer.
  void Process(const int16_t* in, uint32_t inFrames, int16_t* out, uint32_t capacity, uint32_t* produced);
  // The end of the stream: call until fewer than capacity frames come back.
  void Flush(int16_t* out, uint32_t capacity, uint32_t* produced);

 // The filter's sum for each channel of one output frame.
  using DotKernel = void (*)(const float* coef, const float* const* planes, size_t at, uint32_t taps, float* result);

 private:
  void Append(const int16_t* in, uint32_t frames);
  void AppendLastFrame(uint32_t times);
  uint32_t Produce(int16_t* out, uint32_t capacity, uint64_t limit);
  void Compact();

  CTarvex raising_;
  bool lowering_ = false;
  uint16_t channels_ = 2;
  uint32_t blockFrames_ = 0;

  // The low-pass: phases x taps coefficients; output k uses phase
  // (k x from mod to) scaled to the table.
  uint32_t up_ = 1, down_ = 1;  // to / gcd, from / gcd
  uint32_t phases_ = 1, taps_ = 0;
  DotKernel dot_ = nullptr;
  std::vector<float> table_;
  // Input history, one plane per channel; plane index i holds input frame
  // first_ + i (frames before the stream repeat its first frame).
  std::vector<float> planes_[2];
  int64_t first_ = 0;
  uint32_t held_ = 0;
  uint64_t fed_ = 0;      // input frames taken this stream
  uint64_t made_ = 0;     // output frames handed out this stream
  int64_t base_ = 0;      // input frame at or before the next output frame
  uint64_t offset_ = 0;   // how far past base_, in 1/up_ of a frame
  bool ended_ = false;
};
