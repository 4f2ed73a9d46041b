/*
 * Builds one table of function pointers (DspKernels) per instruction set from a shared group of
 * inline loop bodies. DSP_KERNEL_SET wraps each body in an entry point carrying a target
 * attribute, so the compiler vectorises the same loop for that target's lanes. The sample kernels
 * work on 16-bit samples and clip through ClipSample. The transform kernels run the radix-2 stages
 * of a complex FFT held as separate re/im arrays, plus the real-FFT split and merge. Kernels()
 * picks AVX-512, else AVX2, else the plain set on its first call, after asking the processor once
 * which it supports.
 */
#include "DspKernels.h"

#include <algorithm>
#include <cstddef>

#include "DspMath.h"

namespace {

// Forcing inlining puts a copy of each body inside every target-attributed wrapper, where it is
// compiled with that wrapper's instruction set; an out-of-line call would run one default-target
// copy for every set.
#define DSP_BODY __attribute__((always_inline)) inline

// __restrict promises that out and in do not overlap, which lets the loop be vectorised; callers
// must pass disjoint runs. The sum is taken in float and clipped once per sample.
DSP_BODY void AddScaledBody(short* __restrict out, const short* __restrict in, uint32_t count, float gain) {
  for (uint32_t k = 0; k < count; ++k) out[k] = ClipSample(static_cast<float>(out[k]) + gain * static_cast<float>(in[k]));
}

// Only one array is used here, so there is nothing to mark __restrict.
DSP_BODY void ScaleBody(short* out, uint32_t count, float gain) {
  for (uint32_t k = 0; k < count; ++k) out[k] = ClipSample(gain * static_cast<float>(out[k]));
}

// ClipSample before its narrowing to short.
DSP_BODY int ClipToInt(float x) { return static_cast<int>(std::min(32767.0f, std::max(-32767.0f, x))); }

// The same float arithmetic as AddScaledBody, but it writes an int accumulator so that a chunk can
// take every tap before it is narrowed back to short.
DSP_BODY void AccumulateTap(int* __restrict acc, const short* __restrict in, uint32_t count, float gain) {
  for (uint32_t k = 0; k < count; ++k) acc[k] = ClipToInt(static_cast<float>(acc[k]) + gain * static_cast<float>(in[k]));
}

// Loads a chunk of the output into the accumulator; the values are exact, since every short fits
// in an int and in a float.
DSP_BODY void Widen(int* __restrict acc, const short* __restrict in, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) acc[k] = in[k];
}

// Each accumulator value came from a short or from ClipToInt, so it is within short range and the
// cast keeps it unchanged.
DSP_BODY void Narrow(short* __restrict out, const int* __restrict acc, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) out[k] = static_cast<short>(acc[k]);
}

// Between the taps the samples are held as int rather than short: each step's
// result is in range either way, so the bits match one pass a tap.
DSP_BODY void AddTapsBody(short* out, uint32_t frames, float dry, const DspTap* taps, uint32_t tapCount) {
  constexpr uint32_t kChunk = 512;  // a chunk of samples stays in the nearest cache across the taps
  // 512 ints, 2 KiB on the stack, aligned for 32-byte vector loads and stores.
  alignas(32) int acc[kChunk];
  // The last chunk may be shorter. For example, 1200 frames run as [0,512), [512,1024) and
  // [1024,1200), the last with length 176.
  for (uint32_t from = 0; from < frames; from += kChunk) {
    const uint32_t to = std::min(frames, from + kChunk);
    const uint32_t length = to - from;
    Widen(acc, out + from, length);
    // When dry is exactly 1 the scaling is skipped, which keeps the header's rule that scale is
    // applied only when dry is not 1.
    if (dry != 1.0f) {
      for (uint32_t k = 0; k < length; ++k) acc[k] = ClipToInt(dry * static_cast<float>(acc[k]));
    }
    for (uint32_t i = 0; i < tapCount; ++i) {
      const DspTap& tap = taps[i];
      // The overlap of the tap's output range [first, first + count) with this chunk. The sum is
      // taken in 64 bits so that first + count cannot wrap. For example, a tap with first 700 and
      // count 1000 meets chunk [512,1024) at [700,1024), and chunk [1024,1536) at [1024,1536) from
      // in offset 324.
      const uint32_t lo = std::max(from, tap.first);
      const uint32_t hi = static_cast<uint32_t>(std::min<uint64_t>(to, uint64_t{tap.first} + tap.count));
      // Taps are added in array order within each chunk, so every sample sees the same sequence of
      // roundings as one full pass per tap.
      if (lo < hi) AccumulateTap(acc + (lo - from), tap.in + (lo - tap.first), hi - lo, tap.gain);
    }
    Narrow(out + from, acc, length);
  }
}

