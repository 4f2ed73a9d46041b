// The Track View's other snippet commands: join, clear and convert a track,
// move and shift, select, the right-clicked snippet's commands and the tempo
// buttons, each checked against the whole arrangement through undo and redo.
#include <gtest/gtest.h>

#include <functional>

#include "AudioSnippetLoop.h"
#include "AudioTrack.h"
#include "track/TrackFixture.h"
#include "requests/TrackViewRequests.h"

namespace tessiro::test {
namespace {

// Adds RightClick to the fixture for the commands that act on the snippet under the mouse.
class SnippetCommandTest : public TrackTest {
 protected:
  // Sets the view seam's current snippet track and identifier, which OnEditSnippet,
  // OnSetSnippetOnTop and OnSnippetProperties read to find their target.
  void RightClick(int track, const std::shared_ptr<CAudioSnippet>& snippet) {
    seams.view.currentSnippetTrack = track;
    seams.view.currentSnippet = snippet->GetIdentifier();
  }
};

TEST_F(SnippetCommandTest, RefusalsChangeNothing) {
  // Each case is a different command's refusal path, run from an emptied project.
  ExpectRefusals({
      {"join on a loop track",
       [this] {
         BankLoop(44100);
         app->project.SelectTrack(2);
         // Two loop snippets, at 0 and at 50000, put on track 2; joining them is refused.
         app->InsertLoop(0);
         app->playCursor = 50000;
         app->InsertLoop(0);
         SelectOnly(2, SnippetsOf(2));
       },
       [](CProApp& a) { return a.JoinSnippets(); },
       "Cannot perfrom join on loop snippets.  To convert to an extended audio track, please go to properties."},
      {"join of one snippet",
       [this] {
         // Only the first of two snippets is selected, fewer than the two a join needs.
         SelectOnly(0, {Place(0, 0, Constant(44100, 2, 1, 1))});
         Place(0, 90000, Constant(44100, 2, 1, 1));
       },
       [](CProApp& a) { return a.JoinSnippets(); },
       "Two or more snippets must be selected in order to perform this operation."},
      {"edit of a loop snippet",
       [this] {
         BankLoop(44100);
         app->project.SelectTrack(3);
         app->InsertLoop(0);
         // The loop snippet on track 3 is the right-clicked one.
         RightClick(3, SnippetsOf(3).front());
       },
       [](CProApp& a) { return a.OnEditSnippet(); }, "Sorry, cannot edit a loop snippet."},
      {"shift of empty tracks",
       [this] {
         Place(0, 0, Constant(44100, 2, 1, 1));
         // Only track 4 is ticked in the dialog's answer; it is empty, while the data sits on
         // track 0.
         ShiftTracksRequest::Result ticked;
         ticked.tracks[4] = 1;
         seams.ui.ExpectRequest<ShiftTracksRequest>(ticked);
       },
       [](CProApp& a) { return a.ShiftTracks(); }, "None of the selected tracks contain data to move."},
      {"clear while playing", [this] { app->playing = 1; },
       [](CProApp& a) { return a.ClearSelectedTrack(); }, "Sorry, cannot perform this operation during playback."},
  });
}

TEST_F(SnippetCommandTest, JoinMakesOneStereoSnippetWithSilenceInTheGap) {
  std::shared_ptr<CAudioSnippet> a = Place(1, 0, Constant(44100, 2, 1000, -1000));
  // a is stereo at 0..44100 and b is mono at 88200..132300, leaving a 44100-frame gap between
  // them.
  std::shared_ptr<CAudioSnippet> b = Place(1, 88200, Constant(44100, 1, 500, 0), 1);
  SelectOnly(1, {a, b});
  // The editor shows b, one of the snippets the join replaces.
  app->SetEditorSnippet(b, 1);
  // The two snippets' sound over the joined span, compared below with the joined audio.
  const std::vector<int16_t> sound = RenderTrack(1, 0, 132300);
  const std::vector<std::string> before = Arrangement();
  ASSERT_EQ(app->JoinSnippets(), status::kDone);

  const auto joined = SnippetsOf(1);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0]->start, 0u);
  // The joined snippet runs from a's start to b's end, 132300 frames.
  EXPECT_EQ(joined[0]->end, 132300u);
  std::shared_ptr<CAudioSegment> audio;
  joined[0]->GetSegment(&audio);
  ASSERT_TRUE(audio);
  // A mono member still gives a stereo result.
  EXPECT_EQ(audio->GetChannels(), 2);
  EXPECT_EQ(audio->length, 132300u);
  const std::vector<int16_t> samples = ReadSamples(*audio);
  ASSERT_EQ(samples.size(), 2u * 132300);
  EXPECT_EQ(samples, sound);
  const std::vector<int16_t> gap(2 * 44100, 0);
  // Frames 44100..88200 are silent: the gap starts at sample 2 x 44100 and spans 2 x 44100
  // samples.
  EXPECT_TRUE(std::equal(gap.begin(), gap.end(), samples.begin() + 2 * 44100));
  EXPECT_EQ(samples[0], 1000);
  // Sample 2 x 88200 is the left side of b's first frame.
  EXPECT_EQ(samples[2 * 88200], 500);
  EXPECT_EQ(samples[2 * 88200 + 1], 500);  // mono plays on both sides
  // The editor no longer shows a replaced snippet, and the record keeps b as the editor's earlier
  // content.
  EXPECT_EQ(app->editorSource, EditorSourceNothing);
  COperation* record = app->undoList.GetCurrent();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->type, OperationJoinSnippets);
  EXPECT_EQ(record->editorBefore.snippet, b);
  EXPECT_EQ(seams.progress.Messages().back(), "Joining Audio...");
  ExpectUndoAndRedo(before);
}

