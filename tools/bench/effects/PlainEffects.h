// What each effect must give, worked out plainly, to check the chain's output
// in the command-line runner and in the benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Zelmo.h"

namespace bench {

constexpr double kPi = 3.14159265358979323846;

// Plain references of the effects, for the runner's check and the benchmark:
// written from the effects' rules, not from their code, the whole input at
// once, one channel of interleaved 16-bit samples at a time, in double precision. What separates them from
// the chain is rounding: a 16-bit result may differ by kRounding, and the
// chain places a modulated read in single precision, within kPlacement of a
// frame, so there the reference is the range the interpolation spans around
// the exact place.

constexpr double kRounding = 2.0;
constexpr double kPlacement = 0.01;

inline short Clip(double v) { return static_cast<short>(std::clamp(std::trunc(v), -32767.0, 32767.0)); }

struct Span {
  double least, most;
};

// Chorus and flange: the first `delay` samples dry, then each sample mixed with
// the input read `delay - table x depth` samples back, interpolated linearly;
// the table is one period of the LFO, from 0 to 1.
inline std::vector<Span> ReferencePhaser(const std::vector<short>& in, int channels, int channel,
                                         const ChorusFlangeParams& p) {
  const size_t frames = in.size() / static_cast<size_t>(channels);
  const auto x = [&](size_t i) { return static_cast<double>(in[std::min(i, frames - 1) * static_cast<size_t>(channels) + static_cast<size_t>(channel)]); };
  const uint32_t delay = static_cast<uint32_t>(p.delayMsLeft / 1000.0f * 44100.0f);
  const uint32_t depth = static_cast<uint32_t>(p.depthMsLeft / 1000.0f * 44100.0f);
  const uint32_t n = static_cast<uint32_t>(44100.0f / p.lfoHzLeft);
  std::vector<double> table(n);
  for (uint32_t i = 0; i < n; ++i) {
    table[i] = std::sin(p.lfoPhaseDegLeft * kPi / 360 + i * 2 * kPi / n - kPi / 4) * 0.5 + 0.5;
  }
  std::vector<Span> out(frames);
  for (size_t g = 0; g < frames; ++g) {
    const double dry = p.dryGainLeft * x(g);
    if (g < delay) {
      out[g] = {std::trunc(dry), std::trunc(dry)};
      continue;
    }
    const size_t m = g - delay;
    const double place = static_cast<double>(m) + table[m % n] * depth;
    const auto at = [&](double where) {
      const double k = std::floor(where);
      const size_t i = static_cast<size_t>(std::max(k, 0.0));
      return p.wetGainLeft * (x(i) + (where - k) * (x(i + 1) - x(i))) + dry;
    };
    double least = at(place - kPlacement), most = least;
    for (const double where : {place + kPlacement, std::floor(place + kPlacement)}) {
      if (where < place - kPlacement) continue;
      least = std::min(least, at(where));
      most = std::max(most, at(where));
    }
    out[g] = {static_cast<double>(Clip(least)), static_cast<double>(Clip(most))};
  }
  return out;
}

// One channel of interleaved samples, as the plain references below take it.
inline std::vector<double> ChannelOf(const std::vector<short>& in, int channels, int channel) {
  std::vector<double> x(in.size() / static_cast<size_t>(channels));
  for (size_t i = 0; i < x.size(); ++i) x[i] = in[i * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
  return x;
}

// A tap delay: the input, times the dry gain (cut to 16 bits unless it is 1),
// with copies of it `back` samples late at their gains. Each copy is added on
// its own, so each may round its own way: the slack grows by one a copy.
inline std::vector<Span> ReferenceTaps(const std::vector<double>& x, float dry,
                                       const std::vector<std::pair<size_t, double>>& copies) {
  std::vector<Span> out(x.size());
  const double slack = static_cast<double>(copies.size());
  for (size_t g = 0; g < x.size(); ++g) {
    double v = dry == 1.0f ? x[g] : std::trunc(dry * x[g]);
    for (const auto& [back, gain] : copies) {
      if (g >= back) v += gain * x[g - back];
    }
    out[g] = {static_cast<double>(Clip(v - slack)), static_cast<double>(Clip(v + slack))};
  }
  return out;
}

// The level envelope: the input times the gain drawn straight from point to
// point (frame, gain), the first point's gain before it, the last one's after.
inline std::vector<Span> ReferenceLevels(const std::vector<double>& x, const std::vector<std::pair<double, double>>& points) {
  std::vector<Span> out(x.size());
  size_t next = 0;
  for (size_t g = 0; g < x.size(); ++g) {
    const double at = static_cast<double>(g);
    while (next < points.size() && points[next].first <= at) ++next;
    double gain = points.empty() ? 1.0 : points[std::min(next, points.size() - 1)].second;
    if (next > 0 && next < points.size()) {
      const auto& [x0, g0] = points[next - 1];
      const auto& [x1, g1] = points[next];
      gain = g0 + (g1 - g0) * (at - x0) / (x1 - x0);
    } else if (next == points.size() && next > 0) {
      gain = points.back().second;
    }
    const double v = x[g] * gain;
    out[g] = {static_cast<double>(Clip(v - 1)), static_cast<double>(Clip(v + 1))};
  }
  return out;
}

// Spans through a further stage whose result grows with its input (positive
// gains, clipping): the stage on the least values and on the most.
template <typename Stage>
std::vector<Span> Then(const std::vector<Span>& in, Stage stage) {
  std::vector<double> least(in.size()), most(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    least[i] = in[i].least;
    most[i] = in[i].most;
  }
  const std::vector<Span> low = stage(least), high = stage(most);
  std::vector<Span> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = {low[i].least, high[i].most};
  return out;
}

// The echo's copies: one a delay apart, the gain falling by decay x gain a
// copy, rounded to thousandths, down to 0.01.
inline std::vector<std::pair<size_t, double>> EchoCopies(const EchoParams& p) {
  const uint32_t delay = static_cast<uint32_t>(p.delayMsLeft / 1000.0f * 44100.0f);
  std::vector<std::pair<size_t, double>> copies;
  for (float u = p.echoGainLeft; u >= 0.01f;) {
    copies.push_back({(copies.size() + 1) * delay, u});
    const float next = std::trunc((u - p.decayLeft * p.echoGainLeft) * 1000.0f + 0.5f) / 1000.0f;
    if (!(next < u)) break;
    u = next;
  }
  return copies;
}

// The reverb's: every second half delay (the delay in samples halved, doubled),
// the gain falling by half the decay step per half delay, down to 0.001.
inline std::vector<std::pair<size_t, double>> ReverbCopies(const ReverbParams& p) {
  const uint32_t half = static_cast<uint32_t>(p.delayMsLeft / 1000.0f * 44100.0f) >> 1;
  std::vector<std::pair<size_t, double>> copies;
  float u = p.reverbGainLeft;
  for (uint32_t k = 0; u >= 0.001f; ++k) {
    if (k & 1) copies.push_back({size_t{k + 1} * half, u});
    const float next = std::trunc((u - p.decayLeft * p.reverbGainLeft * 0.5f) * 1000.0f + 0.5f) / 1000.0f;
    if (!(next < u)) break;
    u = next;
  }
  return copies;
}

// An in-place radix-2 transform of complex values; inverse without the 1/N.
inline void Transform(std::vector<std::complex<double>>& a, bool inverse) {
  const size_t n = a.size();
  static std::vector<std::complex<double>> turns;  // e^(-2 pi i k / n)
  if (turns.size() != n / 2) {
    turns.resize(n / 2);
    for (size_t k = 0; k < n / 2; ++k) turns[k] = std::polar(1.0, -2 * kPi * static_cast<double>(k) / static_cast<double>(n));
  }
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const size_t stride = n / len;
    for (size_t i = 0; i < n; i += len) {
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> w = inverse ? std::conj(turns[k * stride]) : turns[k * stride];
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// The equalizer: frames of N samples a hop of N/2 apart, each windowed (Hann
// over N - 1), its spectrum scaled bin by bin by the gain curve, transformed
// back and overlap-added to the second half of the frame before; the first
// frame's first half is zeros. Output k is the input at k filtered, no later.
inline std::vector<Span> ReferenceEqualizer(const std::vector<short>& in, int channels, int channel,
                                            const EqualizerInit& init, const EqualizerBands& bands) {
  const size_t n = static_cast<size_t>(init.fftSize), half = n / 2;
  const size_t frames = in.size() / static_cast<size_t>(channels);
  const auto x = [&](size_t i) {
    return i < frames ? static_cast<double>(in[i * static_cast<size_t>(channels) + static_cast<size_t>(channel)]) : 0.0;
  };
  int bin[kEqualizerBandCount];
  for (int b = 0; b < kEqualizerBandCount; ++b) {
    bin[b] = static_cast<int>(static_cast<double>(n) * 0.5 / 22050 * init.centreHz[b] + 0.5);
  }
  std::vector<double> curve(half);
  for (size_t k = 0; k < half; ++k) {
    const int kk = static_cast<int>(k);
    if (kk <= bin[0]) {
      curve[k] = bands.gains[0];
    } else if (kk >= bin[kEqualizerBandCount - 1]) {
      curve[k] = bands.gains[kEqualizerBandCount - 1];
    } else {
      int c = 0;
      while (!(bin[c] < kk && kk <= bin[c + 1])) ++c;
      const double f = static_cast<double>(kk - bin[c]) / (bin[c + 1] - bin[c]);
      curve[k] = bands.gains[c] + f * (bands.gains[c + 1] - bands.gains[c]);
    }
  }
  // One frame's result, the input from `first` windowed from window place `offset`.
  std::vector<std::complex<double>> a(n);
  std::vector<double> frame(n), hann(n);
  for (size_t i = 0; i < n; ++i) hann[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1));
  const auto transform = [&](size_t first, size_t offset, size_t count) {
    std::fill(a.begin(), a.end(), 0.0);
    for (size_t i = 0; i < count; ++i) a[offset + i] = x(first + i) * hann[offset + i] / 32768;
    Transform(a, false);
    // Bin k by its own gain; the rule's walk from both ends gives the top bin the lowest band's.
    for (size_t k = 0; k < half; ++k) {
      a[k] *= curve[k];
      if (k > 0) a[n - k] *= curve[k];
    }
    a[half] *= curve[0];
    Transform(a, true);
    for (size_t i = 0; i < n; ++i) frame[i] = Clip(a[i].real() / static_cast<double>(n) * 32768);
  };
  std::vector<Span> out(frames);
  transform(0, half, half);
  std::vector<double> tail(frame.begin() + static_cast<ptrdiff_t>(half), frame.end());
  for (size_t at = 0; at < frames; at += half) {
    transform(at, 0, n);
    for (size_t k = 0; k < half && at + k < frames; ++k) {
      const double v = Clip(tail[k] + frame[k]);
      out[at + k] = {v, v};
    }
    std::copy(frame.begin() + static_cast<ptrdiff_t>(half), frame.end(), tail.begin());
  }
  return out;
}

struct PlainOff {
  double worst = 0;      // beyond the rounding, in 16-bit steps
  size_t differing = 0;  // samples outside their span
};

// Ours, interleaved, against the spans of each channel.
inline PlainOff CompareWithPlain(const std::vector<short>& ours, const std::vector<Span>* expected, int channels) {
  PlainOff off;
  const size_t samples = std::min(ours.size(), expected[0].size() * static_cast<size_t>(channels));
  for (size_t s = 0; s < samples; ++s) {
    const Span& e = expected[s % static_cast<size_t>(channels)][s / static_cast<size_t>(channels)];
    const double beyond = std::max(e.least - ours[s], ours[s] - e.most) - kRounding;
    if (beyond > 0) {
      ++off.differing;
      off.worst = std::max(off.worst, beyond);
    }
  }
  return off;
}

}  // namespace bench
