// Decoded blocks to the program's format: widths, channels and rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "AudioFixtures.h"
#include "Generic.h"
#include "ReportRecorder.h"
#include "RateConverter.h"

using tessiro::test::Reports;

namespace {

AudioQuality Format(uint32_t rate, uint16_t channels, uint16_t bits) { return AudioQuality{rate, channels, bits}; }

// Writes the samples little-endian whatever the host: -2 (0xFFFE) becomes the bytes 0xFE, 0xFF, so
// every test feeds the converter the same bytes on every machine.
std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    out[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
  }
  return out;
}

// Reads count samples back in the host's byte order. bytes must hold at least 2 × count bytes,
// because memcpy copies that many without any check.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes, size_t count) {
  std::vector<int16_t> out(count);
  std::memcpy(out.data(), bytes.data(), count * 2);
  return out;
}

// The output is prefilled with 0xEE, so any sample the converter does not write reads back as
// 0xEEEE (-4370) and fails the comparison. Both sizes are passed as byte counts, and only the
// first outSamples samples are returned.
std::vector<int16_t> Convert16(const AudioQuality& from, const AudioQuality& to, const std::vector<uint8_t>& in,
                               size_t outSamples) {
  std::vector<uint8_t> out(outSamples * 2, 0xEE);
  ConvertChannelsAndBits(&from, &to, in.data(), out.data(), static_cast<uint32_t>(in.size()),
                         static_cast<uint32_t>(out.size()));
  return Samples(out, outSamples);
}

// Builds interleaved frames of a 440 Hz sine at amplitude 10000. Channel c is shifted by c
// radians, so a swapped or duplicated channel changes the values.
std::vector<int16_t> SineAt(double rate, uint32_t frames, int channels) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      out[i * channels + c] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * 440 * i / rate + c)));
    }
  }
  return out;
}

// Take empties the recorder, so each call also clears the reports for the next check. Exactly one
// report, titled Generic, with this line and message must have been made.
void ExpectOneReport(int line, const std::string& message) {
  const auto taken = Reports().Take();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].report.title, "Generic");
  EXPECT_EQ(taken[0].report.line, line);
  EXPECT_EQ(taken[0].report.message, message);
}

// Converts `in` block by block as an import does, collecting every frame, and
// with flush what the converter holds at the end.
std::vector<int16_t> Import(CRateConverter& converter, const AudioQuality& from, const AudioQuality& to,
                            const std::vector<uint8_t>& in, uint32_t blockBytes, uint32_t capacityBytes,
                            bool flush = false) {
  // Setup comes before the first conversion and sizes the converter for blocks of blockBytes.
  SetupRateConversion(&converter, &from, &to, blockBytes);
  std::vector<int16_t> out;
  // Capacity is counted in 16-bit samples, so Import only fits 16-bit targets. Each call appends
  // frames × to.channels samples.
  std::vector<int16_t> target(capacityBytes / 2);
  auto collect = [&](const uint8_t* block, uint32_t bytes) {
    uint32_t frames = 0;
    ConvertAudioFormat(&from, &to, block, target.data(), bytes, capacityBytes, &converter, &frames);
    out.insert(out.end(), target.begin(), target.begin() + static_cast<size_t>(frames) * to.channels);
    return frames;
  };
  // Feeds whole blocks and then a shorter last one. For example, 65536 bytes in 32768-byte blocks
  // are two calls of 32768 bytes each.
  for (size_t at = 0; at < in.size(); at += blockBytes) {
    collect(in.data() + at, static_cast<uint32_t>(std::min<size_t>(blockBytes, in.size() - at)));
  }
  // Calls with no input hand out what did not fit the target earlier. Looping until zero frames
  // come back drains it, which is how a 20000-byte target ends with the same stream as a 4 MiB
  // one.
  while (collect(in.data(), 0) > 0) {
  }
  if (!flush) return out;
  // frames starts at 1 only so the loop is entered. Each Flush fills at most capacityBytes / (2 ×
  // channels) frames, and the loop ends when a Flush returns none.
  for (uint32_t frames = 1; frames > 0;) {
    converter.Flush(target.data(), capacityBytes / (2 * to.channels), &frames);
    out.insert(out.end(), target.begin(), target.begin() + static_cast<size_t>(frames) * to.channels);
  }
  return out;
}