TEST_F(SnippetCommandTest, ACancelledJoinLeavesEverythingAsItWas) {
  SelectOnly(0, {Place(0, 0, Constant(44100, 2, 1, 1)), Place(0, 44100, Constant(44100, 2, 2, 2))});
  const std::vector<std::string> before = Arrangement();
  const std::vector<std::string> files = TempFiles();
  // Cancel is raised at the third progress pump; the join must then leave the arrangement, the
  // temp files and the history untouched.
  seams.progress.CancelAtPump(3, &app->progressWindow);
  EXPECT_EQ(app->JoinSnippets(), status::kCancelled);
  EXPECT_EQ(Arrangement(), before);
  EXPECT_EQ(TempFiles(), files);
  EXPECT_EQ(app->undoList.GetCount(), 0u);
}

TEST_F(SnippetCommandTest, ClearingATrackParksItsEffectsAndUndoRestoresIt) {
  Place(5, 0, Constant(44100, 2, 1, 1));
  Place(5, 70000, Constant(44100, 2, 1, 1));
  app->project.SelectTrack(5);
  // Clearing track 5 empties this chain's slot 6; the same object must come back on undo.
  app->effectChains[6] = std::make_unique<CZelmo>();
  CZelmo* chain = app->effectChains[6].get();
  const std::vector<std::string> before = Arrangement();
  ASSERT_EQ(app->ClearSelectedTrack(), status::kDone);
  EXPECT_TRUE(SnippetsOf(5).empty());
  EXPECT_EQ(app->effectChains[6], nullptr);
  // Track 5 held the only snippets, so the project end drops to 0.
  EXPECT_EQ(app->project.projectEnd, 0u);
  EXPECT_EQ(seams.view.calls.back(), "RebuildEffectsTabs");
  EXPECT_EQ(app->undoList.GetCurrent()->type, OperationClearTrack);
  ExpectUndoAndRedo(before);
  // ExpectUndoAndRedo ends redone, so one more Undo restores the track, and the chain must be the
  // very object that was parked, not a new one.
  Undo();
  EXPECT_EQ(app->effectChains[6].get(), chain);
}

