/*
 * Checks the DSP kernel table and the real FFT against plain scalar definitions, demanding
 * identical bits rather than closeness. Versions gathers the plain kernel table and whichever
 * wider tables the processor offers, so each test loops over every version. Samples and Floats
 * build seeded, repeatable inputs that include the extremes. SameBits compares raw memory, so NaN
 * payloads and the sign of zero must match too. The FFT tests hold the transform, and each
 * version's stage loops, to a transform written out by ReferenceStages, Reversed, ReferenceForward
 * and ReferenceInverse, while the merge and interleave loops are held to the plain version's
 * output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "DspKernels.h"
#include "DspMath.h"
#include "FFTReal.h"

namespace {

// The versions this processor runs: the plain one always, the wider ones where it can.
std::vector<const DspKernels*> Versions() {
  // The plain table goes first, so index 0 of any list built from this is the plain version's
  // result.
  std::vector<const DspKernels*> versions{&PlainKernels()};
  // A null result means the processor lacks that version, and it is left out.
  if (Avx2Kernels()) versions.push_back(Avx2Kernels());
  if (Avx512Kernels()) versions.push_back(Avx512Kernels());
  return versions;
}

// Samples with the limits and zero mixed in, and floats up to past them.
std::vector<short> Samples(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<short> out(n);
  for (short& s : out) {
    // One draw in sixteen each yields the maximum, the minimum or zero, so every length is likely
    // to hit the saturation edges; the other thirteen in sixteen narrow a second draw to short.
    const uint32_t pick = random() % 16;
    s = pick == 0 ? 32767 : pick == 1 ? -32768 : pick == 2 ? 0 : static_cast<short>(random());
  }
  return out;
}

std::vector<float> Floats(size_t n, uint32_t seed, float range) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-range, range);
  std::vector<float> out(n);
  for (float& f : out) f = value(random);
  return out;
}

template <typename T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  // The empty case skips memcmp, which must not get a null pointer even for zero bytes; comparing
  // bytes makes 0.0 and -0.0 differ and equal NaNs match.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Zero is the empty run; the others sit one below, at and one above the lane multiples, and 4099
// is a long run that leaves a remainder of 3 past 4096.
constexpr uint32_t kCounts[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 63, 65, 4099};
// Besides ordinary and negative gains, 1e30 overflows every product, 1e-40 is subnormal, and the
// infinities and NaN make ClipSample's handling of non-finite values part of what every version
// must reproduce.
const float kGains[] = {0.0f, 1.0f, 0.5f, -0.73f, 3.9f, 1e30f, 1e-40f, std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};

}  // namespace

// Each loop against its definition, sample by sample, in every version, over
// lengths around the lane widths and from an odd offset (unaligned).
TEST(DspKernels, EveryVersionComputesEachLoopsDefinitionBitForBit) {
  for (const DspKernels* k : Versions()) {
    for (uint32_t n : kCounts) {
      // Each buffer has n+1 samples and is read from index 1, so the kernels see an unaligned
      // start; seeding from n gives every length its own data.
      const std::vector<short> a = Samples(n + 1, n), b = Samples(n + 1, n + 100);
      for (float gain : kGains) {
        std::vector<short> got(a.begin() + 1, a.end()), want = got;
        k->addScaled(got.data(), b.data() + 1, n, gain);
        // The reference adds in float and clips once per sample, so a kernel that fused or
        // reordered these steps would differ in the last bit.
        for (uint32_t i = 0; i < n; ++i) want[i] = ClipSample(static_cast<float>(want[i]) + gain * static_cast<float>(b[i + 1]));
        ASSERT_TRUE(SameBits(got, want)) << k->name << " addScaled n " << n << " gain " << gain;
        got.assign(a.begin() + 1, a.end());
        want = got;
        k->scale(got.data(), n, gain);
        for (uint32_t i = 0; i < n; ++i) want[i] = ClipSample(gain * static_cast<float>(want[i]));
        ASSERT_TRUE(SameBits(got, want)) << k->name << " scale n " << n << " gain " << gain;
        // The dry gain and then copies that overlap, start and end anywhere
        // (across the kernel's chunks too), one of them empty, in one pass.
        const std::vector<short> c = Samples(n + 1, n + 200);
        // Fields are read below as in, first, count and gain: tap 2 covers first..n-1 from n/3,
        // tap 3 is empty, tap 4 stops short of the end; with n 7 tap 2 covers indices 2..6 and tap
        // 4 covers 1..5.
        const DspTap taps[] = {{b.data() + 1, 0, n, 0.35f},
                               {c.data(), n / 3, n - n / 3, gain},
                               {b.data(), n / 2, 0, 2.0f},
                               {c.data() + 1, n / 5, n - n / 5 - n / 7, -1.7f},
                               {b.data(), 0, n, gain}};
        // With dry 1.0 the reference applies no dry pass at all, so the kernel must also leave
        // samples untouched rather than clip them through a multiply by one.
        for (float dry : {1.0f, gain}) {
          got.assign(a.begin() + 1, a.end());
          want = got;
          k->addTaps(got.data(), n, dry, taps, 5);
          if (dry != 1.0f) {
            for (short& w : want) w = ClipSample(dry * static_cast<float>(w));
          }
          // Taps are added in array order with a clip after each add, so where they overlap and
          // saturate, the order of the taps decides the result.
          for (const DspTap& tap : taps) {
            for (uint32_t i = 0; i < tap.count; ++i) {
              short& w = want[tap.first + i];
              w = ClipSample(static_cast<float>(w) + tap.gain * static_cast<float>(tap.in[i]));
            }
          }
          ASSERT_TRUE(SameBits(got, want)) << k->name << " addTaps n " << n << " gain " << gain << " dry " << dry;
        }
      }
      std::vector<short> left(n), right(n), frames(2 * n);
      const std::vector<short> interleaved = Samples(2 * n, n + 7);
      // Split then join must give back the interleaved frames, and the left check pins the
      // even-indexed samples to the left buffer.
      k->split(interleaved.data(), left.data(), right.data(), n);
      k->join(left.data(), right.data(), frames.data(), n);
      ASSERT_TRUE(SameBits(frames, interleaved)) << k->name << " split and join n " << n;
      for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(left[i], interleaved[2 * i]) << k->name;

      const int32_t count = static_cast<int32_t>(n);
      std::vector<float> divisor = Floats(n, n + 3, 70000.0f);
      // An infinite divisor gives a signed zero, and comparing bits makes the sign count; for n of
      // 1 both ends are the same element, so it is skipped.
      if (n > 1) divisor[0] = divisor[n - 1] = std::numeric_limits<float>::infinity();  // the window's ends
      std::vector<float> quotient(n), wantQuotient(n);
      k->divide(quotient.data(), a.data() + 1, divisor.data(), count);
      for (uint32_t i = 0; i < n; ++i) wantQuotient[i] = static_cast<float>(a[i + 1]) / divisor[i];
      ASSERT_TRUE(SameBits(quotient, wantQuotient)) << k->name << " divide n " << n;

      // Values up to 5e5 times gains up to 2, then scaled by 8 below, push most samples far past
      // the short range, so clipScaled's saturation is exercised heavily.
      std::vector<float> x = Floats(n, n + 4, 5e5f), gains = Floats(n, n + 5, 2.0f), wantX = x;
      k->multiply(x.data(), gains.data(), count);
      for (uint32_t i = 0; i < n; ++i) wantX[i] *= gains[i];
      ASSERT_TRUE(SameBits(x, wantX)) << k->name << " multiply n " << n;

      std::vector<short> clipped(n), wantClipped(n);
      k->clipScaled(clipped.data(), x.data(), 8.0f, count);
      for (uint32_t i = 0; i < n; ++i) wantClipped[i] = ClipSample(x[i] * 8.0f);
      ASSERT_TRUE(SameBits(clipped, wantClipped)) << k->name << " clipScaled n " << n;

      std::vector<short> sum(n), wantSum(n);
      k->addClipped(sum.data(), a.data() + 1, b.data() + 1, count);
      // The two shorts add as ints, exactly, and a sum of at most 65534 in magnitude converts to
      // float without rounding.
      for (uint32_t i = 0; i < n; ++i) wantSum[i] = ClipSample(static_cast<float>(a[i + 1] + b[i + 1]));
      ASSERT_TRUE(SameBits(sum, wantSum)) << k->name << " addClipped n " << n;
    }
  }
}

namespace {

// The transform written out plainly, one butterfly at a time in the order of
// its definition (spans 2 and 4 with their exact twiddles 1 and -+i), for
// holding the fast one to the same bits.
void ReferenceStages(std::vector<float>& re, std::vector<float>& im, bool inverse) {
  // Radix-2 butterflies run in place on bit-reversed input, span doubling from 2 to n; forward
  // multiplies by cos minus i sin, inverse by cos plus i sin, and the inverse does not divide by
  // n.
  const int32_t n = static_cast<int32_t>(re.size());
  for (int32_t span = 2; span <= n; span <<= 1) {
    const int32_t half = span / 2;
    for (int32_t s = 0; s < n; s += span) {
      for (int32_t j = 0; j < half; ++j) {
        const int32_t a = s + j, x = s + j + half;
        float br, bi;
        if (span == 2 || (span == 4 && j == 0)) {
          br = re[x];
          bi = im[x];
        } else if (span == 4) {
          br = inverse ? -im[x] : im[x];
          bi = inverse ? re[x] : -re[x];
        } else {
          const float c = static_cast<float>(std::cos(2.0 * M_PI * j / span));
          const float sn = static_cast<float>(std::sin(2.0 * M_PI * j / span));
          br = inverse ? re[x] * c - im[x] * sn : re[x] * c + im[x] * sn;
          bi = inverse ? im[x] * c + re[x] * sn : im[x] * c - re[x] * sn;
        }
        const float r = re[a], i = im[a];
        re[a] = r + br;
        im[a] = i + bi;
        re[x] = r - br;
        im[x] = i - bi;
      }
    }
  }
}

// Reverses the low log2(half) bits of j: with half 8, 1 becomes 4 and 6 becomes 3; with half 1 the
// loop never runs and the result is 0.
int32_t Reversed(int32_t j, int32_t half) {
  int32_t r = 0;
  for (int32_t bit = 1, top = half >> 1; bit < half; bit <<= 1, top >>= 1) {
    if (j & bit) r |= top;
  }
  return r;
}

// The n reals are packed as m complex values, even samples real and odd imaginary, then untangled:
// spectrum[0] holds the DC bin, spectrum[m] the Nyquist bin, and for k from 1 to m-1 spectrum[k]
// and spectrum[m+k] hold the real and imaginary parts of bin k.
std::vector<float> ReferenceForward(const std::vector<float>& x) {
  const int32_t n = static_cast<int32_t>(x.size()), m = n / 2;
  std::vector<float> re(m), im(m), spectrum(n);
  for (int32_t i = 0; i < m; ++i) {
    re[Reversed(i, m)] = x[2 * i];
    im[Reversed(i, m)] = x[2 * i + 1];
  }
  ReferenceStages(re, im, false);
  spectrum[0] = re[0] + im[0];
  spectrum[m] = re[0] - im[0];
  for (int32_t k = 1; k < m; ++k) {
    const float er = 0.5f * (re[k] + re[m - k]), ei = 0.5f * (im[k] - im[m - k]);
    const float orr = 0.5f * (im[k] + im[m - k]), oi = -0.5f * (re[k] - re[m - k]);
    const float c = static_cast<float>(std::cos(2.0 * M_PI * k / n)), s = static_cast<float>(std::sin(2.0 * M_PI * k / n));
    spectrum[k] = er + c * orr + s * oi;
    spectrum[m + k] = ei + c * oi - s * orr;
  }
  return spectrum;
}

std::vector<float> ReferenceInverse(const std::vector<float>& spectrum) {
  const int32_t n = static_cast<int32_t>(spectrum.size()), m = n / 2;
  std::vector<float> re(m), im(m), signal(n);
  for (int32_t k = 0; k < m; ++k) {
    // At k 0 both imaginary parts are taken as zero, because spectrum[m] holds the real Nyquist
    // bin, not an imaginary part.
    const float xr = spectrum[k], xi = k == 0 ? 0.0f : spectrum[m + k];
    const float yr = spectrum[m - k], yi = k == 0 ? 0.0f : spectrum[2 * m - k];
    const float dr = xr - yr, di = xi + yi;
    const float c = static_cast<float>(std::cos(2.0 * M_PI * k / n)), s = static_cast<float>(std::sin(2.0 * M_PI * k / n));
    re[Reversed(k, m)] = xr + yr - c * di - s * dr;
    im[Reversed(k, m)] = xi - yi + c * dr - s * di;
  }
  ReferenceStages(re, im, true);
  for (int32_t i = 0; i < m; ++i) {
    signal[2 * i] = re[i];
    signal[2 * i + 1] = im[i];
  }
  return signal;
}

}  // namespace

// The equalizer's output is only as exact as its transform: forward and
// inverse, at every size, give the plain transform's bits.
TEST(FFTReal, ForwardAndInverseGiveThePlainTransformsBitsAtEverySize) {
  for (int32_t n = 4; n <= 65536; n *= 2) {
    FFTReal fft;
    // Every power of two from 4 to 65536 must be accepted, and the input spans the full sample
    // range.
    ASSERT_TRUE(fft.Init(n));
    const std::vector<float> x = Floats(static_cast<size_t>(n), static_cast<uint32_t>(n), 32768.0f);
    std::vector<float> spectrum(static_cast<size_t>(n)), back(static_cast<size_t>(n));
    fft.DoFft(spectrum.data(), x.data());
    ASSERT_TRUE(SameBits(spectrum, ReferenceForward(x))) << "forward, N " << n;
    fft.DoIfft(back.data(), spectrum.data());
    ASSERT_TRUE(SameBits(back, ReferenceInverse(spectrum))) << "inverse, N " << n;
  }
}

// The transform's loops in every version, not only the one this processor
// chose: the stages against the plain transform, the merges and the
// interleave against the plain version's bits.
TEST(FFTReal, EveryVersionOfTheTransformsLoopsGivesTheSameBits) {
  const std::vector<const DspKernels*> versions = Versions();
  // Sizes with an odd and an even number of stages from span 32 on.
  for (int32_t n : {2, 4, 8, 16, 32, 64, 128, 2048, 4096}) {
    // The stage tables hold span/2 cosines and sines for each span from 8 up, laid end to end;
    // spans 2 and 4 need none since their twiddles are exact, so for n below 8 the tables are
    // empty.
    std::vector<float> cosines, sines, splitCos(static_cast<size_t>(n)), splitSin(static_cast<size_t>(n));
    for (int32_t span = 8; span <= n; span <<= 1) {
      for (int32_t j = 0; j < span / 2; ++j) {
        cosines.push_back(static_cast<float>(std::cos(2.0 * M_PI * j / span)));
        sines.push_back(static_cast<float>(std::sin(2.0 * M_PI * j / span)));
      }
    }
    for (int32_t k = 0; k < n; ++k) {
      // Angles of pi k / n are the twiddles for merging n complex points into a 2n-point real
      // spectrum.
      splitCos[k] = static_cast<float>(std::cos(M_PI * k / n));
      splitSin[k] = static_cast<float>(std::sin(M_PI * k / n));
    }
    // Fixed seeds give every version the same inputs, which the final comparison depends on.
    const std::vector<float> re0 = Floats(n, 11, 1e4f), im0 = Floats(n, 12, 1e4f), spectrum = Floats(2 * n, 13, 1e6f);
    std::vector<std::vector<float>> results;
    for (const DspKernels* k : versions) {
      for (bool inverse : {false, true}) {
        std::vector<float> re = re0, im = im0, wantRe = re0, wantIm = im0;
        (inverse ? k->inverseStages : k->forwardStages)(re.data(), im.data(), n, cosines.data(), sines.data());
        ReferenceStages(wantRe, wantIm, inverse);
        ASSERT_TRUE(SameBits(re, wantRe) && SameBits(im, wantIm)) << k->name << " inverse " << inverse << " n " << n;
      }
      std::vector<float> forward(2 * n), mergedRe(n), mergedIm(n), signal(2 * n);
      k->forwardSplit(forward.data(), re0.data(), im0.data(), splitCos.data(), splitSin.data(), n);
      k->inverseSplit(mergedRe.data(), mergedIm.data(), spectrum.data(), splitCos.data(), splitSin.data(), n);
      k->interleave(re0.data(), im0.data(), signal.data(), n);
      for (int32_t i = 0; i < n; ++i) ASSERT_EQ(signal[2 * i + 1], im0[i]) << k->name;
      // Forward spectrum, merged real and merged imaginary parts go into one vector, so a single
      // comparison per version covers all three.
      forward.insert(forward.end(), mergedRe.begin(), mergedRe.end());
      forward.insert(forward.end(), mergedIm.begin(), mergedIm.end());
      results.push_back(forward);
    }
    // The merges have no scalar reference here, so agreeing with results[0], the plain version, is
    // their whole check.
    for (size_t v = 1; v < results.size(); ++v) EXPECT_TRUE(SameBits(results[v], results[0])) << versions[v]->name;
  }
}