// One second of `in` through the converter to any target format, flushed: the
// target's bytes.
std::vector<uint8_t> ImportBytes(CRateConverter& converter, const AudioQuality& from, const AudioQuality& to,
                                 const std::vector<uint8_t>& in, uint32_t blockBytes, uint32_t capacityBytes) {
  SetupRateConversion(&converter, &from, &to, blockBytes);
  // Bytes per target frame: 8-bit stereo and 16-bit mono are both 2.
  const uint32_t frameBytes = to.channels * (to.bitsPerSample / 8u);
  std::vector<uint8_t> out, target(capacityBytes);
  // The <= bound adds one zero-byte call when the input ends exactly on a block boundary;
  // otherwise the short last block is the final call. std::min keeps the pointer and count inside
  // in. For example, 88200 bytes in 32768-byte blocks give calls of 32768, 32768 and 22664 bytes.
  for (size_t at = 0; at <= in.size(); at += blockBytes) {
    uint32_t frames = 0;
    const auto bytes = static_cast<uint32_t>(std::min<size_t>(blockBytes, in.size() - std::min(at, in.size())));
    ConvertAudioFormat(&from, &to, in.data() + std::min(at, in.size()), target.data(), bytes, capacityBytes,
                       &converter, &frames);
    // frames counts target frames, so multiplying by frameBytes gives the right byte count for any
    // target width.
    out.insert(out.end(), target.begin(), target.begin() + static_cast<size_t>(frames) * frameBytes);
  }
  // What the converter holds comes out in its own 16-bit frames.
  const AudioQuality held = Format(to.samplesPerSecond, converter.Channels(), 16);
  // Holds capacityBytes / 4 samples of 16 bits, e.g. 262144 for a 1 MiB capacity.
  std::vector<int16_t> rest(capacityBytes / 4);
  for (uint32_t frames = 1; frames > 0;) {
    // Capacity is given in the converter's own frames, not in target frames.
    converter.Flush(rest.data(), static_cast<uint32_t>(rest.size() / held.channels), &frames);
    const size_t at = out.size();
    // out grows by the target size of the flushed frames, which are then converted straight into
    // that tail. For example, 10 held stereo frames are 40 input bytes and, for an 8-bit mono
    // target, 10 output bytes.
    out.resize(at + static_cast<size_t>(frames) * frameBytes);
    ConvertChannelsAndBits(&held, &to, rest.data(), out.data() + at, frames * held.channels * 2u,
                           frames * frameBytes);
  }
  return out;
}

}  // namespace

// 8-bit samples are unsigned around 128 and widen as (b − 128) × 256: 0 gives -32768, 129 gives
// 256 and 255 gives 32512.
TEST(ConvertChannelsAndBits, EightBitSamplesWiden) {
  const std::vector<uint8_t> in = {0, 1, 127, 128, 129, 255};
  EXPECT_EQ(Convert16(Format(44100, 1, 8), Format(44100, 1, 16), in, 6),
            (std::vector<int16_t>{-32768, -32512, -256, 0, 256, 32512}));
  // Mono to stereo puts each sample on both sides.
  EXPECT_EQ(Convert16(Format(44100, 1, 8), Format(44100, 2, 16), {0, 255}, 4),
            (std::vector<int16_t>{-32768, -32768, 32512, 32512}));
}

// The expected values match (left + right + 1) / 2 truncated toward zero. For example, (1 + 2 + 1)
// / 2 = 2, (−1 − 1 + 1) / 2 = 0, and two −32768 give −32767. For the 8-bit pair {0, 255}, the
// sides widen to −32768 and 32512, and (−256 + 1) / 2 = −127.
TEST(ConvertChannelsAndBits, StereoToMonoHalvesTheSumRoundingTowardZero) {
  const std::vector<int16_t> pairs = {1, 2, -3, -4, -1, -1, 32767, 32767, -32768, -32768, 100, -101};
  EXPECT_EQ(Convert16(Format(44100, 2, 16), Format(44100, 1, 16), Bytes(pairs), 6),
            (std::vector<int16_t>{2, -3, 0, 32767, -32767, 0}));
  // 8-bit stereo to 16-bit mono widens each side first.
  EXPECT_EQ(Convert16(Format(44100, 2, 8), Format(44100, 1, 16), {0, 255, 128, 130}, 2),
            (std::vector<int16_t>{-127, 256}));
}

