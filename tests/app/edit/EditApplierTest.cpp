// The appliers end to end: dialog, progress window, worker, model, undo
// record, editor; cancel and refusals leave everything as it was.
#include <gtest/gtest.h>

#include "AudioLoop.h"
#include "AudioSnippetExtended.h"
#include "AudioTrack.h"
#include "edit/EditFixture.h"
#include "requests/EditRequests.h"

namespace tessiro::test {
namespace {

// Dialog values with only the range set; every other field keeps its default.
OperationDialogValues Values(int32_t range) {
  OperationDialogValues v;
  v.range = range;
  return v;
}

class EditApplierTest : public EditTest {
 protected:
  // Expects exactly one snippet on the track and returns it, or null when there is none;
  // FindTrack's result is not checked, so the track must exist.
  std::shared_ptr<CAudioSnippet> OnlySnippetOf(int track) {
    CAudioTrack* t = nullptr;
    app->project.FindTrack(track, &t);
    const auto& all = t->Snippets().Snippets();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? nullptr : all.front();
  }
};

TEST_F(EditApplierTest, DeletingAHighlightOfIndependentAudioIsOneUndoStep) {
  // Two interleaved channels: frame f's first sample is at index 2f, and the checks below expect
  // it to hold f % 30000.
  std::shared_ptr<CAudioSegment> old = MakeSegment(Staircase(88200, 2), 2);
  // Frames 44100 to 66150, 22050 frames, are removed from 88200, leaving 66150.
  Highlight(*old, 44100, 66150);
  app->SetEditorIndependentAudio(old);
  const int windows = seams.progress.Windows();
  ASSERT_EQ(app->ApplyIndependentEdit(EditOpDelete, EditRangeHighlighted), OperationResultDone);

  std::shared_ptr<CAudioSegment> now = app->GetEditorSegment();
  ASSERT_TRUE(now);
  ASSERT_NE(now, old);
  EXPECT_EQ(now->length, 66150u);
  const std::vector<int16_t> samples = ReadSamples(*now);
  // Frame 44099 is kept: 44099 % 30000 = 14099.
  EXPECT_EQ(samples[2 * 44099], 14099);
  EXPECT_EQ(samples[2 * 44100], 6150);  // frame 66,150 of the old audio
  // The cursor sits where the highlight began, with nothing highlighted.
  EXPECT_EQ(now->trackerStart, 44100u);
  EXPECT_EQ(now->trackerSize, 0u);
  EXPECT_EQ(ReadSamples(*old), Staircase(88200, 2));  // the old audio stays for undo
  EXPECT_EQ(app->modified, 1);
  // Exactly one progress window opened, and it ended at 100 percent.
  EXPECT_EQ(seams.progress.Windows(), windows + 1);
  EXPECT_EQ(seams.progress.Messages().back(), "Performing Delete Operation...");
  EXPECT_EQ(seams.progress.Percents().back(), "100");
  EXPECT_EQ(seams.view.calls.back(), "RefreshAllViews");
  EXPECT_FALSE(app->IsOperationRunning());

  COperation* record = app->undoList.GetCurrent();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(app->undoList.GetCount(), 1u);
  EXPECT_EQ(record->type, OperationEditIndependentAudio);
  // The record keeps both segments, so undo can put the old one back in the editor.
  EXPECT_EQ(record->editorBefore.segment, old);
  EXPECT_EQ(record->editorAfter.segment, now);
}

TEST_F(EditApplierTest, ASnippetEditReplacesTheSnippetAndUndoAndRedoSwapThem) {
  // 1000 on the left and -1000 on the right; volume 0.5 on both sides should give 500 and -500.
  std::shared_ptr<CAudioSegment> audio = MakeSegment(Constant(88200, 2, 1000, -1000), 2);
  std::shared_ptr<CAudioSnippet> old = TrackSnippet(audio, 3);
  app->SetEditorSnippet(old, 3);
  OperationDialogValues half = Values(EditRangeWhole);
  half.level1Left = half.level1Right = 0.5f;
  seams.ui.ExpectRequest<VolumeDialogRequest>(half);
  ASSERT_EQ(app->ApplySnippetEdit(EditOpVolume, EditRangeFromDialog), OperationResultDone);

  std::shared_ptr<CAudioSnippet> edited = OnlySnippetOf(3);
  ASSERT_TRUE(edited);
  ASSERT_NE(edited, old);
  std::shared_ptr<CAudioSegment> oldAudio, newAudio;
  old->GetSegment(&oldAudio);
  edited->GetSegment(&newAudio);
  EXPECT_EQ(oldAudio, audio);  // the clone took no share of the old audio
  ASSERT_TRUE(newAudio);
  EXPECT_EQ(ReadSamples(*newAudio), Constant(88200, 2, 500, -500));
  // The replacement keeps the snippet's start and length.
  EXPECT_EQ(edited->start, 44100u);
  EXPECT_EQ(edited->length, 88200u);
  EXPECT_EQ(app->editorSnippet, edited);
  EXPECT_EQ(app->GetEditorSegment(), newAudio);

  COperation* record = app->undoList.GetCurrent();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->type, OperationEditSnippetAudio);
  // snippetD is the old snippet and snippetC the new one, both on track 3.
  EXPECT_EQ(record->snippetD, old);
  EXPECT_EQ(record->snippetC, edited);
  EXPECT_EQ(record->trackD, 3);
  EXPECT_EQ(record->trackC, 3);
  // Undo puts the old snippet back on the track, and redo puts the new one back.
  ASSERT_EQ(app->undoList.Undo(&app->project, &app->loopBank), 1);
  EXPECT_EQ(OnlySnippetOf(3), old);
  ASSERT_EQ(app->undoList.Redo(&app->project, &app->loopBank), 1);
  EXPECT_EQ(OnlySnippetOf(3), edited);
}

TEST_F(EditApplierTest, CancelledMidwayNothingChangesAndNoFileIsLeft) {
  // Three blocks of 262,144 frames; Cancel is pressed during the second report.
  std::shared_ptr<CAudioSegment> audio = MakeSegment(Staircase(600000, 2), 2);
  std::shared_ptr<CAudioSnippet> old = TrackSnippet(audio, 0);
  app->SetEditorSnippet(old, 0);
  const std::vector<std::string> before = TempFiles();
  seams.ui.ExpectRequest<SwapDialogRequest>(Values(EditRangeWhole));
  seams.progress.CancelAtPump(2, &app->progressWindow);
  ASSERT_EQ(app->ApplySnippetEdit(EditOpSwapChannels, EditRangeFromDialog), OperationResultCancelled);

  // Snippet, samples, temp files, undo list, modified and editor are all as they were.
  EXPECT_EQ(OnlySnippetOf(0), old);
  std::shared_ptr<CAudioSegment> still;
  old->GetSegment(&still);
  EXPECT_EQ(still, audio);
  EXPECT_EQ(ReadSamples(*audio), Staircase(600000, 2));
  EXPECT_EQ(TempFiles(), before);
  EXPECT_EQ(app->undoList.GetCount(), 0u);
  EXPECT_EQ(app->modified, 0);
  EXPECT_EQ(app->editorSnippet, old);
  EXPECT_EQ(app->GetEditorSegment(), audio);
  EXPECT_FALSE(app->IsOperationRunning());
}

TEST_F(EditApplierTest, ACancelledCutLeavesTheClipboardAsFarAsItGot) {
  std::shared_ptr<CAudioSegment> old = MakeSegment(Staircase(100000, 1), 1);
  Highlight(*old, 10000, 20000);
  app->SetEditorIndependentAudio(old);
  // A small clipboard is already there, to see what the cancelled cut does to it.
  app->audioClipboard = MakeSegment(Staircase(10, 1), 1);
  const std::vector<std::string> before = TempFiles();
  // The copy is one report; the delete's head the next.
  seams.progress.CancelAtPump(1, &app->progressWindow);
  EXPECT_EQ(app->ApplyIndependentEdit(EditOpCut, EditRangeHighlighted), OperationResultCancelled);
  // Cancelled during the copy: the old clipboard is gone and nothing replaces it.
  EXPECT_EQ(app->audioClipboard, nullptr);
  EXPECT_EQ(app->GetEditorSegment(), old);
  EXPECT_EQ(app->undoList.GetCount(), 0u);
  EXPECT_EQ(TempFiles(), before);

  seams.progress.CancelAtPump(2, &app->progressWindow);
  // Cancelled during the delete: the copy had finished, so the clipboard holds frames 10000 to
  // 20000 while the editor audio is unchanged.
  EXPECT_EQ(app->ApplyIndependentEdit(EditOpCut, EditRangeHighlighted), OperationResultCancelled);
  ASSERT_NE(app->audioClipboard, nullptr);
  EXPECT_EQ(ReadSamples(*app->audioClipboard)[0], 10000);
  EXPECT_EQ(app->audioClipboard->length, 10000u);
  EXPECT_EQ(app->GetEditorSegment(), old);
  EXPECT_EQ(app->undoList.GetCount(), 0u);
}

TEST_F(EditApplierTest, ALoopEditPutsTheNewLoopInTheOldOnesPlace) {
  std::shared_ptr<CAudioSegment> first = MakeSegment(Staircase(44100, 1), 1);
  // Loops 0, 1 and 2 in the bank; the one edited is number 1, in the middle.
  BankLoop(MakeSegment(Staircase(44100, 1), 1));
  std::shared_ptr<CAudioLoop> old = BankLoop(first);
  BankLoop(MakeSegment(Staircase(44100, 1), 1));
  ASSERT_EQ(old->loopNumber, 1);
  app->OpenLoopInEditor(old);
  seams.ui.ExpectRequest<ReverseDialogRequest>(Values(EditRangeWhole));
  ASSERT_EQ(app->ApplyLoopEdit(EditOpReverse, EditRangeFromDialog), OperationResultDone);

  std::shared_ptr<CAudioLoop> now;
  ASSERT_EQ(app->loopBank.FindLoop(1, &now), 1);
  ASSERT_NE(now, old);
  EXPECT_EQ(app->loopBank.GetCount(), 3);
  EXPECT_EQ(app->editorLoop, now);
  // Reversed, the first sample is the old last frame: 44099 % 30000 = 14099.
  EXPECT_EQ(ReadSamples(*now->Segment())[0], 44099 % 30000);
  // One measure of four beats in one second.
  EXPECT_FLOAT_EQ(now->Segment()->tempo, 240.0f);
  COperation* record = app->undoList.GetCurrent();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->type, OperationEditLoopAudio);
  // Undo and redo swap loop number 1 between the old and the new loop objects.
  ASSERT_EQ(app->undoList.Undo(&app->project, &app->loopBank), 1);
  std::shared_ptr<CAudioLoop> back;
  app->loopBank.FindLoop(1, &back);
  EXPECT_EQ(back, old);
  ASSERT_EQ(app->undoList.Redo(&app->project, &app->loopBank), 1);
  app->loopBank.FindLoop(1, &back);
  EXPECT_EQ(back, now);
}