// frames holds 2 * count shorts, left first in each pair; count is the number of stereo frames,
// not samples.
DSP_BODY void SplitBody(const short* __restrict frames, short* __restrict left, short* __restrict right,
                        uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    left[i] = frames[2 * i];
    right[i] = frames[2 * i + 1];
  }
}

// The inverse of SplitBody: frames must have room for 2 * count shorts.
DSP_BODY void JoinBody(const short* __restrict left, const short* __restrict right, short* __restrict frames,
                       uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    frames[2 * i] = left[i];
    frames[2 * i + 1] = right[i];
  }
}

// (xr + i xi)(cos -+ i sin), the one twiddle of every stage.
template <bool Inverse>
DSP_BODY void Twiddled(float xr, float xi, float c, float sn, float& br, float& bi) {
  // Forward multiplies by cos - i sin (e^(-i angle)), inverse by cos + i sin. For example, forward
  // gives br = xr c + xi s and bi = xi c - xr s.
  br = Inverse ? xr * c - xi * sn : xr * c + xi * sn;
  bi = Inverse ? xi * c + xr * sn : xi * c - xr * sn;
}

// One span's butterflies: the two halves (a, x) of the span in both arrays
// are disjoint runs, which lets the loop run several lanes at a time.
template <bool Inverse>
DSP_BODY void Butterflies(float* __restrict ar, float* __restrict ai, float* __restrict xr, float* __restrict xi,
                          const float* __restrict c, const float* __restrict sn, int32_t half) {
  // For each j, b is the twiddled x[j]. a[j] becomes a + b and x[j] becomes a - b, with both
  // results computed from the old values.
  for (int32_t j = 0; j < half; ++j) {
    float br, bi;
    Twiddled<Inverse>(xr[j], xi[j], c[j], sn[j], br, bi);
    const float r = ar[j], i = ai[j];
    ar[j] = r + br;
    ai[j] = i + bi;
    xr[j] = r - br;
    xi[j] = i - bi;
  }
}

// Two stages in one visit: spans s and 2 s over groups of 2 s points, each
// point's four quarters (q0 .. q3, s / 2 apart) held while both stages work
// on them. Each point meets the same operations in the same order as in two
// visits of Butterflies, so the bits are the same with half the loads and stores.
template <bool Inverse>
DSP_BODY void TwoSpans(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                       float* __restrict r2, float* __restrict i2, float* __restrict r3, float* __restrict i3,
                       const float* __restrict c, const float* __restrict sn, const float* __restrict wideC,
                       const float* __restrict wideSn, int32_t quarter) {
  // quarter is half of span s. c and sn hold span s's quarter twiddles, and wideC and wideSn hold
  // span 2 s's 2 * quarter twiddles.
  for (int32_t j = 0; j < quarter; ++j) {
    float br, bi;
    // Span s: q0 with q1, q2 with q3.
    Twiddled<Inverse>(r1[j], i1[j], c[j], sn[j], br, bi);
    const float a0r = r0[j] + br, a0i = i0[j] + bi, a1r = r0[j] - br, a1i = i0[j] - bi;
    Twiddled<Inverse>(r3[j], i3[j], c[j], sn[j], br, bi);
    const float a2r = r2[j] + br, a2i = i2[j] + bi, a3r = r2[j] - br, a3i = i2[j] - bi;
    // Span 2 s: q0 with q2 (twiddle j), q1 with q3 (twiddle s / 2 + j).
    Twiddled<Inverse>(a2r, a2i, wideC[j], wideSn[j], br, bi);
    r0[j] = a0r + br;
    i0[j] = a0i + bi;
    r2[j] = a0r - br;
    i2[j] = a0i - bi;
    // q1 lies quarter points past q0 inside the 2 s stage's first half, so its twiddle index is
    // quarter + j.
    Twiddled<Inverse>(a3r, a3i, wideC[quarter + j], wideSn[quarter + j], br, bi);
    r1[j] = a1r + br;
    i1[j] = a1i + bi;
    r3[j] = a1r - br;
    i3[j] = a1i - bi;
  }
}