// The high byte plus 128 becomes the unsigned 8-bit sample. −1 gives 127, 255 still gives 128 and
// 256 gives 129, so the low byte is dropped rather than rounded.
TEST(ConvertChannelsAndBits, SixteenBitsNarrowToTheHighByte) {
  const std::vector<int16_t> in = {-32768, -1, 0, 255, 256, 32767};
  std::vector<uint8_t> out(6, 0xEE);
  const AudioQuality from = Format(44100, 1, 16), to = Format(44100, 1, 8);
  const std::vector<uint8_t> bytes = Bytes(in);
  ConvertChannelsAndBits(&from, &to, bytes.data(), out.data(), 12, 6);
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 127, 128, 128, 129, 255}));
}

// 100 mono 8-bit frames become 100 stereo 16-bit frames, or 100 × 2 × 2 = 400 bytes. One byte
// short must give one report and leave every 0xEE byte in place.
TEST(ConvertChannelsAndBits, RefusesATargetTooSmall) {
  const AudioQuality from = Format(44100, 1, 8), to = Format(44100, 2, 16);
  const std::vector<uint8_t> in(100, 200);
  std::vector<uint8_t> out(399, 0xEE);  // needs 400
  ConvertChannelsAndBits(&from, &to, in.data(), out.data(), 100, 399);
  const auto taken = Reports().Take();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].report.title, "Generic");
  EXPECT_EQ(out, std::vector<uint8_t>(399, 0xEE));
}