TEST_F(SnippetCommandTest, ConvertingALoopTrackRendersItIntoOneExtendedSnippet) {
  // A 44100-frame loop at value 1234, inserted on track 8 at 0 and at 88200, with silence between
  // the two.
  std::shared_ptr<CAudioLoop> loop = BankLoop(44100, 1234);
  app->project.SelectTrack(8);
  ASSERT_EQ(app->InsertLoop(0), status::kDone);
  app->playCursor = 88200;
  ASSERT_EQ(app->InsertLoop(0), status::kDone);
  // The sound of both loops over 0..132300, which the converted snippet must hold sample for
  // sample.
  const std::vector<int16_t> sound = RenderTrack(8, 0, 132300);
  const std::vector<std::string> before = Arrangement();
  ASSERT_EQ(app->ConvertToExtendedAudioTrack(8), status::kDone);

  const auto converted = SnippetsOf(8);
  ASSERT_EQ(converted.size(), 1u);
  // One extended snippet runs from 0 to the second loop's end at 132300, and the track is now
  // extended.
  EXPECT_EQ(converted[0]->kind, CAudioSnippet::kKindExtended);
  EXPECT_EQ(converted[0]->start, 0u);
  EXPECT_EQ(converted[0]->end, 132300u);
  EXPECT_EQ(app->project.GetTrackType(8), CAudioTrack::kTypeExtended);
  std::shared_ptr<CAudioSegment> audio;
  converted[0]->GetSegment(&audio);
  ASSERT_TRUE(audio);
  EXPECT_EQ(ReadSamples(*audio), sound);
  // The converted track still renders exactly as the loops did.
  EXPECT_EQ(RenderTrack(8, 0, 132300), sound);
  // The loop no longer plays: its audio leaves memory.
  EXPECT_FALSE(loop->IsInMemory());
  EXPECT_EQ(app->undoList.GetCurrent()->type, OperationConvertTrack);
  ExpectUndoAndRedo(before);
}

TEST_F(SnippetCommandTest, MoveAndShiftAreUndoneToWhereTheSnippetsWere) {
  std::shared_ptr<CAudioSnippet> a = Place(2, 10000, Constant(44100, 2, 1, 1));
  std::shared_ptr<CAudioSnippet> b = Place(2, 60000, Constant(44100, 2, 1, 1));
  Place(9, 30000, Constant(44100, 2, 1, 1));
  SelectOnly(2, {a, b});
  std::vector<std::string> before = Arrangement();
  // The first selected snippet goes to 200000 and b keeps its 50000 offset: a at 200000, b at
  // 250000, and the end at 250000 + 44100 = 294100.
  ASSERT_EQ(app->MoveSelectedSnippets(200000), status::kDone);
  EXPECT_EQ(a->start, 200000u);
  EXPECT_EQ(b->start, 250000u);
  EXPECT_EQ(app->project.projectEnd, 294100u);
  COperation* move = app->undoList.GetCurrent();
  EXPECT_EQ(move->type, OperationMoveSnippets);
  // The record holds the first snippet's old and new start.
  EXPECT_EQ(move->oldStart, 10000u);
  EXPECT_EQ(move->newStart, 200000u);
  ExpectUndoAndRedo(before);

  before = Arrangement();
  ShiftTracksRequest::Result shift;
  shift.newStart = 5000;
  // Each ticked track moves its own first snippet to 5000: a from 200000 and track 9's from 30000,
  // with b keeping its 50000 offset. The empty track 11 does not stop the shift.
  shift.tracks[2] = shift.tracks[9] = shift.tracks[11] = 1;
  seams.ui.ExpectRequest<ShiftTracksRequest>(shift);
  ASSERT_EQ(app->ShiftTracks(), status::kDone);
  EXPECT_EQ(a->start, 5000u);
  EXPECT_EQ(b->start, 55000u);
  EXPECT_EQ(SnippetsOf(9).front()->start, 5000u);
  EXPECT_EQ(app->undoList.GetCurrent()->type, OperationShiftSnippets);
  ExpectUndoAndRedo(before);
  // The dialog opens again on the last start.
  seams.ui.ExpectRequest<ShiftTracksRequest>([](const ShiftTracksRequest& r) {
    EXPECT_EQ(r.newStart, 5000u);
    return std::nullopt;
  });
  // Dismissing the dialog without a result returns kNothingDone.
  EXPECT_EQ(app->ShiftTracks(), status::kNothingDone);
}

TEST_F(SnippetCommandTest, SelectAllTakesOnlyTheSelectedTrack) {
  std::shared_ptr<CAudioSnippet> a = Place(0, 0, Constant(44100, 2, 1, 1));
  std::shared_ptr<CAudioSnippet> b = Place(0, 50000, Constant(44100, 2, 1, 1));
  std::shared_ptr<CAudioSnippet> c = Place(1, 0, Constant(44100, 2, 1, 1));
  app->project.SelectTrack(0);
  // Select All takes only track 0's two snippets; c on track 1 stays unselected.
  ASSERT_EQ(app->OnSelectAllSnippets(), status::kDone);
  EXPECT_EQ(a->selected + b->selected + c->selected, 2);
  EXPECT_EQ(c->selected, 0);
  ASSERT_EQ(app->OnDeselectAllSnippets(), status::kDone);
  EXPECT_EQ(a->selected + b->selected, 0);
}

