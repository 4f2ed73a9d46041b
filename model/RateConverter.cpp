#include "RateConverter.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {

// The low-pass: flat to 90 % of the new half rate, at least 80 dB down from
// that half on (Kaiser window, beta for 80 dB).
constexpr double kPassFraction = 0.90;
constexpr double kStopDb = 80.0;
constexpr double kKaiserBeta = 0.1102 * (kStopDb - 8.7);
// Ratios of large primes round their phase to the nearest of this many; the
// timing error stays below 1/4096 frame.
constexpr uint32_t kMostPhases = 2048;
// Input taken between two runs of the filter, so the history stays in cache.
constexpr uint32_t kChunkFrames = 8192;

double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 64 && term > 1e-12 * sum; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// Both channels share each load of the coefficients; taps is a multiple of 8.
template <int C>
void Dot(const float* coef, const float* const* planes, size_t at, uint32_t taps, float* result) {
  __m128 acc[C][2];
  for (int c = 0; c < C; ++c) acc[c][0] = acc[c][1] = _mm_setzero_ps();
  for (uint32_t k = 0; k < taps; k += 8) {
    const __m128 h0 = _mm_loadu_ps(coef + k);
    const __m128 h1 = _mm_loadu_ps(coef + k + 4);
    for (int c = 0; c < C; ++c) {
      const float* x = planes[c] + at + k;
      acc[c][0] = _mm_add_ps(acc[c][0], _mm_mul_ps(h0, _mm_loadu_ps(x)));
      acc[c][1] = _mm_add_ps(acc[c][1], _mm_mul_ps(h1, _mm_loadu_ps(x + 4)));
    }
  }
  for (int c = 0; c < C; ++c) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_add_ps(acc[c][0], acc[c][1]));
    result[c] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  }
}

template <int C>
__attribute__((target("avx"))) void DotAvx(const float* coef, const float* const* planes, size_t at, uint32_t taps,
                                           float* result) {
  __m256 acc[C][2];
  for (int c = 0; c < C; ++c) acc[c][0] = acc[c][1] = _mm256_setzero_ps();
  uint32_t k = 0;
  for (; k + 16 <= taps; k += 16) {
    const __m256 h0 = _mm256_loadu_ps(coef + k);
    const __m256 h1 = _mm256_loadu_ps(coef + k + 8);
    for (int c = 0; c < C; ++c) {
      const float* x = planes[c] + at + k;
      acc[c][0] = _mm256_add_ps(acc[c][0], _mm256_mul_ps(h0, _mm256_loadu_ps(x)));
      acc[c][1] = _mm256_add_ps(acc[c][1], _mm256_mul_ps(h1, _mm256_loadu_ps(x + 8)));
    }
  }
  if (k < taps) {
    const __m256 h0 = _mm256_loadu_ps(coef + k);
    for (int c = 0; c < C; ++c) {
      acc[c][0] = _mm256_add_ps(acc[c][0], _mm256_mul_ps(h0, _mm256_loadu_ps(planes[c] + at + k)));
    }
  }
  for (int c = 0; c < C; ++c) {
    const __m256 both = _mm256_add_ps(acc[c][0], acc[c][1]);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_add_ps(_mm256_castps256_ps128(both), _mm256_extractf128_ps(both, 1)));
    result[c] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  }
}

struct DotKernels {
  CRateConverter::DotKernel mono, stereo;
};

// The widest the processor has, chosen once.
const DotKernels& Kernels() {
  static const DotKernels chosen = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx")) return DotKernels{DotAvx<1>, DotAvx<2>};
    return DotKernels{Dot<1>, Dot<2>};
  }();
  return chosen;
}

// Rounded to the nearest, halves away from zero.
int16_t ToSample(float value) {
  const float clamped = std::clamp(value, -32768.0f, 32767.0f);
  return static_cast<int16_t>(clamped + (clamped < 0 ? -0.5f : 0.5f));
}

}  // namespace

void CRateConverter::Setup(uint16_t channels, uint32_t fromHz, uint32_t toHz, uint32_t blockFrames) {
  channels_ = channels == 1 ? 1 : 2;
  blockFrames_ = blockFrames;
  lowering_ = toHz < fromHz && toHz > 0;
  table_.clear();
  if (!lowering_) {
    raising_.SetSizeOutputBufferSample(blockFrames);
    raising_.SetChannels(static_cast<int16_t>(channels_));
    raising_.SetRateRatio(toHz, fromHz);
    raising_.Init();
    return;
  }
  const uint32_t common = std::gcd(fromHz, toHz);
  up_ = toHz / common;
  down_ = fromHz / common;
  phases_ = std::min(up_, kMostPhases);
  dot_ = channels_ == 1 ? Kernels().mono : Kernels().stereo;

  // Cut-off and transition in cycles per input frame.
  const double half = 0.5 * toHz / fromHz;
  const double cutoff = half * (1.0 + kPassFraction) / 2.0;
  const double transition = half * (1.0 - kPassFraction);
  const auto length = static_cast<uint32_t>(std::ceil((kStopDb - 7.95) / (14.36 * transition))) + 1;
  taps_ = (length + 7) / 8 * 8;
  table_.assign(static_cast<size_t>(phases_) * taps_, 0.0f);
  const double reach = taps_ / 2.0;
  const double norm = BesselI0(kKaiserBeta);
  std::vector<double> h(taps_);
  for (uint32_t q = 0; q < phases_; ++q) {
    float* row = &table_[static_cast<size_t>(q) * taps_];
    double sum = 0.0;
    for (uint32_t k = 0; k < taps_; ++k) {
      // Distance from the output frame back to tap k's input frame.
      const double t = static_cast<double>(q) / phases_ + reach - 1.0 - k;
      const double r = t / reach;
      const double window = r * r >= 1.0 ? 0.0 : BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / norm;
      const double x = 2.0 * cutoff * t;
      h[k] = 2.0 * cutoff * (x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x)) * window;
      sum += h[k];
    }
    // Each phase passes a constant level unchanged.
    for (uint32_t k = 0; k < taps_; ++k) row[k] = static_cast<float>(h[k] / sum);
  }
  const size_t room = taps_ + kChunkFrames + static_cast<size_t>(blockFrames) * down_ / up_ + 16;
  for (auto& plane : planes_) plane.assign(room, 0.0f);
  Reset();
}

