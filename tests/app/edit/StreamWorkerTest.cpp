// Reverse, the pastes, the effects, tempo and pitch, and cancelling any worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../../model/PeakReference.h"
#include "ReportRecorder.h"
#include "edit/WorkerFixture.h"

namespace tessiro::test {
namespace {

// Builds interleaved samples of a sine wave at hz, taking 44100 frames a second, with every
// channel of a frame holding the same rounded value. At 441 Hz one period spans exactly 100 frames
// and starts at 0 going up.
std::vector<int16_t> Sine(uint32_t frames, uint16_t channels, double hz, double amplitude) {
  std::vector<int16_t> samples;
  for (uint32_t f = 0; f < frames; ++f) {
    const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * f / 44100.0)));
    for (uint16_t c = 0; c < channels; ++c) samples.push_back(v);
  }
  return samples;
}

// Upward zero crossings of the left channel in [first, end).
int Crossings(const std::vector<int16_t>& samples, uint16_t channels, uint32_t first, uint32_t end) {
  int count = 0;
  // Starting at first + 1 keeps each compared pair inside the window, so a rise exactly at first
  // is not counted. A frame counts when the frame before it is negative and it is zero or more. A
  // 441 Hz tone gives about 441 counts per 44100 frames.
  for (uint32_t f = first + 1; f < end; ++f) count += At(samples, channels, f - 1) < 0 && At(samples, channels, f) >= 0;
  return count;
}