TEST_F(SnippetCommandTest, TheRightClickedSnippetsCommands) {
  std::shared_ptr<CAudioSnippet> a = Place(6, 0, Constant(44100, 2, 1, 1));
  std::shared_ptr<CAudioSnippet> b = Place(6, 20000, Constant(44100, 2, 1, 1));
  // Nothing right-clicked: nothing happens.
  EXPECT_EQ(app->OnEditSnippet(), status::kNothingDone);
  RightClick(6, a);
  // Raising a puts its layer above b's but leaves no undo step.
  ASSERT_EQ(app->OnSetSnippetOnTop(), status::kDone);
  EXPECT_GT(a->layer, b->layer);
  EXPECT_EQ(app->undoList.GetCount(), 0u);

  // Cleared so the next checks show that opening the editor records a step without marking the
  // project modified.
  app->modified = 0;
  ASSERT_EQ(app->OnEditSnippet(), status::kDone);
  EXPECT_EQ(app->editorSource, EditorSourceSnippet);
  EXPECT_EQ(app->editorSnippet, a);
  EXPECT_EQ(seams.view.viewMode, ViewModeEditor);
  COperation* record = app->undoList.GetCurrent();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->type, OperationEditorContent);
  EXPECT_EQ(record->editorAfter.snippet, a);
  EXPECT_EQ(app->modified, 0);

  // A source tempo of 60 at project tempo 120 plays twice as fast; 300 is taken as 250.
  seams.ui.ExpectRequest<SnippetPropertiesRequest>([](const SnippetPropertiesRequest& r) {
    EXPECT_FALSE(r.loopSnippet);
    // The dialog opens at a's source tempo, 120, which Place set from the project tempo.
    EXPECT_FLOAT_EQ(r.tempo, 120.0f);
    return SnippetPropertiesRequest::Result{60.0f};
  });
  ASSERT_EQ(app->OnSnippetProperties(), status::kDone);
  // 44100 x 60 / 120 = 22050 frames, so b's end, 20000 + 44100 = 64100, becomes the project end.
  EXPECT_EQ(a->length, 22050u);
  EXPECT_EQ(app->project.projectEnd, 64100u);
  EXPECT_EQ(app->modified, 1);
  seams.ui.ExpectRequest<SnippetPropertiesRequest>(SnippetPropertiesRequest::Result{300.0f});
  ASSERT_EQ(app->OnSnippetProperties(), status::kDone);
  EXPECT_NEAR(a->length, 91875u, 1u);  // 44,100 x 250 / 120: a faster source plays longer
}

TEST_F(SnippetCommandTest, TempoButtonsStayWithinTheirRangeAndNinetyMinutes) {
  app->project.SetTempo(250.0f);
  // At the top limit of 250 TempoUp still returns kDone and leaves the tempo unchanged; TempoDown
  // behaves the same at 50.
  EXPECT_EQ(app->TempoUp(), status::kDone);
  EXPECT_FLOAT_EQ(app->project.tempo, 250.0f);
  app->project.SetTempo(50.0f);
  EXPECT_EQ(app->TempoDown(), status::kDone);
  EXPECT_FLOAT_EQ(app->project.tempo, 50.0f);

  // A snippet ending just inside 90 minutes at tempo 120 would pass them at 119.
  app->project.SetTempo(120.0f);
  // A mono snippet at 237000000..237044100, which fits the project maximum at tempo 120.
  std::shared_ptr<CAudioSnippet> a = Place(0, 237000000, Constant(44100, 1, 1, 0), 1);
  ASSERT_LE(app->project.projectEnd, CProApp::kMaxProjectFrames);
  seams.ui.ExpectBox("Cannot lower tempo.  Doing so would exceed maximum project length of 90 minutes.");
  // The lower tempo is refused with a box, yet TempoDown returns kDone; the tempo and the project
  // end stay as they were.
  EXPECT_EQ(app->TempoDown(), status::kDone);
  EXPECT_FLOAT_EQ(app->project.tempo, 120.0f);
  EXPECT_LE(app->project.projectEnd, CProApp::kMaxProjectFrames);
  // Raising by one step still works, to 121, and redraws the current view.
  EXPECT_EQ(app->TempoUp(), status::kDone);
  EXPECT_FLOAT_EQ(app->project.tempo, 121.0f);
  EXPECT_EQ(seams.view.calls.back(), "RefreshCurrentView");
}

}  // namespace
}  // namespace tessiro::test
