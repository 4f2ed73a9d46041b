// Playing the project on the virtual sound card: to the end and past it,
// stopping, the refusals, the timer and the positions, tempo and pitch.
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <thread>

#include "ReportRecorder.h"
#include "transport/TransportFixture.h"

namespace tessiro::test {
namespace {

constexpr const char* kDuringPlayback = "Sorry, cannot perform this operation during playback.";

// Each case plays once from cursor. expectFrames is projectFrames minus cursor plus extendSeconds
// at 44100 frames a second, for example 44100 - 0 + 2 × 44100 = 132300.
struct EndCase {
  const char* name;
  uint32_t projectFrames;
  uint32_t cursor;
  uint32_t extendSeconds;
  uint32_t expectFrames;
};
// Lets gtest name a case by its name field in messages instead of dumping its bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }


class PlayToTheEnd : public TransportTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PlayToTheEnd, PlaysExactlyToTheEndPlusTheExtendTimeAndStopsByItself) {
  const EndCase c = GetParam();
  // Seconds become frames at 44100 a second, so the two extra seconds of the first case are 88200
  // frames.
  StartApp([&](ProConfig& config) { config.extendPlaybackFrames = static_cast<int32_t>(c.extendSeconds * 44100); });
  MakeProject(c.projectFrames);
  app->SetPlayPosition(c.cursor);
  // Taken before play starts, this reading of the card's clock anchors when the last frame should
  // have played.
  const uint64_t started = wave->NowMs();
  app->OnPlayProject();
  ASSERT_EQ(app->playing.load(), 1);
  // While playing, the view is locked, the position slider is disabled and the play timer runs;
  // all three are checked undone once play ends.
  EXPECT_EQ(seams.view.locked, 1);
  EXPECT_FALSE(seams.view.sliderEnabled);
  EXPECT_TRUE(seams.thread.IsTimerRunning(CProApp::kPlayTimerId));

  ASSERT_TRUE(RunUntilIdle(20000));
  const uint64_t stopped = wave->NowMs();
  EXPECT_EQ(PlayedFrames(), c.expectFrames);
  ASSERT_EQ(wave->PlayedRuns(0).size(), 1u);  // without a gap
  // The stop follows the last frame played within a step of the clock.
  const uint64_t lastFrameMs = started + (uint64_t{c.expectFrames} * 1000 + 44099) / 44100;
  // The frame count is rounded up to whole milliseconds: 1000 frames last 22.7 ms, so (1000000 +
  // 44099) / 44100 gives 23, while 3 × 44100 frames give exactly 3000.
  EXPECT_GE(stopped, lastFrameMs);
  // The bound allows up to 20 ms, two of the 10 ms steps that RunUntilIdle takes.
  EXPECT_LE(stopped, lastFrameMs + 20);