// With equal rates a null converter is accepted and frames is still set. 12 bytes of 16-bit stereo
// are 3 frames.
TEST(ConvertAudioFormat, EqualRatesNeedNoConverter) {
  uint32_t frames = 0;
  std::vector<int16_t> target(8, 0);
  // Same format: a copy.
  const std::vector<uint8_t> stereo = Bytes({1, 2, 3, 4, 5, 6});
  const AudioQuality cd = Format(44100, 2, 16);
  ConvertAudioFormat(&cd, &cd, stereo.data(), target.data(), 12, 16, nullptr, &frames);
  EXPECT_EQ(frames, 3u);
  EXPECT_EQ(std::vector<int16_t>(target.begin(), target.begin() + 6), (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
  // Stereo to mono, as pasting does.
  const AudioQuality mono = Format(44100, 1, 16);
  // The pairs (1, 2), (3, 4) and (5, 6) give 2, 4 and 6, the same rounding that
  // ConvertChannelsAndBits uses.
  ConvertAudioFormat(&cd, &mono, stereo.data(), target.data(), 12, 16, nullptr, &frames);
  EXPECT_EQ(frames, 3u);
  EXPECT_EQ(std::vector<int16_t>(target.begin(), target.begin() + 3), (std::vector<int16_t>{2, 4, 6}));
  // 8-bit mono widened.
  const AudioQuality eight = Format(44100, 1, 8);
  const std::vector<uint8_t> bytes = {128, 192};
  // 192 is 64 above the 8-bit midpoint, so it widens to 64 × 256 = 16384.
  ConvertAudioFormat(&eight, &mono, bytes.data(), target.data(), 2, 16, nullptr, &frames);
  EXPECT_EQ(frames, 2u);
  EXPECT_EQ(target[0], 0);
  EXPECT_EQ(target[1], 16384);
  // A copy that does not fit is refused.
  ConvertAudioFormat(&cd, &cd, stereo.data(), target.data(), 12, 11, nullptr, &frames);
  // A refused copy sets frames to 0 rather than leaving the 2 from the previous call.
  EXPECT_EQ(frames, 0u);
  EXPECT_EQ(Reports().Take().size(), 1u);
}

TEST(ConvertAudioFormat, SetupSizesTheConverter) {
  CRateConverter converter;
  const AudioQuality from = Format(22050, 2, 16), to = Format(44100, 2, 16);
  SetupRateConversion(&converter, &from, &to, 32768);
  // Raising 22050 Hz to 44100 Hz is not a lowering.
  EXPECT_FALSE(converter.LowersTheRate());
  EXPECT_EQ(converter.Channels(), 2);
  EXPECT_EQ(converter.BlockFrames(), 32768u);  // 2 x 32768 bytes / 2 channels
  // A 16-bit source going to 8 bits keeps its own channels and counts frames.
  const AudioQuality narrow = Format(44100, 1, 8);
  // Setup can be repeated on one converter; the second call sizes it for the new target.
  SetupRateConversion(&converter, &from, &narrow, 32768);
  EXPECT_EQ(converter.Channels(), 2);
  EXPECT_EQ(converter.BlockFrames(), 16384u);
}

TEST(ConvertAudioFormat, ResamplesToFortyFourOne) {
  struct Case {
    uint32_t rate;
    uint16_t channels, bits;
  };
  // The cases cover raising and lowering the rate, mono and stereo, and 8- and 16-bit sources.
  // Each case feeds two seconds of audio.
  for (const Case& c : {Case{22050, 2, 16}, Case{48000, 1, 16}, Case{11025, 1, 8}, Case{96000, 2, 8}}) {
    const uint32_t frames = c.rate * 2;
    const std::vector<int16_t> sine = SineAt(c.rate, frames, c.channels);
    std::vector<uint8_t> in;
    if (c.bits == 16) {
      in = Bytes(sine);
    } else {
      // The 8-bit input is the sine's high byte offset by 128, the inverse of the widening tested
      // above.
      for (int16_t s : sine) in.push_back(static_cast<uint8_t>((s >> 8) + 128));
    }
    const AudioQuality from = Format(c.rate, c.channels, c.bits), to = Format(44100, c.channels, 16);
    CRateConverter converter;
    // A 1 MiB target takes every block in one call, and the flush adds what the converter still
    // holds.
    const std::vector<int16_t> out = Import(converter, from, to, in, 32768, 1 << 20, true);
    const double ratio = 44100.0 / c.rate;
    // The expected frame count is source frames × 44100 / rate, within ratio + 2. 22050 Hz gives
    // 88200 ± 4 frames and 96000 Hz gives 88200 ± about 2.46.
    EXPECT_NEAR(static_cast<double>(out.size() / c.channels), frames * ratio, ratio + 2) << c.rate;
    // Linear interpolation of a 440 Hz sine stays close to the sine itself; 8-bit
    // sources are coarser.
    const double tolerance = c.bits == 8 ? 400 : 40;
    // Every frame except the last two is compared with the ideal sine sampled at 44100 Hz.
    for (size_t j = 0; j + 2 < out.size() / c.channels; ++j) {
      for (int ch = 0; ch < c.channels; ++ch) {
        const double ideal = 10000 * std::sin(2 * M_PI * 440 * j / 44100.0 + ch);
        ASSERT_NEAR(out[j * c.channels + ch], ideal, tolerance) << c.rate << " frame " << j;
      }
    }
  }
}

TEST(ConvertAudioFormat, LowRateBlockComesOutInPiecesThatFit) {
  // 32768 bytes of 8-bit 8000 Hz audio make about 180000 frames: far more than
  // the target holds. Each call fills it, and calls without input give the rest.
  const AudioQuality from = Format(8000, 1, 8), to = Format(44100, 1, 16);
  std::vector<uint8_t> in(65536);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(128 + 100 * std::sin(i * 0.01));
  CRateConverter large, small;
  // One target of 4 MiB takes each block at once. The 20000-byte target holds 10000 frames, so
  // each block is handed out over many calls.
  const std::vector<int16_t> whole = Import(large, from, to, in, 32768, 1 << 22);
  const std::vector<int16_t> pieces = Import(small, from, to, in, 32768, 20000);
  // 65536 × 44100 / 8000 = 361267.2 frames are expected, within 8.
  EXPECT_NEAR(static_cast<double>(whole.size()), 65536 * 44100.0 / 8000.0, 8.0);
  EXPECT_TRUE(pieces == whole);

  // Lowering the rate: odd blocks into a small target give the same stream,
  // ceil(frames x 8000 / 44100) frames long.
  const AudioQuality cd = Format(44100, 2, 16), low = Format(8000, 2, 16);
  // 100003 stereo frames, which is not a multiple of the 1001-frame blocks used below.
  std::vector<int16_t> noise(2 * 100003);
  uint32_t seed = 7;
  // A fixed-seed linear congruential sequence whose upper 16 bits become the samples, so both runs
  // see the same input.
  for (int16_t& v : noise) v = static_cast<int16_t>((seed = seed * 1664525u + 1013904223u) >> 16);
  CRateConverter once, often;
  const std::vector<int16_t> lowWhole = Import(once, cd, low, Bytes(noise), 1 << 20, 1 << 22, true);
  // 4 × 1001 bytes are 1001 stereo 16-bit frames a block, and 4 × 333 bytes hold 333 frames, so
  // blocks and target never line up.
  const std::vector<int16_t> lowPieces = Import(often, cd, low, Bytes(noise), 4 * 1001, 4 * 333, true);
  // ceil(100003 × 8000 / 44100) = ceil(18141.1) = 18142 frames.
  EXPECT_EQ(lowWhole.size(), 2u * 18142);
  EXPECT_TRUE(lowPieces == lowWhole);
}

TEST(ConvertAudioFormat, LoweringTheRateFoldsNothingBackAndKeepsWhatFits) {
  // A tone above the new rate's half must not come back at rate - tone (measured
  // where it would land); one below it keeps its level. Stereo and 8-bit
  // targets take the same filter.
  struct Case {
    uint32_t from, to;
    uint16_t channels, bits;
    double toneHz, measuredHz;
    bool kept;
  } cases[] = {{44100, 8000, 1, 16, 6000, 2000, false},   {44100, 22050, 2, 16, 14000, 8050, false},
               {44100, 11025, 1, 8, 9000, 2025, false},   {44100, 32000, 2, 16, 20000, 12000, false},
               {44100, 37913, 1, 16, 22000, 15913, false}, {48000, 44100, 2, 16, 23000, 21100, false},
               {96000, 44100, 1, 16, 40000, 4100, false},  {192000, 44100, 2, 16, 30000, 14100, false},
               {44100, 8000, 2, 8, 1000, 1000, true},      {44100, 22050, 1, 16, 9000, 9000, true},
               {96000, 44100, 2, 16, 15000, 15000, true}};
  constexpr double kAmplitude = 16000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " Hz, tone " + std::to_string(c.toneHz));
    // The source is always 16-bit; only the target width varies.
    const AudioQuality from = Format(c.from, c.channels, 16), to = Format(c.to, c.channels, c.bits);
    // One second of source audio, so the output must be exactly one second at the target rate.
    std::vector<int16_t> tone(static_cast<size_t>(c.from) * c.channels);
    for (uint32_t f = 0; f < c.from; ++f) {
      for (int ch = 0; ch < c.channels; ++ch) {
        tone[f * c.channels + ch] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * c.toneHz * f / c.from)));
      }
    }
    CRateConverter converter;
    std::vector<uint8_t> raw = ImportBytes(converter, from, to, Bytes(tone), 32768, 1 << 20);
    // For example, 44100 to 8000 Hz stereo 8-bit must give 8000 × 2 × 1 = 16000 bytes.
    ASSERT_EQ(raw.size(), static_cast<size_t>(c.to) * c.channels * (c.bits / 8));
    std::vector<int16_t> out(raw.size() / (c.bits / 8));
    for (size_t i = 0; i < out.size(); ++i) {
      // Both widths are brought to signed 16-bit: 8-bit as (b − 128) × 256, and 16-bit from
      // little-endian byte pairs.
      out[i] = c.bits == 8 ? static_cast<int16_t>((raw[i] - 128) * 256)
                           : static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    }
    for (int ch = 0; ch < c.channels; ++ch) {
      // Away from the ends, where the tone starts and stops.
      const double level = tessiro::test::ToneAmplitude(
          tessiro::test::Channel(out, c.channels, ch, c.to / 10, c.to * 8 / 10), c.measuredHz, c.to);
      if (c.kept) {
        // A kept tone stays within 1 dB of the 16000 input amplitude.
        EXPECT_NEAR(20 * std::log10(level / kAmplitude), 0.0, 1.0) << ch;
      } else {
        // A removed tone must be more than 40 dB down, that is, below an amplitude of 160.
        EXPECT_LT(20 * std::log10(level / kAmplitude), -40.0) << ch;
      }
    }
  }
}