// Spans 2 and 4 of one group of four points, done in one visit.
template <bool Inverse>
DSP_BODY void FirstTwoSpans(float* re, float* im) {
  // All four points are read into locals first, so the second span works on the first span's
  // results and not on the partly rewritten input.
  float r[4], i[4];
  // Span 2: twiddle 1.
  for (int32_t s = 0; s < 4; s += 2) {
    r[s] = re[s] + re[s + 1];
    i[s] = im[s] + im[s + 1];
    r[s + 1] = re[s] - re[s + 1];
    i[s + 1] = im[s] - im[s + 1];
  }
  // Span 4: twiddles 1 and -i (forward) or +i (inverse).
  for (int32_t j = 0; j < 2; ++j) {
    const float xr = r[j + 2], xi = i[j + 2];
    // Forward: (xr + i xi)(-i) = xi - i xr. Inverse: (xr + i xi)(i) = -xi + i xr. j = 0 passes x
    // through unchanged.
    const float br = j == 0 ? xr : (Inverse ? -xi : xi);
    const float bi = j == 0 ? xi : (Inverse ? xr : -xr);
    re[j] = r[j] + br;
    im[j] = i[j] + bi;
    re[j + 2] = r[j] - br;
    im[j + 2] = i[j] - bi;
  }
}

// Every stage, spans 2 and 4 written out (in one pass over the points); from
// span 8 on the twiddles of each stage are stored contiguously.
template <bool Inverse>
DSP_BODY void StagesBody(float* re, float* im, int32_t n, const float* stageCos, const float* stageSin) {
  // n is a power of two, and FFTReal passes n from 2 up. So this branch sees only n = 2, one
  // butterfly of span 2.
  if (n < 4) {
    // Span 2 alone.
    for (int32_t s = 0; s < n; s += 2) {
      const float ar = re[s], ai = im[s], br = re[s + 1], bi = im[s + 1];
      re[s] = ar + br;
      im[s] = ai + bi;
      re[s + 1] = ar - br;
      im[s + 1] = ai - bi;
    }
    return;
  }
  // From here n is a multiple of 4, so the groups of four points tile the arrays exactly.
  for (int32_t s = 0; s < n; s += 4) FirstTwoSpans<Inverse>(re + s, im + s);
  // The offset of the current stage's twiddles in stageCos and stageSin. Span 8 uses entries 0 to
  // 3, span 16 uses 4 to 11, and span 32 starts at 12, which matches the layout FFTReal::Init
  // builds.
  size_t table = 0;
  // Spans 8 and 16 with their length known here: too short for the wide
  // lanes' loop, they are vectorised whole at the width they fit.
  if (n >= 8) {
    for (int32_t s = 0; s < n; s += 8) {
      Butterflies<Inverse>(re + s, im + s, re + s + 4, im + s + 4, stageCos, stageSin, 4);
    }
    table += 4;
  }
  if (n >= 16) {
    for (int32_t s = 0; s < n; s += 16) {
      Butterflies<Inverse>(re + s, im + s, re + s + 8, im + s + 8, stageCos + table, stageSin + table, 8);
    }
    table += 8;
  }
  // From span 32 on, two stages a visit while two are left; the next stage's
  // twiddles follow this one's half a span of them.
  int32_t span = 32;
  // A pair of stages runs only while both span and 2 * span fit in n. For example, with n = 256
  // the pairs are 32/64 and 128/256, and none is left over. With n = 128, only the pair 32/64
  // fits, and span 128 is left for the single stage below.
  for (; 2 * span <= n; span *= 4) {
    const int32_t half = span / 2;
    const float* c = stageCos + table;
    const float* sn = stageSin + table;
    for (int32_t g = 0; g < n; g += 2 * span) {
      float* r = re + g;
      float* i = im + g;
      TwoSpans<Inverse>(r, i, r + half, i + half, r + span, i + span, r + span + half, i + span + half, c, sn,
                        c + half, sn + half, half);
    }
    // This skips both stages' twiddles: half entries for span s and span entries for span 2 s.
    table += static_cast<size_t>(half + span);
  }
  // A count of stages from span 32 that is odd leaves one stage, done here with plain Butterflies.
  if (span <= n) {
    const int32_t half = span / 2;
    for (int32_t s = 0; s < n; s += span) {
      Butterflies<Inverse>(re + s, im + s, re + s + half, im + s + half, stageCos + table, stageSin + table, half);
    }
  }
}

