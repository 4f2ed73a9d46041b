/*
 * Runs the app's three import commands against files the tests make, and measures the samples that
 * arrive. Import queues the expected file choice, and optionally a box, on the ui seam before
 * calling the command. Imported then finds the resulting segment: the editor's segment, the last
 * loop in the bank, or the first snippet of the selected track in the current undo record.
 * ImportSamples chains the two and checks for 44100 Hz 16-bit audio. WriteWave and SoxSine make
 * source files in the audio folder, and FrequencyOf, RmsOf and BestCorrelation are free measures
 * over sample vectors.
 */
#include "io/ImportFixture.h"

#include <algorithm>
#include <cmath>

#include "AudioFixtures.h"
#include "AudioLoop.h"

namespace tessiro::test {

int ImportTest::Import(Target target, const std::string& path, const std::string& box) {
  // Queued before the command runs, so the file dialog it opens can be answered with path; an
  // empty box queues no box answer.
  seams.ui.ExpectFile(path);
  if (!box.empty()) seams.ui.ExpectBox(box);
  switch (target) {
    case Target::Track:
      return app->ImportAudioToTrack();
    case Target::Editor:
      return app->ImportAudioToEditor();
    case Target::LoopBank:
      return app->ImportAudioToLoopBank();
  }
  // Reached only for a value outside the three enumerators, where no command has run.
  return -1;
}

std::shared_ptr<CAudioSegment> ImportTest::Imported(Target target) {
  std::shared_ptr<CAudioSegment> segment;
  if (target == Target::Editor) return app->GetEditorSegment();
  if (target == Target::LoopBank) {
    std::shared_ptr<CAudioLoop> loop;
    // The newest loop is taken to be the one at index GetCount() - 1; unless FindLoop returns 1,
    // segment stays empty.
    if (app->loopBank.FindLoop(app->loopBank.GetCount() - 1, &loop) == 1) loop->GetSegment(&segment);
    return segment;
  }
  // For a track, the segment is reached through the current undo record's listB, looking up the
  // selected track and taking its first snippet; no record, no listB or a failed lookup gives an
  // empty pointer.
  COperation* record = app->undoList.GetCurrent();
  CAudioTrack* track = nullptr;
  if (record && record->listB && record->listB->FindTrack(app->project.GetSelectedTrackIndex(), &track) == 1) {
    track->Snippets().Snippets().front()->GetSegment(&segment);
  }
  return segment;
}

std::vector<int16_t> ImportTest::ImportSamples(Target target, const std::string& path, uint16_t* channels) {
  // EXPECT rather than ASSERT so the lookup still runs after a bad status; a missing segment is
  // then reported once and yields an empty vector.
  EXPECT_EQ(Import(target, path), status::kDone) << path;
  std::shared_ptr<CAudioSegment> segment = Imported(target);
  if (!segment) {
    ADD_FAILURE() << "nothing imported from " << path;
    return {};
  }
  EXPECT_EQ(segment->GetFormat().samplesPerSecond, 44100u);
  EXPECT_EQ(segment->GetFormat().bitsPerSample, 16u);
  if (channels) *channels = segment->GetChannels();
  std::vector<int16_t> samples = ReadSamples(*segment);
  // The sample count is interleaved: 66150 stereo frames must give 132300 samples.
  EXPECT_EQ(samples.size(), static_cast<size_t>(segment->length) * segment->GetChannels()) << path;
  return samples;
}

std::string ImportTest::WriteWave(const std::string& name, uint32_t rate, uint16_t channels,
                                  const std::vector<int16_t>& samples) {
  const std::string path = audio / name;
  WriteBytes(path, MakePcmWave(AudioQuality{rate, channels, 16}, Pcm16Bytes(samples)));
  return path;
}

std::string ImportTest::SoxSine(const std::string& name, uint32_t rate, uint16_t channels, double seconds, double hz,
                                const std::vector<std::string>& encoding) {
  const std::string path = audio / name;
  std::vector<std::string> argv = {"sox", "-D", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels)};
  argv.insert(argv.end(), encoding.begin(), encoding.end());
  argv.insert(argv.end(), {path, "synth", std::to_string(seconds)});
  // One sine per channel, each half the base frequency higher: with hz 1000, channel 0 is at 1000,
  // channel 1 at 1500 and channel 2 at 2000.
  for (uint16_t c = 0; c < channels; ++c) argv.insert(argv.end(), {"sine", std::to_string(hz * (1.0 + c / 2.0))});
  argv.insert(argv.end(), {"vol", "0.5"});
  // A non-zero exit from sox gives "", which callers treat as an encoding to skip.
  return RunProgram(argv) == 0 ? path : "";
}

std::vector<std::string> ImportTest::TempAudio() const {
  std::vector<std::string> names = TempFiles();
  // rfind at position 0 tests only the prefix, so names not starting with "QRVD" are dropped.
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("QRVD", 0) != 0; }),
              names.end());
  return names;
}

double FrequencyOf(const std::vector<int16_t>& samples, int channels, int channel, size_t first, size_t count,
                   double expected) {
  // The strongest of the frequencies within 3 % of the one expected, to the
  // hertz (a Goertzel filter each, over half a second at most): codec noise
  // and block glitches cannot move it.
  count = std::min<size_t>(count, 22050);
  double bestHz = 0, bestPower = -1;
  // Whole hertz from floor(0.97 × expected) to 1.03 × expected: for 1000 Hz that is 970 through
  // 1030, 61 filters.
  for (double hz = std::floor(expected * 0.97); hz <= expected * 1.03; hz += 1.0) {
    // The filter assumes samples at 44100 Hz, the rate every import produces.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / 44100.0);
    double s1 = 0, s2 = 0;
    for (size_t f = first; f < first + count; ++f) {
      const double s0 = samples[f * channels + channel] + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A strict comparison, so a tie keeps the lower frequency.
    if (power > bestPower) {
      bestPower = power;
      bestHz = hz;
    }
  }
  return bestHz;
}

double RmsOf(const std::vector<int16_t>& samples, int channels, int channel, size_t first, size_t count) {
  double sum = 0;
  for (size_t f = first; f < first + count; ++f) {
    const double v = samples[f * channels + channel];
    sum += v * v;
  }
  // A count of zero returns 0 instead of dividing by zero.
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

double BestCorrelation(const std::vector<double>& a, const std::vector<double>& b, size_t maxLag) {
  double best = 0;
  // b is shifted forward against a; the loop stops at maxLag or once the lag reaches b's length.
  for (size_t lag = 0; lag <= maxLag && lag < b.size(); ++lag) {
    const size_t n = std::min(a.size(), b.size() - lag);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
      ab += a[i] * b[i + lag];
      aa += a[i] * a[i];
      bb += b[i + lag] * b[i + lag];
    }
    // A window with no energy is skipped, so silence yields 0; best starts at 0, so
    // anti-correlation also reports 0, and the result stays within [0, 1].
    if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
  }
  return best;
}

}  // namespace tessiro::test