TEST(ConvertAudioFormat, NarrowsAfterResampling) {
  // 16-bit stereo at 22050 Hz to 8-bit mono at 44100 Hz: resampled first, then
  // each pair averaged and cut to its high byte.
  const AudioQuality from = Format(22050, 2, 16), to = Format(44100, 1, 8);
  // 1000 stereo frames of a constant 512, which is 4000 bytes.
  const std::vector<uint8_t> in = Bytes(std::vector<int16_t>(2000, 512));
  CRateConverter converter;
  SetupRateConversion(&converter, &from, &to, 4000);
  std::vector<uint8_t> target(8000, 0);
  uint32_t frames = 0;
  // Doubling 1000 frames gives about 2000, and the 8000-byte target holds them all at one byte a
  // frame.
  ConvertAudioFormat(&from, &to, in.data(), target.data(), 4000, 8000, &converter, &frames);
  EXPECT_NEAR(frames, 2000.0, 2.0);
  // A constant survives interpolation. Mono averaging keeps 512, and its high byte 2 plus 128
  // gives 130.
  for (uint32_t i = 0; i < frames; ++i) ASSERT_EQ(target[i], 130) << i;
}

TEST(ConvertAudioFormat, RatesOutsideTheRangeAreRefused) {
  CRateConverter converter;
  const AudioQuality to = Format(44100, 2, 16);
  const AudioQuality silent = Format(0, 2, 16);
  // A zero source rate is reported at setup as a division by zero.
  SetupRateConversion(&converter, &silent, &to, 32768);
  ExpectOneReport(1354, "Divide By Zero Violation");
  // Each refused rate gives one report naming the rate in Hz.
  for (uint32_t rate : {999u, 384001u, 1u}) {
    const AudioQuality from = Format(rate, 2, 16);
    SetupRateConversion(&converter, &from, &to, 32768);
    const auto taken = Reports().Take();
    ASSERT_EQ(taken.size(), 1u) << rate;
    EXPECT_NE(taken[0].report.message.find("Unsupported sample rate: " + std::to_string(rate) + " Hz"),
              std::string::npos);
    // The blocks that follow give nothing; the one report is enough.
    std::vector<uint8_t> in(32768, 0);
    std::vector<int16_t> target(1 << 16);
    // frames starts at 99, so the check shows the call writes 0 rather than leaving the value
    // alone.
    uint32_t frames = 99;
    ConvertAudioFormat(&from, &to, in.data(), target.data(), 32768, 1 << 17, &converter, &frames);
    EXPECT_EQ(frames, 0u);
  }
}

