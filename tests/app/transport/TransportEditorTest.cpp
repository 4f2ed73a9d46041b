// The Audio Editor's playback and recording, the Loop Bank preview, the
// commands by view and the level window's callbacks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <thread>

#include "LevelCallbacks.h"
#include "Messages.h"
#include "transport/DeviceCallbacks.h"
#include "Generic.h"
#include "ReportRecorder.h"
#include "ReportSink.h"
#include "transport/TransportFixture.h"

namespace tessiro::test {
namespace {

using platform::CVirtualWaveSystem;

// Fixture for the editor tests; ShowInEditor puts audio in the editor and ExpectStaircase checks
// what was played against the known pattern that MakeSegment writes.
class EditorTest : public TransportTest {
 protected:
  // The editor holds independent audio of frames frames.
  std::shared_ptr<CAudioSegment> ShowInEditor(uint32_t frames, uint16_t channels) {
    // The source is set to independent audio as well as the segment. The segment is returned so
    // each test can set its tracker fields before playing.
    auto segment = MakeSegment(frames, channels);
    app->editorSource = EditorSourceIndependent;
    app->editorSegment = segment;
    return segment;
  }

  // The stereo frames the editor should play of a segment made by MakeSegment.
  static void ExpectStaircase(const std::vector<int16_t>& played, size_t playedFrom, uint32_t sourceFrom,
                              uint32_t frames, uint16_t channels) {
    // Played audio is always interleaved stereo, so frame playedFrom + k sits at indices
    // 2*(playedFrom + k) and the next one. A mono source is expected on both sides. ASSERT_EQ
    // stops at the first wrong frame and streams k, so one fault gives one failure, not thousands.
    for (uint32_t k = 0; k < frames; ++k) {
      const int16_t left = Staircase(sourceFrom + k, 0);
      const int16_t right = channels == 2 ? Staircase(sourceFrom + k, 1) : left;
      ASSERT_EQ(played[2 * (playedFrom + k)], left) << k;
      ASSERT_EQ(played[2 * (playedFrom + k) + 1], right) << k;
    }
  }
};

// trackerStart and trackerEnd set the highlight; expectFrom and expectFrames give where playback
// should begin in the segment and how many frames it should last. When start equals end, nothing
// is highlighted and play runs to the end: 7..7 on 50000 frames gives 50000 - 7 = 49993.
struct RegionCase {
  const char* name;
  uint16_t channels;
  uint32_t trackerStart, trackerEnd;
  uint32_t expectFrom, expectFrames;
};
// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }


class EditorRegion : public EditorTest, public ::testing::WithParamInterface<RegionCase> {};

// Checks four things. Play starts with one tracking call in plain mode (0). editorPlayLength is
// worked out up front. Exactly the expected frames come out. Playback then ends by itself,
// stopping tracking once, closing the segment's read handle and raising no report.
TEST_P(EditorRegion, PlaysTheHighlightOrToTheEndThenStopsByItself) {
  const RegionCase c = GetParam();
  StartApp();
  auto segment = ShowInEditor(50000, c.channels);
  segment->trackerStart = c.trackerStart;
  segment->trackerEnd = c.trackerEnd;
  app->OnEditorPlay();
  ASSERT_EQ(app->playing.load(), 1);
  EXPECT_EQ(seams.view.Count("StartEditorTracking(0)"), 1);
  EXPECT_EQ(app->editorPlayLength, c.expectFrames);
  ASSERT_TRUE(RunUntilIdle(5000));
  ASSERT_EQ(PlayedFrames(), c.expectFrames);
  ExpectStaircase(Played(), 0, c.expectFrom, c.expectFrames, c.channels);
  EXPECT_EQ(seams.view.Count("StopEditorTracking"), 1);
  EXPECT_TRUE(segment->IsReadHandleClosed());
  EXPECT_TRUE(Reports().Take().empty());
}

// The name generator turns each case's name into the test's name, so each name must be a valid
// gtest identifier.
INSTANTIATE_TEST_SUITE_P(Transport, EditorRegion,
                         ::testing::Values(RegionCase{"StereoHighlight", 2, 1000, 21000, 1000, 20000},
                                           RegionCase{"MonoWidened", 1, 1000, 21000, 1000, 20000},
                                           RegionCase{"NothingHighlightedPlaysToTheEnd", 2, 7, 7, 7, 49993},
                                           RegionCase{"FromTheStart", 1, 0, 0, 0, 50000}),
                         [](const ::testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

// Three refusals in the order the code checks them: no editor source, a segment of zero length,
// and a tracker already at the end (trackerStart 100 equals length 100). Each box is expected
// before the call that shows it.
TEST_F(EditorTest, PlayRefusesNothingToPlayEmptyAudioAndTheEnd) {
  StartApp();
  app->editorSource = EditorSourceNothing;
  seams.ui.ExpectBox("No audio exists to play.");
  app->OnEditorPlay();
  auto segment = ShowInEditor(0, 2);
  seams.ui.ExpectBox("No audio currently exists.");
  app->OnEditorPlay();
  segment->length = 100;
  segment->trackerStart = 100;
  seams.ui.ExpectBox(
      "Tracking bar is currently at the end of the audio segment.\nPress \"Rewind\" to reset to the beginning of the "
      "audio segment.");
  app->OnEditorPlay();
  EXPECT_EQ(app->playing.load(), 0);
  EXPECT_EQ(PlayedFrames(), 0u);
}

// A region of exactly one buffer must be accepted and repeat endlessly. Every buffer-sized step of
// the output restarts at frame 5000, and the last partial step is checked for its n frames only.
TEST_F(EditorTest, ALoopExactlyOneBufferLongPlaysWithoutEnd) {
  StartApp();
  auto segment = ShowInEditor(60000, 2);
  segment->trackerStart = 5000;
  segment->trackerEnd = 5000 + kTestBufferFrames;
  app->OnEditorPlayLoop();
  ASSERT_EQ(app->playing.load(), 1);
  EXPECT_EQ(seams.view.Count("StartEditorTracking(1)"), 1);
  Run(4000);
  EXPECT_EQ(app->playing.load(), 1);
  const std::vector<int16_t> played = Played();
  const size_t frames = played.size() / 2;
  ASSERT_GE(frames, 3 * 44100u);
  for (size_t k = 0; k < frames; k += kTestBufferFrames) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kTestBufferFrames, frames - k));
    ExpectStaircase(played, k, 5000, n, 2);
  }
  // Stop by view acts on the shown view. In the Track View it leaves the editor's loop running;
  // only in the editor view does it stop.
  app->OnStopByView();  // the Track View is shown: Stop there stops the project, which is not playing
  EXPECT_EQ(app->playing.load(), 1);
  seams.view.viewMode = ViewModeEditor;
  app->OnStopByView();
  EXPECT_EQ(app->playing.load(), 0);
}

// A region of one buffer plus 3000 frames makes the loop wrap inside the second buffer. Each whole
// region of output must start again at frame 100; a trailing partial region is not checked.
TEST_F(EditorTest, ALoopThatWrapsMidBufferContinuesFromTheRegionsStart) {
  StartApp();
  auto segment = ShowInEditor(60000, 1);
  segment->trackerStart = 100;
  segment->trackerEnd = 100 + kTestBufferFrames + 3000;
  app->OnEditorPlayLoop();
  Run(1000);
  app->OnStopPlayback();
  const std::vector<int16_t> played = Played();
  const uint32_t region = kTestBufferFrames + 3000;
  for (size_t k = 0; k + region <= played.size() / 2; k += region) ExpectStaircase(played, k, 100, region, 1);
}

// Refusals for looping: a highlight one frame shorter than a buffer, and an unhighlighted tracker
// that leaves buffer - 1 frames to the end. A snippet played with project settings and an empty
// editor are refused too.
TEST_F(EditorTest, LoopPlayRefusesWhatItCannotLoop) {
  StartApp();
  auto segment = ShowInEditor(60000, 2);
  segment->trackerStart = 5000;
  segment->trackerEnd = 5000 + kTestBufferFrames - 1;
  seams.ui.ExpectBox("Sorry, section of audio is too short to play in loop mode.");
  app->OnEditorPlayLoop();
  segment->trackerStart = segment->trackerEnd = 60000 - kTestBufferFrames + 1;  // to the end: one short
  seams.ui.ExpectBox("Sorry, section of audio is too short to play in loop mode.");
  app->OnEditorPlayLoop();
  app->editorSource = EditorSourceSnippet;
  app->editorUsesProjectSettings = 1;
  seams.ui.ExpectBox("Sorry, cannot play extended audio snippet with \"project settings on\" in loop mode.");
  app->OnEditorPlayLoop();
  app->editorSource = EditorSourceNothing;
  seams.ui.ExpectBox("No audio exists to play.");
  app->OnEditorPlayLoop();
  EXPECT_EQ(app->playing.load(), 0);
  // As the calls show, CheckLoopPlayLength accepts a region of at least one buffer and refuses a
  // shorter one or an end before the start (10, 5).
  EXPECT_EQ(app->CheckLoopPlayLength(0, kTestBufferFrames), 1);
  EXPECT_EQ(app->CheckLoopPlayLength(0, kTestBufferFrames - 1), 0);
  EXPECT_EQ(app->CheckLoopPlayLength(10, 5), 0);
}

// The snippet sits at 22050 on track 6, and the highlight 11025..33075 gives 22050 frames. It
// plays through the project's mixer, yet the project itself is not marked as playing.
TEST_F(EditorTest, ASnippetWithProjectSettingsPlaysThroughTheProjectsMixer) {
  StartApp();
  auto segment = MakeSegment(44100, 2);
  auto snippet = AddSnippet(6, 22050, segment);
  app->editorSource = EditorSourceSnippet;
  app->editorSnippet = snippet;
  app->editorSegment = segment;
  app->editorTrackIndex = 6;
  app->editorUsesProjectSettings = 1;
  segment->trackerStart = 11025;
  segment->trackerEnd = 33075;
  app->OnEditorPlay();
  ASSERT_EQ(app->playing.load(), 1);
  ASSERT_TRUE(RunUntilIdle(5000));
  EXPECT_EQ(PlayedFrames(), 22050u);
  EXPECT_EQ(app->project.playing.load(), 0);
  // Tempo 1 and pitch 0 keep the audio as it is.
  ExpectStaircase(Played(), 0, 11025, 22050, 2);
}

// Without audio, both commands only show a box; the texts must match exactly. By view in the
// editor, fast-forward moves the tracker to the length (3000) with no highlight, rewind moves it
// to 0, and each move updates the times once.
TEST_F(EditorTest, RewindAndFastForwardMoveTheTrackerOrSayThereIsNothing) {
  StartApp();
  seams.ui.ExpectBox("No audio exists to rewind");
  app->OnEditorRewind();
  seams.ui.ExpectBox("No audio exists to fast-foward");
  app->OnEditorFastForward();
  auto segment = ShowInEditor(3000, 2);
  segment->trackerStart = 10;
  segment->trackerEnd = 20;
  segment->trackerSize = 10;
  seams.view.viewMode = ViewModeEditor;
  app->OnFastForwardByView();
  EXPECT_EQ(segment->trackerStart, 3000u);
  EXPECT_EQ(segment->trackerEnd, 3000u);
  EXPECT_EQ(segment->trackerSize, 0u);
  app->OnRewindByView();
  EXPECT_EQ(segment->trackerStart, 0u);
  EXPECT_EQ(segment->trackerEnd, 0u);
  EXPECT_EQ(seams.view.Count("UpdateEditorTimes"), 2);
}

// ---- Recording into the editor --------------------------------------------------

struct EditorTakeCase {
  // inputIndex and channels are sent with the Start message as its two parameters.
  const char* name;
  int32_t inputIndex;
  int16_t channels;
};
void PrintTo(const EditorTakeCase& c, std::ostream* os) { *os << c.name; }


// Records through the window's messages, as the interface thread would deliver them.
class EditorRecording : public EditorTest, public ::testing::WithParamInterface<EditorTakeCase> {};

TEST_P(EditorRecording, KeepsTheTakeAsIndependentAudioInOneUndoStep) {
  const EditorTakeCase c = GetParam();
  StartApp();
  auto before = ShowInEditor(1000, 2);
  seams.view.viewMode = ViewModeEditor;
  app->OnRecordByView();
  EXPECT_TRUE(seams.view.recordSegmentWindowOpen);
  EXPECT_EQ(seams.view.Count("OpenRecordSegmentWindow(2)"), 1);
  // The virtual clock's frame is taken before Start and again before Stop, so the take's length
  // can be predicted exactly from the time between them.
  const uint64_t startFrame = CVirtualWaveSystem::FrameAt(wave->NowMs());
  // Post only queues the message; Pump runs it on the interface thread, so the state checks must
  // follow Pump.
  seams.thread.Post(msg::kStartEditorRecording, c.inputIndex, c.channels);  // the window's Start
  seams.thread.Pump();
  EXPECT_EQ(app->recording.load(), 1);
  EXPECT_EQ(app->devices.GetLastStartType(), kPobixRecord);
  EXPECT_EQ(seams.view.Count("StartRecordSegmentTimer"), 1);
  Run(1500);
  const uint64_t stopFrame = CVirtualWaveSystem::FrameAt(wave->NowMs());
  seams.thread.Post(msg::kFinishEditorRecording, 0, 0);  // its Stop
  seams.thread.Pump();
  EXPECT_EQ(app->recording.load(), 0);
  EXPECT_FALSE(seams.view.recordSegmentWindowOpen);

  ASSERT_EQ(app->editorSource, EditorSourceIndependent);
  std::shared_ptr<CAudioSegment> take = app->editorSegment;
  ASSERT_TRUE(take);
  ASSERT_NE(take, before);
  EXPECT_EQ(take->GetChannels(), static_cast<uint16_t>(c.channels));
  // Two 131072-byte buffers filled in 1.5 s, and the part of the third caught before Stop.
  EXPECT_EQ(take->length, stopFrame - startFrame);
  EXPECT_EQ(take->viewEnd, take->length);
  const std::vector<int16_t> samples = ReadPcm(*take);
  ASSERT_EQ(samples.size(), static_cast<size_t>(take->length) * c.channels);
  for (uint32_t k = 0; k < take->length; ++k) {
    int16_t left, right;
    CVirtualWaveSystem::SignalAt(startFrame + k, left, right);
    if (c.channels == 2) {
      ASSERT_EQ(samples[2 * k], left) << k;
      ASSERT_EQ(samples[2 * k + 1], right) << k;
    } else {
      // Mono takes are the mean of both sides, summed as int so there is no overflow and truncated
      // toward zero: left 3 and right -2 give 0.
      ASSERT_EQ(samples[k], static_cast<int16_t>((left + right) / 2)) << k;
    }
  }
  // The whole recording is one undo step that swaps the editor's segment from the old audio to the
  // take and marks the project modified.
  ASSERT_EQ(app->undoList.GetCount(), 1u);
  const COperation* record = app->undoList.GetCurrent();
  EXPECT_EQ(record->type, OperationEditorContent);
  EXPECT_EQ(record->editorBefore.segment, before);
  EXPECT_EQ(record->editorAfter.segment, take);
  EXPECT_EQ(app->modified, 1);
}

// Stereo records from input 0 and mono from input 3.
INSTANTIATE_TEST_SUITE_P(Transport, EditorRecording,
                         ::testing::Values(EditorTakeCase{"Stereo", 0, 2}, EditorTakeCase{"Mono", 3, 1}),
                         [](const ::testing::TestParamInfo<EditorTakeCase>& info) { return info.param.name; });

// Cancel must leave the editor, the undo list and the modified flag as they were, and free the
// recording buffer of slot 0.
TEST_F(EditorTest, CancellingARecordingIntoTheEditorChangesNothing) {
  StartApp();
  auto before = ShowInEditor(1000, 2);
  app->OpenRecordSegmentWindow();
  app->StartEditorRecording(0, 2);
  Run(1000);
  app->CancelEditorRecording();
  EXPECT_EQ(app->recording.load(), 0);
  EXPECT_EQ(app->editorSegment, before);
  EXPECT_EQ(app->undoList.GetCount(), 0u);
  EXPECT_EQ(app->modified, 0);
  EXPECT_FALSE(app->recordSegments[0]);
  EXPECT_FALSE(seams.view.recordSegmentWindowOpen);
}

// ---- The Loop Bank preview --------------------------------------------------------

class PreviewTest : public EditorTest {
 protected:
  // The new loop is selected because the preview plays the selected loop.
  std::shared_ptr<CAudioSegment> AddLoop(uint32_t frames, uint16_t channels) {
    auto loop = std::make_shared<CAudioLoop>();
    auto segment = MakeSegment(frames, channels);
    loop->SetSegment(segment);
    app->loopBank.AddLoop(loop);
    app->loopBank.SelectLoop(app->loopBank.GetCount() - 1);
    return segment;
  }
};

// With two loops, the second (selected) one is played: 40000 stereo frames once. Then the playhead
// stops, the play button resets, the read handle closes and the preview segment is released.
TEST_F(PreviewTest, PlaysTheSelectedLoopOnceAndStopsByItself) {
  StartApp();
  AddLoop(30000, 1);
  auto segment = AddLoop(40000, 2);
  app->PlayLoopPreview();
  ASSERT_EQ(app->playing.load(), 1);
  EXPECT_EQ(seams.view.Count("StartLoopPlayhead"), 1);
  ASSERT_TRUE(RunUntilIdle(5000));
  ASSERT_EQ(PlayedFrames(), 40000u);
  ExpectStaircase(Played(), 0, 0, 40000, 2);
  EXPECT_EQ(seams.view.Count("StopLoopPlayhead"), 1);
  EXPECT_EQ(seams.view.Count("ResetLoopPlayButton"), 1);
  EXPECT_TRUE(segment->IsReadHandleClosed());
  EXPECT_FALSE(app->previewSegment);
}

// In the Loop Bank, Play with no loops does nothing. A selected loop in one of the eight visible
// rows is played by pressing its row's button, so playback is not started here. A loop below those
// rows is previewed directly, without a playhead.
TEST_F(PreviewTest, PlayAndStopByViewUseTheVisibleRowsButtonOrThePreviewItself) {
  StartApp();
  seams.view.viewMode = ViewModeLoopBank;
  app->OnPlayByView();  // no loops: nothing
  EXPECT_EQ(app->playing.load(), 0);
  for (int i = 0; i < 10; ++i) AddLoop(20000, 1);
  app->loopBank.SelectLoop(2);
  app->OnPlayByView();
  EXPECT_EQ(seams.view.Count("PressLoopRowButton(2)"), 1);
  EXPECT_EQ(app->playing.load(), 0);  // the button does the rest
  app->loopBank.SelectLoop(9);        // below the eight visible rows
  app->OnPlayByView();
  EXPECT_EQ(app->playing.load(), 1);
  EXPECT_EQ(seams.view.Count("StartLoopPlayhead"), 0);
  Run(100);
  app->OnStopByView();
  EXPECT_EQ(app->playing.load(), 0);
  EXPECT_EQ(seams.view.Count("ResetLoopPlayButton"), 1);
  Run(500);
  EXPECT_LT(PlayedFrames(), 20000u);
}

// ---- The level window's callbacks ------------------------------------------------

// A gain whose level is exactly the given number of decibels, as the program
// computes levels; NaN when there is none near.
float GainOfExactly(float decibels) {
  // Starts from 10^(dB/20) and moves one float step at a time toward the target, up to 400 steps.
  // It stops when PercentToDecibel of gain*100 gives exactly the decibels, so halves like -2.5 can
  // be tested for rounding.
  float gain = std::pow(10.0f, decibels / 20.0f);
  for (int step = 0; step < 400; ++step) {
    float got = 0.0f;
    PercentToDecibel(gain * 100.0f, &got);
    if (got == decibels) return gain;
    gain = std::nextafter(gain, got < decibels ? 100.0f : 0.0f);
  }
  return std::nanf("");
}

// Halves round away from zero: -2.5 to -3, -1.5 to -2, 3.5 to 4 and 6.5 to 7, while -2.4 gives -2.
// A gain of 0 reads as -140.
TEST_F(TransportTest, GainsGoInAsDecibelsAndComeBackRoundedHalfAwayFromZero) {
  StartApp();
  struct {
    float gain;
    int16_t decibels;
  } cases[] = {{1.0f, 0},  {0.5f, -6}, {2.0f, 6}, {10.0f, 20}, {0.0f, -140},
               {GainOfExactly(-2.5f), -3}, {GainOfExactly(-1.5f), -2}, {GainOfExactly(3.5f), 4},
               {GainOfExactly(6.5f), 7},   {std::pow(10.0f, -2.4f / 20.0f), -2}};
  for (const auto& c : cases) {
    ASSERT_FALSE(std::isnan(c.gain)) << c.decibels;
    // Level channel 5 reads track 4 and channel 0 reads the master. Track 4's right gain of 1
    // shows as 0 dB.
    app->project.SetTrackGains(4, c.gain, 1.0f);
    app->project.masterRightGain = c.gain;
    int16_t left = 99, right = 99;
    GetLevelCallback(5, &left, &right);
    EXPECT_EQ(left, c.decibels) << c.gain;
    EXPECT_EQ(right, 0);
    GetLevelCallback(0, &left, &right);
    EXPECT_EQ(right, c.decibels) << c.gain;
  }
  // -6 dB gives 10^(-6/20) ≈ 0.501187 and 20 dB gives 10.
  SetLevelCallback(0, -6, 20);
  EXPECT_NEAR(app->project.masterLeftGain.load(), 0.501187f, 1e-5);
  EXPECT_NEAR(app->project.masterRightGain.load(), 10.0f, 1e-4);
  // Channel 24 sets track 23, and -140 dB gives a gain of 1e-7.
  SetLevelCallback(24, 0, -140);
  float left = 0, right = 0;
  app->project.GetTrackGains(23, &left, &right);
  EXPECT_NEAR(left, 1.0f, 1e-6);
  EXPECT_NEAR(right, 1e-7f, 1e-7);
  SetLevelCallback(25, 0, 0);  // no such channel: nothing
  int16_t decibels = 0;
  // A null out-pointer makes no read but leaves one report each; both are checked at the end.
  GetLevelCallback(3, nullptr, &decibels);
  GetLevelCallback(3, &decibels, nullptr);
  EXPECT_EQ(TakeReports(), (std::vector<std::string>{"pro:1588", "pro:1593"}));
}

// Meters read track 1 while the project plays, and empty track 2 reads silence. In the Loop Bank
// view tracks read silence, but the output still carries sound. Channel 25 is an input that can be
// monitored; 24 is a track and 57 is out of range.
TEST_F(TransportTest, TheMetersSeeTheTracksWhileTheProjectPlaysAndTheInputsWhileMonitored) {
  StartApp();
  MakeProject(5 * 44100);
  // The block is filled with 0x55 so that an all-zero result proves the callback wrote silence
  // rather than leaving the block untouched.
  std::vector<uint8_t> block(8820, 0x55);
  unsigned char* out = block.data();
  app->OnPlayProject();
  Run(500);
  GetChannelBufferCallback(1, &out, 8820);
  EXPECT_TRUE(std::any_of(block.begin(), block.end(), [](uint8_t b) { return b != 0; }));
  GetChannelBufferCallback(2, &out, 8820);  // an empty track
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; }));
  std::fill(block.begin(), block.end(), 0x55);
  seams.view.viewMode = ViewModeLoopBank;
  GetChannelBufferCallback(1, &out, 8820);
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; }));
  GetOutputBufferCallback(&out, 8820);
  EXPECT_TRUE(std::any_of(block.begin(), block.end(), [](uint8_t b) { return b != 0; }));
  app->OnStopProject();

  StartMonitorCallback(25);
  EXPECT_TRUE(app->IsMonitoring());
  Run(500);
  GetChannelBufferCallback(25, &out, 8820);
  EXPECT_TRUE(std::any_of(block.begin(), block.end(), [](uint8_t b) { return b != 0; }));
  StopMonitorCallback();
  StartMonitorCallback(24);  // a track, not an input: nothing
  StartMonitorCallback(57);
  EXPECT_FALSE(app->IsMonitoring());
  LevelsCallbacks callbacks = MakeLevelsCallbacks();
  EXPECT_EQ(callbacks.startMonitor, &StartMonitorCallback);
  EXPECT_EQ(callbacks.getGain, &GetLevelCallback);
}