// Z = E + iO, with E and O the spectra of the even and odd samples;
// X[k] = E[k] + e^(-2 pi i k / N) O[k].
DSP_BODY void ForwardSplitBody(float* __restrict spectrum, const float* __restrict re, const float* __restrict im,
                               const float* __restrict splitCos, const float* __restrict splitSin, int32_t m) {
  // Bins 0 and m have no imaginary part and come from re[0] and im[0], which the caller writes.
  // The spectrum keeps real parts at 0 to m and imaginary parts of bin k at m + k.
  for (int32_t k = 1; k < m; ++k) {
    const float zr = re[k], zi = im[k];
    // Z[m - k] pairs with Z[k]: E = (Z[k] + conj Z[m-k]) / 2 and O = (Z[k] - conj Z[m-k]) / 2i.
    // Written out, this gives er, ei, orr and oi below.
    const float yr = re[m - k], yi = im[m - k];
    const float er = 0.5f * (zr + yr), ei = 0.5f * (zi - yi);
    const float orr = 0.5f * (zi + yi), oi = -0.5f * (zr - yr);
    const float c = splitCos[k], s = splitSin[k];
    // X = E + (c - i s) O. The real part is er + c orr + s oi, and the imaginary part is ei + c oi
    // - s orr.
    spectrum[k] = er + c * orr + s * oi;
    spectrum[m + k] = ei + c * oi - s * orr;
  }
}

// Z'[k] = (X[k] + conj X[M-k]) + i e^(2 pi i k / N) (X[k] - conj X[M-k]).
DSP_BODY void InverseSplitBody(float* __restrict re, float* __restrict im, const float* __restrict spectrum,
                               const float* __restrict splitCos, const float* __restrict splitSin, int32_t m) {
  for (int32_t k = 1; k < m; ++k) {
    const float xr = spectrum[k], xi = spectrum[m + k];
    // The imaginary part of bin m - k sits at m + (m - k), which is 2 m - k.
    const float yr = spectrum[m - k], yi = spectrum[2 * m - k];
    // d = X[k] - conj X[m-k]. Then i (c + i s)(dr + i di) adds -c di - s dr to the real part and c
    // dr - s di to the imaginary part.
    const float dr = xr - yr, di = xi + yi;
    const float c = splitCos[k], s = splitSin[k];
    re[k] = xr + yr - c * di - s * dr;
    im[k] = xi - yi + c * dr - s * di;
  }
}

// Puts re into the even samples and im into the odd ones, undoing the even/odd packing made before
// the forward transform.
DSP_BODY void InterleaveBody(const float* __restrict re, const float* __restrict im, float* __restrict signal,
                             int32_t m) {
  for (int32_t n = 0; n < m; ++n) {
    signal[2 * n] = re[n];
    signal[2 * n + 1] = im[n];
  }
}

// Each short is converted to float before the division, so the quotient is taken in float.
DSP_BODY void DivideBody(float* __restrict out, const short* __restrict in, const float* __restrict divisor,
                         int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(in[i]) / divisor[i];
}

DSP_BODY void MultiplyBody(float* __restrict x, const float* __restrict gain, int32_t count) {
  for (int32_t i = 0; i < count; ++i) x[i] *= gain[i];
}

DSP_BODY void ClipScaledBody(short* __restrict out, const float* __restrict in, float factor, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = ClipSample(in[i] * factor);
}

DSP_BODY void AddClippedBody(short* __restrict out, const short* __restrict a, const short* __restrict b,
                             int32_t count) {
  // The shorts are promoted to int before they are added, so the sum cannot wrap before it is
  // clipped. For example, 30000 + 10000 gives 40000, which ClipSample then bounds.
  for (int32_t i = 0; i < count; ++i) out[i] = ClipSample(static_cast<float>(a[i] + b[i]));
}