TEST(ConvertAudioFormat, MissingConverterOrCountIsReported) {
  const AudioQuality from = Format(22050, 2, 16), to = Format(44100, 2, 16), same = Format(44100, 2, 16);
  const AudioQuality narrow = Format(22050, 2, 8);
  std::vector<uint8_t> in(400, 0);
  std::vector<int16_t> target(1000);
  uint32_t frames = 0;
  CRateConverter converter;
  // The rates differ and no converter is given.
  ConvertAudioFormat(&from, &to, in.data(), target.data(), 400, 2000, nullptr, &frames);
  ExpectOneReport(1609, "");
  // A converter is given, but there is no place for the frame count.
  ConvertAudioFormat(&from, &to, in.data(), target.data(), 400, 2000, &converter, nullptr);
  ExpectOneReport(1591, "");
  // Equal formats need no converter, but a null count is still reported.
  ConvertAudioFormat(&same, &same, in.data(), target.data(), 400, 2000, nullptr, nullptr);
  ExpectOneReport(1582, "");
  // The target's rate differs from that of same, so the conversion needs a converter.
  ConvertAudioFormat(&same, &narrow, in.data(), target.data(), 400, 2000, nullptr, &frames);
  ExpectOneReport(1618, "");
  // The same differing pair, with a converter but a null count.
  ConvertAudioFormat(&same, &narrow, in.data(), target.data(), 400, 2000, &converter, nullptr);
  ExpectOneReport(1630, "");
}