TEST_F(EditApplierTest, ALoopIsNeverLetPastThirtySeconds) {
  const std::string refusal =
      "Cannot perform this operation.  Loop segments cannot extend beyond the 30 second limit.";
  std::shared_ptr<CAudioSegment> audio = MakeSegment(Staircase(1300000, 1), 1);
  std::shared_ptr<CAudioLoop> loop = BankLoop(audio);
  app->OpenLoopInEditor(loop);
  // 1300000 + 23001 = 1323001 frames, one past 30 × 44100 = 1323000.
  app->audioClipboard = MakeSegment(Staircase(23001, 1), 1);
  const int windows = seams.progress.Windows();
  // A paste that would reach 1,323,001 frames is refused before anything runs.
  seams.ui.ExpectBox(refusal);
  EXPECT_EQ(app->ApplyLoopEdit(EditOpPasteInsert, EditRangeHighlighted), OperationResultNothing);
  // With the cursor at the end, pasting over extends the loop by the whole clipboard as well.
  audio->trackerStart = 1300000;
  seams.ui.ExpectBox(refusal);
  EXPECT_EQ(app->ApplyLoopEdit(EditOpPasteOver, EditRangeHighlighted), OperationResultNothing);
  // Neither refusal opened a progress window.
  EXPECT_EQ(seams.progress.Windows(), windows);

  // A stretch that makes it longer is refused once its length is known, and leaves nothing.
  const std::vector<std::string> before = TempFiles();
  OperationDialogValues stretch = Values(EditRangeWhole);
  // 1.05 × 1300000 = 1365000 frames, over 1323000.
  stretch.initialValue = stretch.finalValue = 1.05f;
  seams.ui.ExpectRequest<StretchCompressDialogRequest>(stretch);
  seams.ui.ExpectBox(refusal);
  EXPECT_EQ(app->ApplyLoopEdit(EditOpStretch, EditRangeFromDialog), OperationResultNothing);
  // No temp file is left behind, and the loop and the undo list are unchanged.
  EXPECT_EQ(TempFiles(), before);
  EXPECT_EQ(app->editorLoop, loop);
  EXPECT_EQ(app->undoList.GetCount(), 0u);
}