  // Playing to the end puts the cursor back where play began, not at the end.
  EXPECT_EQ(app->playCursor, c.cursor);
  EXPECT_EQ(app->mixing.load(), 0);
  EXPECT_EQ(seams.view.locked, 0);
  EXPECT_TRUE(seams.view.sliderEnabled);
  EXPECT_FALSE(seams.thread.IsTimerRunning(CProApp::kPlayTimerId));
  // The slider shows the cursor on a 0 to 1000 scale, rounded: 22050 of 44100 gives 500.5, so 500,
  // and 44099 gives 1000.
  EXPECT_EQ(seams.view.calls.back(), "SetPositionSlider(" +
                                         std::to_string(static_cast<int>(
                                             static_cast<double>(c.cursor) / c.projectFrames * 1000 + 0.5)) +
                                         ")");
  // The tracking bar goes back to the cursor exactly once per run.
  EXPECT_EQ(seams.view.Count("ResetTrackingBar(" + std::to_string(c.cursor) + ")"), 1);
  EXPECT_TRUE(Reports().Take().empty());
}

// The last argument names each instance after its case, so output reads WholeBuffers and so on.
INSTANTIATE_TEST_SUITE_P(
    Transport, PlayToTheEnd,
    ::testing::Values(EndCase{"OneSecondAndTwoMore", 44100, 0, 2, 3 * 44100},
                      EndCase{"FromTheMiddle", 44100, 22050, 0, 22050},
                      // The end falls on a buffer's boundary: the last fill gives nothing.
                      EndCase{"WholeBuffers", 3 * kTestBufferFrames, 0, 0, 3 * kTestBufferFrames},
                      EndCase{"LessThanABuffer", 1000, 0, 0, 1000},
                      EndCase{"OneFrameBeforeTheEnd", 44100, 44099, 0, 1}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST_F(TransportTest, TheTimerMovesTheTrackingBarTimeTextAndSliderUpToTheEnd) {
  StartApp([](ProConfig& config) { config.extendPlaybackFrames = 44100; });
  // Two seconds of audio plus one extended second make three seconds of play, so the checks below
  // fall at 1 s, at 2.5 s and after the end.
  MakeProject(88200);
  app->OnPlayProject();
  seams.view.calls.clear();
  Run(1000);
  // The timer runs every 50 ms from the milliseconds the card has played.
  const int ticks = seams.view.Count("MoveTrackingBar(");
  // One second at a tick every 50 ms gives 20 ticks, and the bounds allow one either way.
  EXPECT_GE(ticks, 19);
  EXPECT_LE(ticks, 21);
  EXPECT_EQ(seams.view.positionText, "00:01.000");
  // After 44100 of 88200 frames the slider is at half of 1000.
  EXPECT_EQ(seams.view.slider, 500);
  Run(1500);  // into the time played past the end
  // Past the project's end the slider stays at 1000 while the extra second plays.
  EXPECT_EQ(seams.view.slider, 1000);
  ASSERT_TRUE(RunUntilIdle(2000));
  // Once play ends the cursor is back at 0, so both the slider and the time text read zero.
  EXPECT_EQ(seams.view.slider, 0);
  EXPECT_EQ(seams.view.positionText, "00:00.000");
}

TEST_F(TransportTest, StopMidwayEndsPlaybackThereAndReturnsTheCursorOnce) {
  StartApp();
  MakeProject(5 * 44100);
  app->SetPlayPosition(44100);
  app->OnPlayProject();
  Run(1000);
  app->OnStopProject();
  app->OnStopProject();  // a second Stop finds nothing to do
  EXPECT_EQ(app->playing.load(), 0);
  // The cursor returns to the 44100 where play started, not to the roughly 88200 it reached.
  EXPECT_EQ(app->playCursor, 44100u);
  // There is only one unlock, so the second Stop did nothing.
  EXPECT_EQ(seams.view.Count("LockInput(0)"), 1);
  const size_t played = PlayedFrames();
  // 441 frames are 10 ms, one step of Run, either side of the second that played.
  EXPECT_GE(played, 44100u - 441);
  EXPECT_LE(played, 44100u + 441);
  Run(2000);  // nothing more plays and nothing is posted late
  // A later Run adds no frames, so the card plays nothing after the stop.
  EXPECT_EQ(PlayedFrames(), played);
  EXPECT_EQ(app->playing.load(), 0);
}

// One refused play: the project size, cursor, follow setting and view width that trigger it, and
// the box text expected.
struct RefusalCase {
  const char* name;
  uint32_t projectFrames;
  uint32_t cursor;
  int32_t follow;
  uint32_t viewWidth;
  const char* text;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }


class PlayRefusal : public TransportTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PlayRefusal, ShowsItsTextAndStartsNothing) {
  const RefusalCase c = GetParam();
  StartApp();
  // A frame count of zero leaves the project empty.
  if (c.projectFrames) MakeProject(c.projectFrames);
  app->playCursor = c.cursor;
  app->followWaveform = c.follow;
  app->project.viewWidth = c.viewWidth;
  seams.view.calls.clear();
  // The box is expected before the command, and its icon is checked at the end from the recorded
  // boxes.
  seams.ui.ExpectBox(c.text);
  app->OnPlayProject();
  // Half a second of clock shows that nothing starts late either.
  Run(500);
  EXPECT_EQ(app->playing.load(), 0);
  EXPECT_FALSE(seams.thread.IsTimerRunning(CProApp::kPlayTimerId));
  EXPECT_EQ(PlayedFrames(), 0u);
  // There is no lock or unlock of the view at all, so the refusal comes before the transport
  // touches the view.
  EXPECT_EQ(seams.view.Count("LockInput"), 0);
  EXPECT_EQ(seams.ui.Boxes().back().icon, ui::Icon::Information);
}

// 88199 frames are one short of two seconds at 44100; a separate test with exactly 88200 frames
// plays.
INSTANTIATE_TEST_SUITE_P(
    Transport, PlayRefusal,
    ::testing::Values(
        RefusalCase{"EmptyProject", 0, 0, 0, 441000, "No audio currently exists in this project."},
        RefusalCase{"CursorAtTheEnd", 44100, 44100, 0, 441000,
                    "Project position is currently at the end of the project.\nPress \"Rewind\" to reset to the "
                    "beginning."},
        RefusalCase{"FollowingAViewUnderTwoSeconds", 44100, 0, 1, 88199,
                    "Current view of audio data is too close up to playback audio with a scrolling track view.  "
                    "Please either \"zoom out\" to greater than two seconds or turn off the \"Follow waveform with "
                    "tracking bar...\" setting in \"Application Settings\"."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// An output lost while playing (its sound server crashed) stops the transport
// as Stop would, and one box names it; the next Play opens it again once it is
// back, and says it is missing while it is not.
TEST_F(TransportTest, AnOutputLostWhilePlayingStopsSaysSoOnceAndComesBackByItself) {
  StartApp();
  MakeProject(10 * 44100);
  app->SetPlayPosition(44100);
  app->OnPlayProject();
  Run(1000);
  seams.ui.ExpectBox(
      "The sound output \"Virtual Output (0)\" was lost: playback stopped.\n\nOnce it is back, the next start "
      "opens it again by itself.");
  // The output fails one second into play, which started at cursor 44100.
  wave->SetOutputFailed(0, true);
  Run(100);
  EXPECT_EQ(app->playing.load(), 0);
  EXPECT_EQ(app->mixing.load(), 0);
  EXPECT_EQ(seams.view.locked, 0);
  EXPECT_EQ(app->playCursor, 44100u) << "back where play began";
  // After two more seconds, CheckDone confirms the loss raised exactly the one expected box.
  Run(2000);  // nothing more is said
  seams.ui.CheckDone();

  seams.ui.ExpectBox(
      "The sound output \"Virtual Output (0)\" is missing: it was unplugged, or its sound server is not running.\n\n"
      "Connect it or start the server, then press Play again; or choose another output in Application Settings.");
  // With the output still failed, Play shows the missing-output box and stays stopped.
  app->OnPlayProject();
  EXPECT_EQ(app->playing.load(), 0);
  seams.ui.CheckDone();

  wave->SetOutputFailed(0, false);
  // Clearing what output 0 played makes Played below start at the new run.
  wave->ClearPlayed(0);
  app->OnPlayProject();
  EXPECT_EQ(app->playing.load(), 1);
  Run(500);
  const std::vector<int16_t> played = Played();
  // 2 × 8192 samples are 8192 stereo frames, the first buffer.
  ASSERT_GE(played.size(), 2u * 8192);
  for (uint32_t f = 0; f < 8192; ++f) {
    // The new run starts at cursor 44100, so frame 0 must be Staircase(44100, c): 4100 on the left
    // and -4099 on the right.
    ASSERT_EQ(played[2 * f], Staircase(44100 + f, 0)) << f;
    ASSERT_EQ(played[2 * f + 1], Staircase(44100 + f, 1)) << f;
  }
  app->OnStopProject();
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(TransportTest, AFollowedViewOfExactlyTwoSecondsPlaysAndScrolls) {
  StartApp();
  MakeProject(44100);
  app->followWaveform = 1;
  app->project.viewWidth = 88200;
  app->OnPlayProject();
  EXPECT_EQ(app->playing.load(), 1);
  Run(100);
  // 50 ms played are 2205 frames.
  EXPECT_EQ(seams.view.Count("MoveTrackingBar(2205,1)"), 1);
  EXPECT_EQ(seams.view.Count("MoveTrackingBar(4410,1)"), 1);
}

TEST_F(TransportTest, CommandsThatChangeTheProjectAreRefusedWhilePlaying) {
  StartApp();
  MakeProject(10 * 44100);
  app->OnPlayProject();
  // The tempo is kept to check that the refused SetProjectTempo left it alone.
  const float tempo = app->project.tempo;
  // Each box is queued just before the command that must raise it, so each of the six refusals
  // shows its own box.
  seams.ui.ExpectBox(kDuringPlayback);
  app->OnPlayProject();
  seams.ui.ExpectBox(kDuringPlayback);
  app->SetProjectTempo(90.0f);
  seams.ui.ExpectBox(kDuringPlayback);
  app->SetProjectPitch(3.0f);
  seams.ui.ExpectBox(kDuringPlayback);
  app->OnRecordProject();
  seams.ui.ExpectBox(kDuringPlayback);
  app->OnRewindProject();
  EXPECT_EQ(app->project.tempo, tempo);
  // Pitch stays at 0 and nothing records.
  EXPECT_EQ(app->project.globalPitch.load(), 0.0f);
  EXPECT_EQ(app->recording.load(), 0);
  seams.ui.ExpectBox(kDuringPlayback);
  // RefuseDuringPlayback itself returns 1 while playing, raising the last queued box, and 0 once
  // stopped.
  EXPECT_EQ(app->RefuseDuringPlayback(), 1);
  seams.ui.CheckDone();
  app->OnStopProject();
  EXPECT_EQ(app->RefuseDuringPlayback(), 0);
}

TEST_F(TransportTest, APlayStraightAfterAStopIsNeverEndedByTheOldRun) {
  StartApp();
  // 4096 frames, half a buffer, so the run ends inside its first buffer.
  MakeProject(kTestBufferFrames / 2);
  for (int i = 0; i < 200; ++i) {
    app->OnPlayProject();
    ASSERT_EQ(app->playing.load(), 1) << i;
    // The card plays to the end and the end is posted, but not yet delivered.
    for (int ms = 0; ms < 2000 && seams.thread.Pending() == 0; ms += 5) wave->Advance(5);
    // The wait above moves the card on 5 ms at a time, for at most 2 s, until the end is waiting
    // on the user-interface thread.
    ASSERT_GT(seams.thread.Pending(), 0u) << i;
    // Stop and a new Play both run before the old end is delivered; Pump then hands the old end
    // over, and the new run must still be playing.
    app->OnStopProject();
    app->OnPlayProject();
    seams.thread.Pump();
    ASSERT_EQ(app->playing.load(), 1) << "the old end stopped the new run, " << i;
    app->OnStopProject();
  }
  EXPECT_TRUE(Reports().Take().empty());
}

TEST_F(TransportTest, AStopRacingTheEndOfAudioOnTheDeviceThreadStopsOnce) {
  StartApp();
  MakeProject(kTestBufferFrames / 2);
  for (int i = 0; i < 200; ++i) {
    app->OnPlayProject();
    ASSERT_EQ(app->playing.load(), 1) << i;
    // The card's clock runs on its own thread past the end of audio while this
    // thread stops, at a different moment each time.
    std::atomic<bool> go{false};
    // The clock thread waits for go and then advances 400 ms in 1 ms steps, well past the roughly
    // 93 ms that 4096 frames last.
    std::thread clock([&] {
      while (!go.load()) std::this_thread::yield();
      for (int ms = 0; ms < 400; ++ms) wave->Advance(1);
    });
    go = true;
    // (i × 37) % 2000 spreads the stop over 0 to 1999 µs, for example 37 µs for i = 1 and 220 µs
    // for i = 60.
    std::this_thread::sleep_for(std::chrono::microseconds((i * 37) % 2000));
    app->OnStopProject();
    clock.join();
    // Pump delivers anything the clock thread posted before the state is checked.
    seams.thread.Pump();
    ASSERT_EQ(app->playing.load(), 0) << i;
    ASSERT_EQ(app->mixing.load(), 0) << i;
    // Each run adds at most its 4096 frames, so after run i the total is at most 4096 × (i + 1).
    ASSERT_LE(PlayedFrames(), size_t{kTestBufferFrames / 2} * (i + 1)) << i;
  }
  // 200 locks, 200 unlocks and 200 tracking-bar resets mean each run stopped exactly once.
  EXPECT_EQ(seams.view.Count("LockInput(1)"), 200);
  EXPECT_EQ(seams.view.Count("LockInput(0)"), 200);
  EXPECT_EQ(seams.view.Count("ResetTrackingBar(0)"), 200);
  EXPECT_TRUE(Reports().Take().empty());
}

TEST_F(TransportTest, TwoHundredPlaysAndStopsLeaveNothingBehind) {
  StartApp();
  MakeProject(20 * 44100);
  uint32_t seed = 12345;
  for (int i = 0; i < 200; ++i) {
    // A fixed linear congruential sequence gives every run a repeatable length of 0 to 299 ms;
    // Run(0) advances nothing.
    seed = seed * 1103515245u + 12345u;
    app->OnPlayProject();
    ASSERT_EQ(app->playing.load(), 1) << i;
    Run(seed % 300);
    app->OnStopProject();
    ASSERT_EQ(app->playing.load(), 0) << i;
    ASSERT_EQ(app->mixing.load(), 0) << i;
    // The cursor returns to 0 after every stop.
    ASSERT_EQ(app->playCursor, 0u) << i;
  }
  // Another half second after the last stop checks that nothing plays or is posted late.
  Run(500);
  EXPECT_EQ(app->playing.load(), 0);
  EXPECT_EQ(seams.view.Count("LockInput(1)"), 200);
  EXPECT_EQ(seams.view.Count("LockInput(0)"), 200);
  EXPECT_TRUE(Reports().Take().empty());
}

// ---- Positions -------------------------------------------------------------------

TEST_F(TransportTest, TheSliderIsZeroForAnEmptyProjectAndAThousandAtTheEnd) {
  StartApp();
  // With no audio the slider stays 0 whatever the position.
  app->SetPlayPosition(0);
  EXPECT_EQ(seams.view.slider, 0);
  app->SetPlayPosition(5000);
  EXPECT_EQ(seams.view.slider, 0);
  MakeProject(44100);
  struct {
    uint32_t frame;
    int slider;
  } cases[] = {{0, 0}, {22050, 500}, {44100, 1000}, {44077, 999}, {44078, 1000}, {22, 0}, {23, 1}, {90000, 1000}};
  // The slider is frame / 44100 × 1000, rounded. 44077 gives 999.48, so 999; 44078 gives 999.50,
  // so 1000; 23 gives 0.52, so 1. Frame 90000, past the end, shows 1000 while the cursor keeps
  // 90000.
  for (const auto& c : cases) {
    app->SetPlayPosition(c.frame);
    EXPECT_EQ(seams.view.slider, c.slider) << c.frame;
    EXPECT_EQ(app->playCursor, c.frame);
  }
  app->SetPlayPositionFraction(0.25f);
  // A quarter of 44100 frames is 11025.
  EXPECT_EQ(app->playCursor, 11025u);
  app->SetPlayPositionFraction(1.0f);
  EXPECT_EQ(app->playCursor, 44100u);
  // 44100 frames at 44100 a second read as one second in minutes and seconds.
  EXPECT_EQ(seams.view.positionText, "00:01.000");
}

TEST_F(TransportTest, RewindAndFastForwardMoveTheCursorToTheEndsOnly) {
  StartApp();
  MakeProject(44100);
  seams.view.calls.clear();
  app->OnRewindProject();  // already at 0
  // Rewinding at 0 syncs nothing; each real move syncs the bar once with the new cursor.
  EXPECT_EQ(seams.view.Count("SyncTrackingBar"), 0);
  app->OnFastForwardProject();
  EXPECT_EQ(app->playCursor, 44100u);
  EXPECT_EQ(seams.view.Count("SyncTrackingBar(44100)"), 1);
  app->OnFastForwardProject();  // already at the end
  EXPECT_EQ(seams.view.Count("SyncTrackingBar"), 1);
  // OnRewindByView moves the cursor from the end back to 0.
  app->OnRewindByView();
  EXPECT_EQ(app->playCursor, 0u);
  EXPECT_EQ(seams.view.Count("SyncTrackingBar(0)"), 1);
}

// ---- Tempo and pitch -------------------------------------------------------------

TEST_F(TransportTest, TempoIsClampedAndRetimesTheProjectTheCursorAndTheMetronome) {
  StartApp();
  // A one-second mono snippet starts at 44100 on track 2, and the cursor sits at 88200 at the
  // starting tempo of 120.
  auto snippet = AddSnippet(2, 44100, MakeSegment(44100, 1));
  app->SetPlayPosition(88200);
  struct {
    float asked, expect;
    uint32_t cursor;
  } cases[] = {{251.0f, 250.0f, 42336}, {49.0f, 50.0f, 211680}, {240.0f, 240.0f, 44100}, {120.0f, 120.0f, 88200}};
  // The cursor scales by old over new tempo: 88200 × 120 / 250 = 42336, then × 250 / 50 = 211680,
  // × 50 / 240 = 44100 and × 240 / 120 = 88200. The asked 251 and 49 clamp to 250 and 50.
  for (const auto& c : cases) {
    app->SetProjectTempo(c.asked);
    EXPECT_EQ(app->project.tempo, c.expect) << c.asked;
    EXPECT_EQ(app->metronome.parameters.bpm, c.expect);
    EXPECT_EQ(app->playCursor, c.cursor);
    EXPECT_EQ(snippet->tempo, c.expect);
    // Every accepted change ends with the track view refreshed.
    EXPECT_EQ(seams.view.calls.back(), "RefreshTrackView");
  }
  // Back at 120: where everything was.
  EXPECT_EQ(snippet->start, 44100u);
  EXPECT_EQ(snippet->end, 88200u);
  EXPECT_EQ(app->project.projectEnd, 88200u);
  seams.view.calls.clear();
  app->SetProjectTempo(120.0f);  // unchanged: nothing happens
  EXPECT_TRUE(seams.view.calls.empty());
  // NaN is ignored, and the tempo stays 120.
  app->SetProjectTempo(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(app->project.tempo, 120.0f);
}

TEST_F(TransportTest, ATempoThatWouldPassNinetyMinutesIsRefusedAndChangesNothing) {
  StartApp();
  auto segment = MakeSegment(44100, 2);
  // Only one second is written, but the snippet is timed as an hour.
  segment->length = 60u * 60u * 44100u;  // an hour, as far as timing goes
  auto snippet = AddSnippet(0, 44100, segment);
  app->SetPlayPosition(30u * 60u * 44100u);
  const uint32_t end = app->project.projectEnd, cursor = app->playCursor;
  const uint32_t viewEnd = app->project.viewEnd;
  seams.ui.ExpectBox("Cannot lower tempo.  Doing so would exceed maximum project length of 90 minutes.");
  // At 50 the hour would last 60 × 120 / 50 = 144 minutes, so the change is refused.
  app->SetProjectTempo(50.0f);
  EXPECT_EQ(app->project.tempo, 120.0f);
  EXPECT_EQ(snippet->tempo, 120.0f);
  EXPECT_EQ(snippet->start, 44100u);
  EXPECT_EQ(app->project.projectEnd, end);
  EXPECT_EQ(app->playCursor, cursor);
  EXPECT_EQ(app->project.viewEnd, viewEnd);
  EXPECT_EQ(app->metronome.parameters.bpm, 120.0f);
  // The refusal resets the tempo text to the unchanged 120.
  EXPECT_EQ(seams.view.calls.back(), "SetTempoText(120)");
  // At 80 the hour lasts exactly 90 minutes, and its later start takes it past; 81 fits.
  seams.ui.ExpectBox("Cannot lower tempo.  Doing so would exceed maximum project length of 90 minutes.");
  app->SetProjectTempo(80.0f);
  app->SetProjectTempo(81.0f);
  EXPECT_EQ(app->project.tempo, 81.0f);
  // The accepted 81 keeps the project end within the maximum frame count.
  EXPECT_LE(app->project.projectEnd, CProApp::kMaxProjectFrames);
}

TEST_F(TransportTest, PitchIsClampedToAnOctaveEachWay) {
  StartApp();
  struct {
    float asked, expect;
  } cases[] = {{13.0f, 12.0f}, {-13.0f, -12.0f}, {5.5f, 5.5f}, {0.0f, 0.0f}, {12.0f, 12.0f}};
  // Values beyond 12 semitones either way clamp to 12 or -12; values inside keep their fraction,
  // like 5.5.
  for (const auto& c : cases) {
    app->SetProjectPitch(c.asked);
    EXPECT_EQ(app->project.globalPitch.load(), c.expect) << c.asked;
  }
  // Infinity clamps to 12 as well, and the pitch text shows it.
  app->SetProjectPitch(std::numeric_limits<float>::infinity());
  EXPECT_EQ(app->project.globalPitch.load(), 12.0f);
  EXPECT_EQ(seams.view.calls.back(), "SetPitchText(12)");
}

TEST_F(TransportTest, SnippetRatiosOutsideTheProcessorsRangeAreBroughtInside) {
  StartApp();
  auto wild = AddSnippet(0, 0, MakeSegment(44100, 2));
  auto tame = AddSnippet(1, 0, MakeSegment(44100, 2));
  auto broken = AddSnippet(2, 0, MakeSegment(44100, 2));
  // Three tracks start at 0 with an oversized, an ordinary and a NaN ratio; Play brings each into
  // range before playing.
  wild->ratio = 1.0e6f;
  tame->ratio = 0.5f;
  broken->ratio = std::numeric_limits<float>::quiet_NaN();
  app->OnPlayProject();
  EXPECT_EQ(wild->ratio, CProApp::kMaxSnippetRatio);
  EXPECT_EQ(tame->ratio, 0.5f);
  EXPECT_EQ(broken->ratio, 1.0f);
  ASSERT_TRUE(RunUntilIdle(5000));
  // All three snippets start at 0 and last 44100 frames, so the mix is 44100 frames long.
  EXPECT_EQ(PlayedFrames(), 44100u);
}

}  // namespace
}  // namespace tessiro::test