// Each case reverses the same source with another channel mode. The loop checks that only the
// chosen channels are mirrored inside the highlight and that every frame outside it keeps its
// value.
TEST_F(WorkerTest, ReverseOfOneChannelLeavesTheOtherAsItWas) {
  // Two blocks, the second of one frame; the left holds f % 30000, the right -(f % 30000).
  constexpr uint32_t S = 10, N = 262145, kLength = S + N + 10;
  std::shared_ptr<CAudioSegment> source = Make(Staircase(kLength, 2), 2);
  Highlight(*source, S, S + N);
  struct Case {
    int32_t mode;
    bool left, right;  // reversed
  } cases[] = {{ChannelModeLeft, true, false}, {ChannelModeRight, false, true}, {ChannelModeBoth, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    params.request.params.channelMode = c.mode;
    // Dropping the previous case's result makes a worker that returns Done without writing one
    // fail in ResultSamples, instead of passing on stale samples.
    result.reset();
    ASSERT_EQ(Run(EditReverse, *source, EditOpReverse, EditRangeHighlighted), OperationResultDone);
    const std::vector<int16_t> out = ResultSamples();
    ASSERT_EQ(out.size(), 2u * kLength);
    for (uint32_t f = 0; f < kLength; ++f) {
      const bool inside = f >= S && f < S + N;
      // Frame f inside [S, S + N) takes the value of frame S + (S + N - 1 - f). At f = S that is
      // frame 262154, whose staircase value is 262154 % 30000 = 22154.
      const auto mirrored = static_cast<int16_t>((2 * S + N - 1 - f) % 30000);
      const auto same = static_cast<int16_t>(f % 30000);
      ASSERT_EQ(At(out, 2, f, 0), inside && c.left ? mirrored : same) << f;
      // The right channel holds the negated staircase, so the expected value is negated too. It is
      // reversed only when the mode includes the right channel.
      ASSERT_EQ(At(out, 2, f, 1), -(inside && c.right ? mirrored : same)) << f;
    }
  }
}

// With one channel, ChannelModeLeft covers the whole signal, and the whole range turns 0..6 into
// 6..0.
TEST_F(WorkerTest, ReverseOfMonoTurnsTheWholeRange) {
  std::shared_ptr<CAudioSegment> source = Make(Staircase(7, 1), 1);
  params.request.params.channelMode = ChannelModeLeft;
  ASSERT_EQ(Run(EditReverse, *source, EditOpReverse, EditRangeWhole), OperationResultDone);
  EXPECT_EQ(ResultSamples(), (std::vector<int16_t>{6, 5, 4, 3, 2, 1, 0}));
}

// params.audioClipboard points at the member clipboard. Each Clip therefore swaps the segment
// while the pointer the workers read stays valid for the fixture's life.
class PasteTest : public WorkerTest {
 protected:
  void Clip(const std::vector<int16_t>& samples, uint16_t channels) {
    clipboard = Make(samples, channels);
    params.audioClipboard = &clipboard;
  }
  std::shared_ptr<CAudioSegment> clipboard;
};

// Mono values from, from + 1 and so on; Ramp(500, 2500) is the source's frames 500 to 2999.
std::vector<int16_t> Ramp(int16_t from, uint32_t frames) {
  std::vector<int16_t> v(frames);
  for (uint32_t i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(from + i);
  return v;
}

std::vector<int16_t> Join(std::initializer_list<std::vector<int16_t>> parts) {
  std::vector<int16_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(PasteTest, InsertAndOverPlaceTheClipboardAtTheInsertionPoint) {
  // The source counts 0..2999, the clipboard 1000..1999.
  struct Case {
    const char* name;
    EditWorker worker;
    int32_t range;
    uint32_t point;
    std::vector<int16_t> expected;
  } cases[] = {
      {"insert", EditPasteInsert, EditRangeHighlighted, 500, Join({Ramp(0, 500), Ramp(1000, 1000), Ramp(500, 2500)})},
      {"insert at the end", EditPasteInsert, EditRangeHighlighted, 3000, Join({Ramp(0, 3000), Ramp(1000, 1000)})},
      {"insert at the begin marker", EditPasteInsert, EditRangeMarkers, 700,
       Join({Ramp(0, 700), Ramp(1000, 1000), Ramp(700, 2300)})},
      {"over", EditPasteOver, EditRangeHighlighted, 500, Join({Ramp(0, 500), Ramp(1000, 1000), Ramp(1500, 1500)})},
      {"over past the end", EditPasteOver, EditRangeMarkers, 2500, Join({Ramp(0, 2500), Ramp(1000, 1000)})},
      {"over the whole", EditPasteOver, EditRangeWhole, 1234, Join({Ramp(1000, 1000), Ramp(1000, 2000)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<CAudioSegment> source = Make(Ramp(0, 3000), 1);
    Clip(Ramp(1000, 1000), 1);
    // A zero-width highlight at point is the insertion point for the highlighted range. The begin
    // marker sits at the same frame, so the markers range starts there too.
    Highlight(*source, c.point, c.point);
    Mark(*source, c.point, 2990);
    result.reset();
    // Only the worker separates insert from over, because every case passes EditOpPasteInsert.
    // Over at 500 replaces frames 500..1499 and keeps 3000 frames. Over at 2500 runs 500 frames
    // past the end, giving 3500. Over the whole range starts at frame 0 whatever the point.
    ASSERT_EQ(Run(c.worker, *source, EditOpPasteInsert, c.range), OperationResultDone);
    EXPECT_EQ(result->length, c.expected.size());
    EXPECT_EQ(ResultSamples(), c.expected);
  }
}

TEST_F(PasteTest, AClipboardOfTheOtherChannelCountIsConverted) {
  std::shared_ptr<CAudioSegment> mono = Make(Constant(100, 1, 7, 0), 1);
  Clip(Constant(10, 2, 1000, 2000), 2);  // (1000 + 2000) / 2, rounded
  // The whole range puts the converted clipboard before frame 0 of the mono source. The result is
  // the 10 averaged frames followed by the 100 frames of 7.
  ASSERT_EQ(Run(EditPasteInsert, *mono, EditOpPasteInsert, EditRangeWhole), OperationResultDone);
  EXPECT_EQ(ResultSamples(), Join({Constant(10, 1, 1500, 0), Constant(100, 1, 7, 0)}));

  std::shared_ptr<CAudioSegment> stereo = Make(Constant(100, 2, 100, 200), 2);
  Clip(Constant(10, 1, 1000, 0), 1);
  FXOperationParams& v = params.request.params;
  v.level1Left = v.level1Right = 1.0f;
  v.level2Left = v.level2Right = 0.5f;
  result.reset();
  // The traced numbers show level1 scaling the source and level2 the clipboard, with the mono
  // clipboard feeding both channels at full value. The left gives 100 + 0.5 × 1000 = 600 and the
  // right 200 + 500 = 700, for the first 10 frames only.
  ASSERT_EQ(Run(EditPasteMix, *stereo, EditOpPasteMix, EditRangeWhole), OperationResultDone);
  EXPECT_EQ(ResultSamples(), Join({Constant(10, 2, 600, 700), Constant(90, 2, 100, 200)}));
}

TEST_F(PasteTest, MixClipsAtFullScaleAndRunsPastTheEnd) {
  FXOperationParams& v = params.request.params;
  v.level1Left = v.level1Right = v.level2Left = v.level2Right = 1.0f;
  std::shared_ptr<CAudioSegment> source = Make(Constant(70000, 2, 30000, -30000), 2);
  Clip(Constant(40000, 2, 10000, -10000), 2);
  Highlight(*source, 50000, 50000);
  ASSERT_EQ(Run(EditPasteMix, *source, EditOpPasteMix, EditRangeHighlighted), OperationResultDone);
  // Past the source's end the clipboard is mixed with silence.
  EXPECT_EQ(result->length, 90000u);
  // Frames 50000..69999 sum to 30000 + 10000 = 40000, clipped to 32767, while -40000 is clipped to
  // -32767 rather than -32768. The length 90000 is the insertion point 50000 plus the 40000
  // clipboard frames.
  EXPECT_EQ(ResultSamples(), Join({Constant(50000, 2, 30000, -30000), Constant(20000, 2, 32767, -32767),
                                   Constant(20000, 2, 10000, -10000)}));
}

TEST_F(WorkerTest, AnEffectOnAHighlightKeepsTheLengthAndCutsItsTail) {
  // Echo taps 0.5 and 0.25 at 100 ms (4410 frames); 777 outside the range.
  constexpr uint32_t kLength = 220500, S = 88200, E = 132300;
  std::vector<int16_t> samples = Constant(kLength, 2, 777, 777);
  // Both channels are zeroed inside the range, so anything nonzero there can only come from the
  // impulses and their taps. The right channel gets no impulse and must stay 0.
  for (uint32_t f = S; f < E; ++f) samples[2 * f] = samples[2 * f + 1] = 0;
  samples[2 * S] = 10000;
  samples[2 * (E - 100)] = 8000;  // its taps would fall past the range
  std::shared_ptr<CAudioSegment> source = Make(samples, 2);
  Highlight(*source, S, E);
  params.request.params.echo = std::make_unique<EchoParams>(EchoParams{1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 100, 100});
  ASSERT_EQ(Run(EditApplyEffect, *source, EditOpEcho, EditRangeHighlighted), OperationResultDone);
  const std::vector<int16_t> out = ResultSamples();
  ASSERT_EQ(out.size(), 2u * kLength);
  for (uint32_t f = 0; f < kLength; ++f) {
    int16_t left = 777, right = 777;
    if (f >= S && f < E) {
      right = 0;
      // The impulse of 10000 at S gives taps of 5000 at S + 4410 and 2500 at S + 8820. The 8000
      // near E keeps only itself: its taps would land at E + 4310 and later, where the 777 outside
      // the range must survive.
      left = f == S ? 10000 : f == S + 4410 ? 5000 : f == S + 8820 ? 2500 : f == E - 100 ? 8000 : 0;
    }
    ASSERT_EQ(At(out, 2, f, 0), left) << f;
    ASSERT_EQ(At(out, 2, f, 1), right) << f;
  }
  // Passes of 88,200 frames: the peak records still run on without a gap.
  EXPECT_EQ(ReadPeaks(*result), ReferencePeaks(out, kLength, 2));
}

// Root mean square of the left channel over [first, end). A sine of amplitude 8000 gives about
// 8000 / √2 ≈ 5657.
double Rms(const std::vector<int16_t>& samples, uint16_t channels, uint32_t first, uint32_t end) {
  double sum = 0;
  for (uint32_t f = first; f < end; ++f) sum += std::pow(At(samples, channels, f), 2);
  return std::sqrt(sum / (end - first));
}

TEST_F(WorkerTest, StretchAndPitchGiveTheRangeItsLengthToTheFrameAroundAnUnchangedHeadAndTail) {
  // The new length is the range's frames times the mean of initial and final, rounded. 100003 ×
  // 1.25 = 125003.75 gives 125004, 88200 × (1 + 2) / 2 = 132300, and 0.65 to 1.35 averages 1.0, so
  // 100000 stays. Pitch shifts keep the length.
  struct Case {
    const char* name;
    int32_t operation;
    float initial, final;
    uint32_t frames;  // of the range
    uint16_t channels;
    uint32_t length;  // the range's new length
  } cases[] = {
      {"stretch x2", EditOpStretch, 2.0f, 2.0f, 200000, 2, 400000},
      {"stretch x2, an odd range", EditOpStretch, 2.0f, 2.0f, 88201, 1, 176402},
      {"stretch x1.5", EditOpStretch, 1.5f, 1.5f, 50000, 1, 75000},
      {"stretch x1.25", EditOpStretch, 1.25f, 1.25f, 100003, 2, 125004},
      {"stretch x3", EditOpStretch, 3.0f, 3.0f, 30001, 2, 90003},
      {"compress to 0.75", EditOpStretch, 0.75f, 0.75f, 100001, 2, 75001},
      {"compress to 0.5", EditOpStretch, 0.5f, 0.5f, 66666, 1, 33333},
      {"glide from x1 to x2", EditOpStretch, 1.0f, 2.0f, 88200, 2, 132300},
      {"fast to slow", EditOpStretch, 0.65f, 1.35f, 100000, 2, 100000},
      {"an octave up", EditOpPitchShift, 0.5f, 0.5f, 441000, 2, 441000},
      {"an octave down", EditOpPitchShift, 2.0f, 2.0f, 100003, 1, 100003},
      {"a fifth up", EditOpPitchShift, 0.6674f, 0.6674f, 123457, 2, 123457},
      {"pitch glide", EditOpPitchShift, 0.5f, 1.0f, 90000, 1, 90000},
  };
  // The head and tail are staircases that each restart at 0, so the tail's values reveal any shift
  // or change of what follows the range.
  constexpr uint32_t kHead = 1000, kTail = 30000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t ch = c.channels;
    std::vector<int16_t> samples = Join({Staircase(kHead, ch), Sine(c.frames, ch, 441.0, 8000), Staircase(kTail, ch)});
    std::shared_ptr<CAudioSegment> source = Make(samples, ch);
    Highlight(*source, kHead, kHead + c.frames);
    params.request.params.initialValue = c.initial;
    params.request.params.finalValue = c.final;
    result.reset();
    ASSERT_EQ(Run(EditTempoPitch, *source, c.operation, EditRangeHighlighted), OperationResultDone);
    ASSERT_EQ(result->length, kHead + c.length + kTail);
    const std::vector<int16_t> out = ResultSamples();
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + kHead * ch), Staircase(kHead, ch));
    EXPECT_EQ(std::vector<int16_t>(out.end() - kTail * ch, out.end()), Staircase(kTail, ch)) << "what follows moved";
    // The range's own sound reaches its end: no silence where the processor held it back.
    const uint32_t end = kHead + c.length;
    // The last tenth of the new range must keep over half the tone's RMS, about 2828, so silence
    // left at the range's end fails.
    EXPECT_GT(Rms(out, ch, end - c.length / 10, end), 0.5 * 8000 / std::sqrt(2.0));
    if (c.operation == EditOpPitchShift && c.initial == c.final) {
      // 441 Hz gives 441 crossings a second, shifted by 1 / pitch.
      const int crossings = Crossings(out, ch, kHead + 22050, kHead + 66150);
      EXPECT_NEAR(crossings, 441 / c.initial, 20);
    }
  }
}

TEST_F(WorkerTest, ACompressionBelowOneSecondIsPaddedToExactlyOneSecond) {
  std::shared_ptr<CAudioSegment> source = Make(Sine(60000, 1, 441.0, 8000), 1);
  // A factor of 0.25 shrinks 60000 frames to 15000, under one second, so the result is padded with
  // silence to 44100 frames.
  params.request.params.initialValue = params.request.params.finalValue = 0.25f;
  ASSERT_EQ(Run(EditTempoPitch, *source, EditOpStretch, EditRangeWhole), OperationResultDone);
  EXPECT_EQ(result->length, 44100u);
  const std::vector<int16_t> out = ResultSamples();
  ASSERT_EQ(out.size(), 44100u);
  // About 15,000 frames of sound, then silence.
  EXPECT_EQ(std::vector<int16_t>(out.begin() + 20000, out.end()), std::vector<int16_t>(24100, 0));
  // A 441 Hz tone over 14000 frames makes about 140 upward crossings, so more than 100 shows sound
  // rather than silence at the start.
  EXPECT_GT(Crossings(out, 1, 0, 14000), 100);
}

TEST_F(WorkerTest, ASilentRangeStaysSilentWhateverTheBufferHeldBefore) {
  // A loud head and tail around one second of silence: no pass may let the head
  // it copied through the work buffer, or what the buffer held before, into the range.
  constexpr uint32_t kHead = 44100, kRange = 1000;
  std::shared_ptr<CAudioSegment> source =
      Make(Join({Constant(kHead, 2, 20000, -20000), Constant(kRange, 2, 0, 0), Constant(kHead, 2, 20000, -20000)}), 2);
  Highlight(*source, kHead, kHead + kRange);
  FXOperationParams& v = params.request.params;
  v.channelMode = ChannelModeBoth;
  // Levels of 2.0 double anything that leaks into the range. Initial and final values of 1.5 drive
  // the stretch and pitch cases.
  v.level1Left = v.level1Right = v.level2Left = v.level2Right = 2.0f;
  v.initialValue = v.finalValue = 1.5f;
  struct Case {
    const char* name;
    EditWorker worker;
    int32_t operation;
    void (*effect)(FXOperationParams&);
    bool stretched;  // the range's length changes
  } cases[] = {
      {"volume", EditVolume, EditOpVolume, nullptr, false},
      {"fade", EditFade, EditOpFade, nullptr, false},
      {"reverse", EditReverse, EditOpReverse, nullptr, false},
      {"echo", EditApplyEffect, EditOpEcho,
       [](FXOperationParams& p) { p.echo = std::make_unique<EchoParams>(EchoParams{1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 10, 10}); },
       false},
      {"reverb", EditApplyEffect, EditOpReverb, [](FXOperationParams& p) { p.reverb = std::make_unique<ReverbParams>(); },
       false},
      {"chorus", EditApplyEffect, EditOpChorus,
       [](FXOperationParams& p) { p.chorusFlange = std::make_unique<ChorusFlangeParams>(); }, false},
      {"flange", EditApplyEffect, EditOpFlange,
       [](FXOperationParams& p) { p.chorusFlange = std::make_unique<ChorusFlangeParams>(); }, false},
      {"equalizer", EditApplyEffect, EditOpEqualizer,
       [](FXOperationParams& p) {
         p.equalizer = std::make_unique<EqualizerParams>();
         for (float& g : p.equalizer->left.gains) g = 2.0f;
         p.equalizer->right = p.equalizer->left;
       },
       false},
      {"stretch x1.5", EditTempoPitch, EditOpStretch, nullptr, true},
      {"pitch", EditTempoPitch, EditOpPitchShift, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filling the work buffer with 12345 before each case makes any leftover buffer content show
    // up as nonzero samples in the range.
    std::fill_n(params.workBuffer, OperationParameters::kWorkBytes / 2, int16_t{12345});
    // Clearing every effect block first leaves only the effect this case sets in the parameters.
    v.echo.reset();
    v.reverb.reset();
    v.chorusFlange.reset();
    v.equalizer.reset();
    if (c.effect) c.effect(v);
    result.reset();
    ASSERT_EQ(Run(c.worker, *source, c.operation, EditRangeHighlighted), OperationResultDone);
    // Stretch and pitch may change the range's length, so only the two seconds of head and tail
    // are required of them.
    if (!c.stretched) {
      ASSERT_EQ(result->length, 2 * kHead + kRange);
    }
    ASSERT_GE(result->length, 2 * kHead);
    const std::vector<int16_t> out = ResultSamples();
    // Here 2 * kHead counts samples of the stereo head and tail, not frames. The slice is
    // therefore exactly the range's samples, whatever its new length.
    const std::vector<int16_t> range(out.begin() + 2 * kHead, out.end() - 2 * kHead);
    EXPECT_EQ(range, std::vector<int16_t>(range.size(), 0));
  }
}

TEST_F(PasteTest, CancelAtAnyBlockLeavesNoResultNoFileAndTheSourceAsItWas) {
  constexpr uint32_t kFrames = 600000;
  const std::vector<int16_t> samples = Staircase(kFrames, 2);
  std::shared_ptr<CAudioSegment> source = Make(samples, 2);
  Clip(Staircase(100000, 1), 1);
  Highlight(*source, 1000, 590000);
  // One parameter set serves every worker: echo settings, the left channel, levels, a factor of
  // 1.5 and copying left to right.
  params.request.params.echo = std::make_unique<EchoParams>(EchoParams{1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 100, 100});
  params.request.params.channelMode = ChannelModeLeft;
  params.request.params.level1Left = params.request.params.level1Right = 0.5f;
  params.request.params.initialValue = params.request.params.finalValue = 1.5f;
  params.request.params.copyLeftToRight = 1;
  // The folder listing is taken before any run, so each cancelled case can be checked for leftover
  // files.
  const std::vector<std::string> before = Files();
  struct Case {
    const char* name;
    EditWorker worker;
    int32_t operation;
  } cases[] = {{"copy", EditCopyRange, EditOpCopy},
               {"mute", EditMute, EditOpMute},
               {"delete", EditDeleteRange, EditOpDelete},
               {"volume", EditVolume, EditOpVolume},
               {"fade", EditFade, EditOpFade},
               {"reverse", EditReverse, EditOpReverse},
               {"swap", EditSwapChannels, EditOpSwapChannels},
               {"copy channel", EditCopyChannel, EditOpCopyChannel},
               {"paste insert", EditPasteInsert, EditOpPasteInsert},
               {"paste over", EditPasteOver, EditOpPasteOver},
               {"paste mix", EditPasteMix, EditOpPasteMix},
               {"echo", EditApplyEffect, EditOpEcho},
               {"stretch", EditTempoPitch, EditOpStretch},
               {"conversion", EditConvertChannels, EditOpConvertChannels}};
  for (const Case& c : cases) {
    for (int k : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", cancelled at block " + std::to_string(k));
      reports = 0;
      // The fixture's progress function answers 0 at report k, so k = 1 cancels at the first
      // report and k = 2 at the second.
      cancelAt = k;
      result.reset();
      // Conversion runs on the whole range; every other case uses the highlight 1000..590000.
      const int32_t range = c.operation == EditOpConvertChannels ? EditRangeWhole : EditRangeHighlighted;
      EXPECT_EQ(Run(c.worker, *source, c.operation, range), OperationResultCancelled);
      // A count equal to k shows the worker stopped at the refusal and made no further report.
      EXPECT_EQ(reports, k);
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(Files(), before);
    }
  }
  // After all 28 cancelled runs the source and the clipboard still read back their original
  // samples.
  EXPECT_EQ(ReadSamples(*source), samples);
  EXPECT_EQ(ReadSamples(*clipboard), Staircase(100000, 1));
}

}  // namespace
}  // namespace tessiro::test