// The callback returns 1 and moves the bar while the window runs. After Cancel it returns 0 and
// the bar stays where it was.
TEST_F(TransportTest, TheProgressCallbackShowsThePercentUntilCancelled) {
  StartApp();
  app->progressWindow.SetMessage("Working...", 1);
  app->progressWindow.Begin();
  EXPECT_EQ(ProgressCallback(40), 1);
  EXPECT_EQ(seams.progress.Bar(), 40);
  app->progressWindow.OnCancelButton();
  EXPECT_EQ(ProgressCallback(50), 0);
  EXPECT_EQ(seams.progress.Bar(), 40);
}

// A report from another thread is queued, not shown. One Pump delivers a single kShowPostedReports
// message that shows it.
TEST_F(TransportTest, AReportFromADeviceThreadIsShownOnTheInterfaceThreadSoonAfter) {
  StartApp();
  std::thread([] { ReportError("AudioRecorder", 42, "late"); }).join();
  EXPECT_EQ(PendingThreadReports(), 1u);
  seams.thread.Pump();
  EXPECT_EQ(PendingThreadReports(), 0u);
  EXPECT_EQ(std::count(seams.thread.Delivered().begin(), seams.thread.Delivered().end(), msg::kShowPostedReports), 1);
  EXPECT_EQ(TakeReports(), std::vector<std::string>{"AudioRecorder:42"});
}

