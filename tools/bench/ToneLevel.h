// What a stretch, a pitch shift or a rate change did to tones, measured from the
// samples alone: where a tone went, how loud it stayed, and the overall level,
// so that a benchmark's output is checked against what the change must give
// and not only against another run of the same code.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// The test input: 1 kHz and 3 kHz sines, at 8000 and 4000, in every channel.
constexpr double kToneHz[2] = {1000, 3000};
constexpr double kToneAmplitude[2] = {8000, 4000};

inline std::vector<int16_t> TwoTones(double seconds, double rate, int channels) {
  const size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> out(frames * static_cast<size_t>(channels));
  for (size_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / rate;
    const double v = kToneAmplitude[0] * std::sin(2 * M_PI * kToneHz[0] * t) +
                     kToneAmplitude[1] * std::sin(2 * M_PI * kToneHz[1] * t);
    for (int c = 0; c < channels; ++c) out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(std::lround(v));
  }
  return out;
}

// One channel of interleaved samples, over a stretch of frames, Hann-windowed,
// for single-frequency transforms (Goertzel).
class CToneWindow {
 public:
  CToneWindow(const int16_t* samples, int channels, int channel, size_t first, size_t count, double rate)
      : rate_(rate), x_(count) {
    for (size_t i = 0; i < count; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(count));
      x_[i] = w * samples[(first + i) * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
      weights_ += w;
    }
  }

  // The amplitude of the sine at hz.
  double Amplitude(double hz) const {
    const double k = 2 * std::cos(2 * M_PI * hz / rate_);
    double s1 = 0, s2 = 0;
    for (const double v : x_) {
      const double s0 = v + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return weights_ > 0 ? 2 * std::sqrt(std::max(power, 0.0)) / weights_ : 0;
  }

  // The strongest frequency between low and high, to 1/4000 of high.
  double StrongestHz(double low, double high) const {
    double best = low, loudest = -1;
    for (double hz = low; hz <= high; hz += high / 4000) {
      const double a = Amplitude(hz);
      if (a > loudest) {
        loudest = a;
        best = hz;
      }
    }
    return best;
  }

 private:
  double rate_;
  double weights_ = 0;
  std::vector<double> x_;
};

inline double RmsOf(const std::vector<int16_t>& samples, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = first; i < first + count && i < samples.size(); ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

struct ToneCheck {
  double hz[2] = {0, 0};        // where each test tone went
  double toneDb[2] = {0, 0};    // its level against the input's
  double levelDb = 0;           // the whole output's RMS against the input's
  bool ok = false;
};

// Out as the change of TwoTones(inRate) must give it at outRate: each tone moved
// by `factor` (2^(semitones/12) for a pitch shift, 1 for a stretch or a rate
// change) to within 1 % (a semitone is 6 %), each tone within 6 dB of its level
// (it is there, not smeared away: the fastest stretch qualities splice less
// cleanly and lose some 4 dB of a tone) and the RMS level within 1 dB. Measured
// over the middle half, at most a second of it, of channel 0.
inline ToneCheck CheckTones(const std::vector<int16_t>& in, double inRate, const std::vector<int16_t>& out,
                            double outRate, int channels, double factor) {
  ToneCheck check;
  const size_t inFrames = in.size() / static_cast<size_t>(channels);
  const size_t outFrames = out.size() / static_cast<size_t>(channels);
  if (outFrames < 4096 || inFrames < 4096) return check;
  const size_t count = std::min(outFrames / 2, static_cast<size_t>(outRate));
  const CToneWindow window(out.data(), channels, 0, outFrames / 4, count, outRate);
  check.ok = true;
  for (int t = 0; t < 2; ++t) {
    const double expected = kToneHz[t] * factor;
    check.hz[t] = window.StrongestHz(expected / 1.25, expected * 1.25);
    check.toneDb[t] = 20 * std::log10(std::max(window.Amplitude(check.hz[t]), 1e-3) / kToneAmplitude[t]);
    check.ok = check.ok && std::abs(check.hz[t] / expected - 1) <= 0.01 && std::abs(check.toneDb[t]) <= 6;
  }
  const size_t inCount = std::min(inFrames / 2, static_cast<size_t>(inRate)) * static_cast<size_t>(channels);
  const double inRms = RmsOf(in, inFrames / 4 * static_cast<size_t>(channels), inCount);
  const double outRms = RmsOf(out, outFrames / 4 * static_cast<size_t>(channels), count * static_cast<size_t>(channels));
  check.levelDb = 20 * std::log10(std::max(outRms, 1e-3) / inRms);
  check.ok = check.ok && std::abs(check.levelDb) <= 1;
  return check;
}

}  // namespace bench