void CRateConverter::Reset() {
  if (!lowering_) {
    raising_.Reset();
    return;
  }
  first_ = 0;
  held_ = 0;
  fed_ = made_ = 0;
  base_ = 0;
  offset_ = 0;
  ended_ = false;
}

void CRateConverter::Process(const int16_t* in, uint32_t inFrames, int16_t* out, uint32_t capacity,
                             uint32_t* produced) {
  *produced = 0;
  if (!lowering_) {
    raising_.ProcessAudio(in, inFrames, out, capacity, produced);
    return;
  }
  if (ended_) return;
  // In chunks while the output has room; once it is full the rest is only kept.
  uint32_t taken = 0;
  do {
    const uint32_t n = *produced < capacity ? std::min(kChunkFrames, inFrames - taken) : inFrames - taken;
    Append(in + static_cast<size_t>(taken) * channels_, n);
    taken += n;
    *produced += Produce(out + static_cast<size_t>(*produced) * channels_, capacity - *produced, UINT64_MAX);
  } while (taken < inFrames);
}

void CRateConverter::Flush(int16_t* out, uint32_t capacity, uint32_t* produced) {
  *produced = 0;
  if (!lowering_) {
    raising_.FlushStorage(out, capacity, produced);
    return;
  }
  if (!ended_) {
    // Past the end the last frame holds, as the first did before the start.
    if (fed_ > 0) AppendLastFrame(taps_ / 2 + 2);
    ended_ = true;
  }
  const uint64_t total = (fed_ * up_ + down_ - 1) / down_;
  *produced = Produce(out, capacity, total);
}

void CRateConverter::Compact() {
  const int64_t needed = base_ - static_cast<int64_t>(taps_ / 2) + 1;
  const int64_t drop = std::clamp<int64_t>(needed - first_, 0, held_);
  if (drop == 0) return;
  for (int c = 0; c < channels_; ++c) {
    std::memmove(planes_[c].data(), planes_[c].data() + drop, sizeof(float) * (held_ - drop));
  }
  first_ += drop;
  held_ -= static_cast<uint32_t>(drop);
}

void CRateConverter::Append(const int16_t* in, uint32_t frames) {
  if (frames == 0) return;
  if (fed_ == 0 && held_ == 0) {
    // Before the stream the first frame holds, so a take that starts loud does not ring.
    const uint32_t lead = taps_ / 2 - 1;
    for (int c = 0; c < channels_; ++c) std::fill_n(planes_[c].data(), lead, static_cast<float>(in[c]));
    first_ = -static_cast<int64_t>(lead);
    held_ = lead;
  }
  Compact();
  if (held_ + frames > planes_[0].size()) {
    for (int c = 0; c < channels_; ++c) planes_[c].resize(held_ + frames);
  }
  for (int c = 0; c < channels_; ++c) {
    float* to = planes_[c].data() + held_;
    for (uint32_t i = 0; i < frames; ++i) to[i] = in[static_cast<size_t>(i) * channels_ + c];
  }
  held_ += frames;
  fed_ += frames;
}

void CRateConverter::AppendLastFrame(uint32_t times) {
  Compact();
  if (held_ + times > planes_[0].size()) {
    for (int c = 0; c < channels_; ++c) planes_[c].resize(held_ + times);
  }
  for (int c = 0; c < channels_; ++c) {
    std::fill_n(planes_[c].data() + held_, times, planes_[c][held_ - 1]);
  }
  held_ += times;
}

uint32_t CRateConverter::Produce(int16_t* out, uint32_t capacity, uint64_t limit) {
  const float* planes[2] = {planes_[0].data(), planes_[1].data()};
  const int64_t reach = taps_ / 2;
  const int64_t end = first_ + held_;
  uint32_t made = 0;
  while (made < capacity && made_ < limit) {
    // The phase nearest the exact position; rounding up lands on the next frame.
    uint64_t q = offset_;
    int64_t at = base_;
    if (phases_ != up_) {
      q = (offset_ * phases_ * 2 + up_) / (2ull * up_);
      if (q == phases_) {
        q = 0;
        ++at;
      }
    }
    if (at + reach >= end) break;
    float value[2];
    dot_(table_.data() + q * taps_, planes, static_cast<size_t>(at - reach + 1 - first_), taps_, value);
    for (int c = 0; c < channels_; ++c) out[static_cast<size_t>(made) * channels_ + c] = ToSample(value[c]);
    ++made;
    ++made_;
    offset_ += down_;
    base_ += static_cast<int64_t>(offset_ / up_);
    offset_ %= up_;
  }
  return made;
}
