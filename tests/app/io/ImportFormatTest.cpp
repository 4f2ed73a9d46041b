/*
 * Checks that the import commands bring in files of many encodings, rates and channel counts as
 * 44100 Hz 16-bit audio. The main sweep makes each combination of kEncodings, kRates and mono or
 * stereo with sox. It imports each file to one target and measures every channel's length,
 * frequency and level against limits that allow for codec padding and interpolation loss. The
 * remaining tests cover bit-exact import at 44100 Hz, length to the frame after conversion,
 * suppression above the new half rate, keeping the first two of four channels, and MP3 made by
 * lame. Tests that need sox or lame skip when the program is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AudioFixtures.h"
#include "AudioLoop.h"
#include "io/ImportFixture.h"

namespace tessiro::test {
namespace {

// One sox encoding and the limits its import is held to.
struct Encoding {
  const char* name;
  std::vector<std::string> sox;
  double levelTolerance;    // fraction of the level
  // Counted at the source rate; the length check converts it to 44100 Hz.
  uint32_t paddingFrames;   // source frames a block codec may add at the end
  // Marks an encoding used in mono only; its stereo files are skipped.
  bool gsmLike = false;
};

// Eleven encodings, four rates and two channel counts make 88 files, 84 once GSM stereo is left
// out.
const std::vector<Encoding> kEncodings = {
    {"u8", {"-e", "unsigned-integer", "-b", "8"}, 0.02, 0},
    {"s16", {"-e", "signed-integer", "-b", "16"}, 0.01, 0},
    {"s24", {"-e", "signed-integer", "-b", "24"}, 0.01, 0},
    {"s32", {"-e", "signed-integer", "-b", "32"}, 0.01, 0},
    {"f32", {"-e", "floating-point", "-b", "32"}, 0.01, 0},
    {"f64", {"-e", "floating-point", "-b", "64"}, 0.01, 0},
    {"ulaw", {"-e", "mu-law"}, 0.03, 0},
    {"alaw", {"-e", "a-law"}, 0.03, 0},
    {"ima", {"-e", "ima-adpcm"}, 0.1, 2048},
    {"msadpcm", {"-e", "ms-adpcm"}, 0.1, 2048},
    {"gsm", {"-e", "gsm-full-rate"}, 0.3, 2048, true},
};
constexpr uint32_t kRates[] = {8000, 22050, 44100, 48000};
constexpr double kSeconds = 1.5;
constexpr double kHz = 1000.0;
// sox's vol 0.5 gives a peak of 16384, so the RMS is 16384 / √2 ≈ 11585.
constexpr double kSineRms = 0.5 * 32768.0 / M_SQRT2;

// The gain of a sine at hz through the converter's linear interpolation from
// rate: sinc squared of hz / rate; 1 when nothing is converted.
double Interpolated(double hz, uint32_t rate) {
  if (rate == 44100) return 1.0;
  // At 8000 Hz, a 1000 Hz tone gives x ≈ 0.3927 and sin x / x ≈ 0.9745, so the gain is ≈ 0.950.
  const double x = M_PI * hz / rate;
  return std::pow(std::sin(x) / x, 2);
}

class ImportFormatTest : public ImportTest {
 protected:
  // Every encoding sox can make at every rate, mono and stereo, into target:
  // 1.5 s of a sine at 44100 Hz, each channel at its frequency and level.
  void ImportEveryFormat(Target target) {
    if (!ProgramAvailable("sox")) GTEST_SKIP() << "sox is not installed";
    int made = 0;
    for (const Encoding& encoding : kEncodings) {
      for (uint32_t rate : kRates) {
        for (uint16_t channels : {1, 2}) {
          const std::string name = std::string(encoding.name) + "_" + std::to_string(rate) + "_" +
                                   std::to_string(channels) + ".wav";
          const std::string path = SoxSine(name, rate, channels, kSeconds, kHz, encoding.sox);
          // GSM is mono only (sox writes stereo GSM that no reader takes as such).
          if (path.empty() || (encoding.gsmLike && channels == 2)) continue;
          ++made;
          SCOPED_TRACE(name);
          uint16_t got = 0;
          const std::vector<int16_t> samples = ImportSamples(target, path, &got);
          ASSERT_EQ(got, channels);
          const size_t frames = samples.size() / channels;
          const size_t expected = static_cast<size_t>(std::lround(kSeconds * 44100));
          // The exact length, beyond it only what a block codec pads.
          if (encoding.paddingFrames == 0) {
            EXPECT_EQ(frames, expected);
          } else {
            EXPECT_GE(frames, expected);
            // The upper bound adds the padding converted to 44100 Hz plus one source frame and one
            // extra frame: ima at 8000 Hz allows 66150 + 11289 + 5 + 1 = 77445 frames.
            EXPECT_LE(frames, expected + encoding.paddingFrames * 44100 / rate + 44100 / rate + 1);
          }
          for (int c = 0; c < channels; ++c) {
            const double hz = kHz * (1 + c / 2.0);
            // Measured from one tenth of the way in, over seven tenths of the frames, so the edges
            // and any padding stay out of the window.
            EXPECT_NEAR(FrequencyOf(samples, channels, c, frames / 10, frames * 7 / 10, hz), hz, hz * 0.01);
            // The expected level shrinks by the interpolation gain, and the tolerance is a
            // fraction of the unconverted level.
            EXPECT_NEAR(RmsOf(samples, channels, c, frames / 10, frames * 7 / 10), kSineRms * Interpolated(hz, rate),
                        kSineRms * encoding.levelTolerance);
          }
          // The bank holds 32 loops; the next file needs room.
          if (target == Target::LoopBank) app->loopBank.RemoveLoop(app->undoList.GetCurrent()->newLoop->GetIdentifier());
        }
      }
    }
    // At most two of the 84 combinations may be refused by sox.
    EXPECT_GE(made, 82);
  }
};

TEST_F(ImportFormatTest, EveryWaveFormatAtEveryRateComesOntoATrackAt44100Hz) { ImportEveryFormat(Target::Track); }
TEST_F(ImportFormatTest, EveryWaveFormatAtEveryRateComesIntoTheEditorAt44100Hz) { ImportEveryFormat(Target::Editor); }
TEST_F(ImportFormatTest, EveryWaveFormatAtEveryRateComesIntoTheLoopBankAt44100Hz) {
  ImportEveryFormat(Target::LoopBank);
}

TEST_F(ImportFormatTest, A44100Hz16BitFileArrivesBitExactInEveryTarget) {
  for (uint16_t channels : {1, 2}) {
    const std::vector<int16_t> source = Staircase(50000, channels, 65536);
    const std::string path = WriteWave("exact" + std::to_string(channels) + ".wav", 44100, channels, source);
    for (Target target : {Target::Track, Target::Editor, Target::LoopBank}) {
      // At 44100 Hz and 16 bits nothing is converted, so every sample must match exactly.
      EXPECT_EQ(ImportSamples(target, path), source);
    }
  }
}

TEST_F(ImportFormatTest, AConvertedFileKeepsItsLengthToTheFrameAndItsLastFrames) {
  // A ramp, which linear interpolation keeps: every frame, the last ones too, lies on it.
  struct Case {
    uint32_t rate;
    uint32_t frames;
    uint16_t channels;
  } cases[] = {{8000, 12001, 1},  {11025, 33077, 2}, {16000, 16003, 1},  {22050, 22051, 2},  {32000, 64001, 1},
               {37800, 37811, 2}, {48000, 48001, 2}, {48000, 95999, 1}, {50000, 100003, 1}, {88200, 88201, 2},
               {96000, 96007, 1}, {176400, 176399, 2}, {192000, 200001, 1}, {384000, 384011, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.frames) + " frames");
    std::vector<int16_t> ramp;
    // Maps a source time linearly from -16000 to +16000, clamped at the last frame so that
    // interpolation past the end holds the final value.
    auto at = [&](double t) { return -16000.0 + 32000.0 * std::min(t, c.frames - 1.0) / (c.frames - 1); };
    for (uint32_t f = 0; f < c.frames; ++f) {
      for (uint16_t ch = 0; ch < c.channels; ++ch) ramp.push_back(static_cast<int16_t>(std::lround(at(f))));
    }
    const std::vector<int16_t> samples =
        ImportSamples(Target::Editor, WriteWave("ramp.wav", c.rate, c.channels, ramp));
    // As sox makes it: the frames times 44100 over the rate, rounded.
    const uint64_t expected = (uint64_t{c.frames} * 44100 * 2 + c.rate) / (2 * c.rate);
    ASSERT_EQ(samples.size() / c.channels, expected);
    // Output frame k lies at source time k × step: at 8000 Hz the step is ≈ 0.1814 source frames.
    const double step = static_cast<double>(c.rate) / 44100;
    int worst = 0;
    for (size_t k = 0; k < expected; ++k) {
      // Only channel 0 is compared with the ramp.
      const int off = std::abs(samples[k * c.channels] - static_cast<int>(std::lround(at(k * step))));
      worst = std::max(worst, off);
    }
    // Two steps are allowed for rounding in both the source ramp and the converted output.
    EXPECT_LE(worst, 2);
  }
}

TEST_F(ImportFormatTest, AFileAbove44100HzLosesWhatLiesAboveTheNewHalfRateInsteadOfFoldingIt) {
  // Measured where a tone above 22050 Hz would fold to (rate - tone); a tone
  // below it keeps its level.
  struct Case {
    uint32_t rate;
    double toneHz, measuredHz;
    bool kept;
  } cases[] = {{48000, 23000, 21100, false}, {96000, 40000, 4100, false}, {96000, 15000, 15000, true}};
  constexpr double kAmplitude = 16000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, tone " + std::to_string(c.toneHz));
    const std::vector<int16_t> samples =
        ImportSamples(Target::Track, WriteWave("tone.wav", c.rate, 1, Sine(c.rate, 1, kAmplitude, c.toneHz, c.rate)));
    // The output is mono, so 44100 samples are exactly 44100 frames.
    ASSERT_EQ(samples.size(), 44100u);
    // The level in dB relative to kAmplitude: 0 means the tone is whole, and below -40 means less
    // than 1 % of it remains.
    const double db = 20 * std::log10(ToneAmplitude(Channel(samples, 1, 0, 4410, 35280), c.measuredHz, 44100) / kAmplitude);
    if (c.kept) {
      EXPECT_NEAR(db, 0.0, 1.0);
    } else {
      EXPECT_LT(db, -40.0);
    }
  }
}

TEST_F(ImportFormatTest, MoreThanTwoChannelsComeInAsTheFirstTwo) {
  if (!ProgramAvailable("sox")) GTEST_SKIP() << "sox is not installed";
  const std::string path = SoxSine("quad.wav", 48000, 4, kSeconds, kHz, {"-b", "16"});
  ASSERT_FALSE(path.empty());
  uint16_t channels = 0;
  const std::vector<int16_t> samples = ImportSamples(Target::Editor, path, &channels);
  // The four source channels must arrive as two.
  ASSERT_EQ(channels, 2);
  const size_t frames = samples.size() / 2;
  // sox puts channel 0 at 1000 Hz and channel 1 at 1500 Hz, so these checks show the first two
  // channels were kept, in order.
  EXPECT_NEAR(FrequencyOf(samples, 2, 0, 0, frames, kHz), kHz, kHz * 0.01);
  EXPECT_NEAR(FrequencyOf(samples, 2, 1, 0, frames, kHz * 1.5), kHz * 1.5, kHz * 0.01);
}

TEST_F(ImportFormatTest, AnMp3MadeByLameImports) {
  if (!ProgramAvailable("lame")) GTEST_SKIP() << "lame is not installed";
  const std::string wave = WriteWave("tone.wav", 44100, 2, Sine(66150, 2, 16384, kHz, 44100));
  const std::string mp3 = audio / "tone.mp3";
  ASSERT_EQ(RunProgram({"lame", "--quiet", "-b", "192", wave, mp3}), 0);
  uint16_t channels = 0;
  const std::vector<int16_t> samples = ImportSamples(Target::Editor, mp3, &channels);
  ASSERT_EQ(channels, 2);
  const size_t frames = samples.size() / 2;
  // Two MP3 frames of 1152 samples are allowed for encoder delay and padding.
  EXPECT_NEAR(static_cast<double>(frames), 66150.0, 2 * 1152.0);
  EXPECT_NEAR(FrequencyOf(samples, 2, 0, frames / 10, frames * 7 / 10, kHz), kHz, kHz * 0.01);
  // An amplitude of 16384 gives an RMS of ≈ 11585, with a tolerance of ≈ 819.
  EXPECT_NEAR(RmsOf(samples, 2, 1, frames / 10, frames * 7 / 10), 16384 / M_SQRT2, 16384 * 0.05);
  EXPECT_EQ(app->GetEditorSegment()->sourceName, mp3);
}

}  // namespace
}  // namespace tessiro::test