TEST_F(EditApplierTest, MuteOfNoChannelDoesNothing) {
  app->SetEditorIndependentAudio(MakeSegment(Staircase(1000, 2), 2));
  OperationDialogValues none = Values(EditRangeWhole);
  // ChannelModeNone selects no channel.
  none.channelMode = ChannelModeNone;
  seams.ui.ExpectRequest<MuteDialogRequest>(none);
  const int windows = seams.progress.Windows();
  // Returns before any work: no window and no undo step.
  EXPECT_EQ(app->ApplyIndependentEdit(EditOpMute, EditRangeFromDialog), OperationResultNothing);
  EXPECT_EQ(seams.progress.Windows(), windows);
  EXPECT_EQ(app->undoList.GetCount(), 0u);
}

TEST_F(EditApplierTest, WhileAnOperationRunsOtherEditsAreRefusedAndCancelStillWorks) {
  std::shared_ptr<CAudioSegment> audio = MakeSegment(Staircase(600000, 2), 2);
  app->SetEditorIndependentAudio(audio);
  int pumps = 0;
  // Runs on each progress pump while the edit is in progress; a second edit and a clipboard copy
  // must both be refused there.
  seams.progress.SetPumpHook([&] {
    ++pumps;
    EXPECT_TRUE(app->IsOperationRunning());
    EXPECT_EQ(app->ApplyIndependentEdit(EditOpConvertChannels, EditRangeWhole), OperationResultNothing);
    EXPECT_EQ(app->CopyToAudioClipboard(audio.get(), EditRangeWhole), status::kNothingDone);
    return false;
  });
  seams.progress.CancelAtPump(2, &app->progressWindow);
  // Cancelled at the second pump, so the hook ran twice.
  EXPECT_EQ(app->ApplyIndependentEdit(EditOpConvertChannels, EditRangeWhole), OperationResultCancelled);
  EXPECT_EQ(pumps, 2);
  EXPECT_FALSE(app->IsOperationRunning());
  EXPECT_EQ(app->GetEditorSegment(), audio);
  // The refused copy left the clipboard empty.
  EXPECT_EQ(app->audioClipboard, nullptr);
  seams.progress.SetPumpHook(nullptr);
}

TEST_F(EditApplierTest, CopyFillsTheClipboardWithoutAnUndoStep) {
  std::shared_ptr<CAudioSegment> audio = MakeSegment(Staircase(5000, 2), 2);
  Highlight(*audio, 1000, 2000);
  ASSERT_EQ(app->CopyToAudioClipboard(audio.get(), EditRangeHighlighted), status::kDone);
  ASSERT_NE(app->audioClipboard, nullptr);
  // The 1000 highlighted frames, starting with the value 1000.
  EXPECT_EQ(app->audioClipboard->length, 1000u);
  EXPECT_EQ(ReadSamples(*app->audioClipboard)[0], 1000);
  EXPECT_EQ(seams.progress.Messages().back(), "Copying Audio...");
  EXPECT_EQ(app->undoList.GetCount(), 0u);

  seams.progress.CancelAtPump(1, &app->progressWindow);
  // Cancelled at the first pump: kCancelled, and the clipboard is emptied.
  EXPECT_EQ(app->CopyToAudioClipboard(audio.get(), EditRangeHighlighted), status::kCancelled);
  EXPECT_EQ(app->audioClipboard, nullptr);
}

}  // namespace
}  // namespace tessiro::test