// Closing during a recording keeps the take as one undo step and hides the recording window.
TEST_F(TransportTest, ClosingTheWindowWhileRecordingKeepsTheTake) {
  StartApp();
  Arm(0, 0, 2);
  app->OnRecordProject();
  Run(1000);
  app->StopAllForClose();
  EXPECT_EQ(app->recording.load(), 0);
  EXPECT_EQ(app->undoList.GetCount(), 1u);
  EXPECT_FALSE(seams.view.recordingWindowShown);
}

// ---- Without an output device ----------------------------------------------------

class NoOutputTest : public PreviewTest {
 protected:
  // No output device and one virtual input; PreviewTest is the base so that AddLoop is at hand.
  void SetUp() override {
    PreviewTest::SetUp();
    UseDevices({}, {"Virtual Input 1"});
  }
};

// Each command must show the same box and leave nothing running: no flags, no locked input, no
// play timer and no recording window.
TEST_F(NoOutputTest, EveryPlaybackAndRecordingRefusesAndStartsNothing) {
  StartApp();
  ASSERT_FALSE(app->outputOpen);
  MakeProject(44100);
  Arm(1, 0, 2);
  ShowInEditor(3 * kTestBufferFrames, 2);
  AddLoop(20000, 2);
  struct {
    const char* name;
    std::function<void()> command;
  } commands[] = {
      {"project play", [this] { app->OnPlayProject(); }},
      {"project record", [this] { app->OnRecordProject(); }},
      {"editor play", [this] { app->OnEditorPlay(); }},
      {"editor loop", [this] { app->OnEditorPlayLoop(); }},
      {"loop preview", [this] { app->PlayLoopPreview(); }},
  };
  for (const auto& c : commands) {
    // Cleared so that each Count covers only the current command.
    seams.view.calls.clear();
    seams.ui.ExpectBox("No audio output device is open to play through.");
    c.command();
    seams.ui.CheckDone();
    EXPECT_EQ(app->playing.load(), 0) << c.name;
    EXPECT_EQ(app->recording.load(), 0) << c.name;
    EXPECT_EQ(app->mixing.load(), 0) << c.name;
    EXPECT_EQ(seams.view.Count("LockInput"), 0) << c.name;
    EXPECT_FALSE(seams.thread.IsTimerRunning(CProApp::kPlayTimerId)) << c.name;
    EXPECT_FALSE(seams.view.recordingWindowShown) << c.name;
  }
  EXPECT_FALSE(app->recordSegments[0]);
  EXPECT_EQ(app->undoList.GetCount(), 0u);

  // The recorders keep time by the output: recording into the editor and
  // monitoring an input say so and start nothing.
  seams.ui.ExpectBox("Recording needs an open audio output device, and none is open.");
  // Recording into the editor by view shows the box and does not open the record window.
  seams.view.viewMode = ViewModeEditor;
  app->OnRecordByView();
  EXPECT_FALSE(seams.view.recordSegmentWindowOpen);
  app->StartEditorRecording(0, 2);
  seams.ui.ExpectBox("Recording needs an open audio output device, and none is open.");
  app->StartInputMonitoring(25);
  EXPECT_FALSE(app->IsMonitoring());
  Run(500);
  EXPECT_EQ(app->recording.load(), 0);
  EXPECT_FALSE(app->recordSegments[0]);
  EXPECT_EQ(app->undoList.GetCount(), 0u);
  EXPECT_TRUE(Reports().Take().empty());
}

}  // namespace
}  // namespace tessiro::test