// One set of entry points per target; the bodies are inlined into each and
// vectorised for its lanes.
#define DSP_KERNEL_SET(Prefix, Target)                                                                          \
  Target void Prefix##AddScaled(short* out, const short* in, uint32_t count, float gain) {                       \
    AddScaledBody(out, in, count, gain);                                                                       \
  }                                                                                                            \
  Target void Prefix##Scale(short* out, uint32_t count, float gain) { ScaleBody(out, count, gain); }           \
  Target void Prefix##AddTaps(short* out, uint32_t frames, float dry, const DspTap* taps, uint32_t tapCount) {  \
    AddTapsBody(out, frames, dry, taps, tapCount);                                                             \
  }                                                                                                            \
  Target void Prefix##Split(const short* frames, short* left, short* right, uint32_t count) {                  \
    SplitBody(frames, left, right, count);                                                                     \
  }                                                                                                            \
  Target void Prefix##Join(const short* left, const short* right, short* frames, uint32_t count) {             \
    JoinBody(left, right, frames, count);                                                                      \
  }                                                                                                            \
  Target void Prefix##ForwardStages(float* re, float* im, int32_t n, const float* c, const float* s) {          \
    StagesBody<false>(re, im, n, c, s);                                                                        \
  }                                                                                                            \
  Target void Prefix##InverseStages(float* re, float* im, int32_t n, const float* c, const float* s) {          \
    StagesBody<true>(re, im, n, c, s);                                                                         \
  }                                                                                                            \
  Target void Prefix##ForwardSplit(float* spectrum, const float* re, const float* im, const float* c,           \
                                   const float* s, int32_t m) {                                                \
    ForwardSplitBody(spectrum, re, im, c, s, m);                                                               \
  }                                                                                                            \
  Target void Prefix##InverseSplit(float* re, float* im, const float* spectrum, const float* c, const float* s, \
                                   int32_t m) {                                                                \
    InverseSplitBody(re, im, spectrum, c, s, m);                                                               \
  }                                                                                                            \
  Target void Prefix##Interleave(const float* re, const float* im, float* signal, int32_t m) {                 \
    InterleaveBody(re, im, signal, m);                                                                         \
  }                                                                                                            \
  Target void Prefix##Divide(float* out, const short* in, const float* divisor, int32_t count) {                \
    DivideBody(out, in, divisor, count);                                                                       \
  }                                                                                                            \
  Target void Prefix##Multiply(float* x, const float* gain, int32_t count) { MultiplyBody(x, gain, count); }   \
  Target void Prefix##ClipScaled(short* out, const float* in, float factor, int32_t count) {                   \
    ClipScaledBody(out, in, factor, count);                                                                    \
  }                                                                                                            \
  Target void Prefix##AddClipped(short* out, const short* a, const short* b, int32_t count) {                  \
    AddClippedBody(out, a, b, count);                                                                          \
  }                                                                                                            \
  const DspKernels k##Prefix##Kernels = {#Prefix,                                                              \
                                         Prefix##AddScaled,                                                    \
                                         Prefix##Scale,                                                        \
                                         Prefix##AddTaps,                                                      \
                                         Prefix##Split,                                                        \
                                         Prefix##Join,                                                         \
                                         Prefix##ForwardStages,                                                \
                                         Prefix##InverseStages,                                                \
                                         Prefix##ForwardSplit,                                                 \
                                         Prefix##InverseSplit,                                                 \
                                         Prefix##Interleave,                                                   \
                                         Prefix##Divide,                                                       \
                                         Prefix##Multiply,                                                     \
                                         Prefix##ClipScaled,                                                   \
                                         Prefix##AddClipped};

// An empty target means the plain set is compiled for the build's default instruction set, so
// every processor can run it.
DSP_KERNEL_SET(Plain, )
#if defined(__x86_64__) || defined(__i386__)
DSP_KERNEL_SET(Avx2, __attribute__((target("avx2"))))
#define DSP_HAS_AVX2_SET 1
DSP_KERNEL_SET(Avx512, __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,prefer-vector-width=512"))))
#define DSP_HAS_AVX512_SET 1
#endif

bool ProcessorHasAvx2() {
#ifdef DSP_HAS_AVX2_SET
  // Makes sure the processor feature data is filled in before __builtin_cpu_supports reads it.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool ProcessorHasAvx512() {
#ifdef DSP_HAS_AVX512_SET
  // All four subsets are required, because the Avx512 set is compiled with all four enabled.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
#else
  return false;
#endif
}

}  // namespace

const DspKernels& PlainKernels() { return kPlainKernels; }

const DspKernels* Avx2Kernels() {
#ifdef DSP_HAS_AVX2_SET
  // The static is initialised once, in a thread-safe way, so the processor is queried at most once
  // per process.
  static const bool has = ProcessorHasAvx2();
  return has ? &kAvx2Kernels : nullptr;
#else
  return nullptr;
#endif
}

const DspKernels* Avx512Kernels() {
#ifdef DSP_HAS_AVX512_SET
  static const bool has = ProcessorHasAvx512();
  return has ? &kAvx512Kernels : nullptr;
#else
  return nullptr;
#endif
}

const DspKernels& Kernels() {
  // The choice is made on the first call and held for the life of the process. AVX-512 wins over
  // AVX2, and AVX2 wins over plain.
  static const DspKernels& chosen = Avx512Kernels()  ? *Avx512Kernels()
                                    : Avx2Kernels() ? *Avx2Kernels()
                                                    : PlainKernels();
  return chosen;
}
