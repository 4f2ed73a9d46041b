// Undo and Redo from the Edit menu: what the Audio Editor shows after each kind
// of step, and a long mixed history taken back and done again exactly.
#include <gtest/gtest.h>

#include "editor/EditorCommandFixture.h"

namespace tessiro::test {
namespace {

using namespace editor;

TEST_F(EditorCommandTest, UndoAndRedoOfASnippetOrLoopEditShowTheSnippetOrLoopOfThatSide) {
  // Left is 1000 and right -1000, so a channel swap gives -1000 and 1000, which the redo check
  // compares against.
  std::shared_ptr<CAudioSnippet> snippet = TrackSnippet(MakeSegment(Constant(50000, 2, 1000, -1000), 2), 4);
  app->SetEditorSnippet(snippet, 4);
  // The swap dialog is answered with a whole-range scope, so the entire snippet is swapped.
  seams.ui.ExpectRequest<SwapDialogRequest>(Scope(EditRangeWhole));
  ASSERT_EQ(app->OnEditorTool(kIdSwapChannels), status::kDone);
  // The edit puts a new snippet in the editor instead of changing the old one in place; undo must
  // bring back the exact old object.
  std::shared_ptr<CAudioSnippet> swapped = app->editorSnippet;
  ASSERT_NE(swapped, snippet);
  EXPECT_EQ(app->undoList.GetCurrent()->type, OperationEditSnippetAudio);

  ASSERT_EQ(app->OnUndo(), status::kDone);
  EXPECT_EQ(app->editorSource, EditorSourceSnippet);
  EXPECT_EQ(app->editorSnippet, snippet);
  EXPECT_EQ(app->editorTrackIndex, 4);
  // Shown audio is compared as samples, so undo must restore the original channel order, not just
  // the pointer.
  EXPECT_EQ(Shown(), Constant(50000, 2, 1000, -1000));
  ASSERT_EQ(app->OnRedo(), status::kDone);
  EXPECT_EQ(app->editorSnippet, swapped);
  EXPECT_EQ(Shown(), Constant(50000, 2, -1000, 1000));

  std::shared_ptr<CAudioLoop> loop = BankLoop(MakeSegment(Constant(50000, 1, 300, 0), 1));
  app->OpenLoopInEditor(loop);
  // A level of 2.0 on both sides doubles the constant 300 to 600, as the redo check expects.
  OperationDialogValues twice = Scope(EditRangeWhole);
  twice.level1Left = twice.level1Right = 2.0f;
  seams.ui.ExpectRequest<VolumeDialogRequest>(twice);
  ASSERT_EQ(app->OnEditorTool(kIdVolume), status::kDone);
  // As with the snippet, a volume edit on a bank loop replaces the loop object.
  std::shared_ptr<CAudioLoop> louder = app->editorLoop;
  ASSERT_NE(louder, loop);

  ASSERT_EQ(app->OnUndo(), status::kDone);
  EXPECT_EQ(app->editorSource, EditorSourceLoop);
  EXPECT_EQ(app->editorLoop, loop);
  // After undo the restored loop is shown in the editor without a memory buffer of its own.
  EXPECT_EQ(loop->GetBuffer(), nullptr);  // the editor holds its audio, not memory
  EXPECT_EQ(Shown(), Constant(50000, 1, 300, 0));
  ASSERT_EQ(app->OnRedo(), status::kDone);
  EXPECT_EQ(app->editorLoop, louder);
  EXPECT_EQ(Shown(), Constant(50000, 1, 600, 0));

  // Further back: the snippet's step again, with the editor showing the loop.
  ASSERT_EQ(app->OnUndo(), status::kDone);
  // The first undo takes back the loop volume edit and the second the snippet swap, so the
  // snippet's original object returns even though the loop was showing.
  ASSERT_EQ(app->OnUndo(), status::kDone);
  EXPECT_EQ(app->editorSnippet, snippet);
  // Undoing back to the snippet's original audio still leaves `modified` at 1.
  EXPECT_EQ(app->modified, 1);
}

// Each part builds a `COperation` by hand as the deleting view would, performs the removal itself
// and adds the step, so undo and redo alone must restore the item and the editor view.
TEST_F(EditorCommandTest, StepsThatTookWhatTheEditorShowedGiveItBackOnUndoAndTakeItOnRedo) {
  // A loop deleted from the bank while the editor showed it, as the Loop Bank records it.
  std::shared_ptr<CAudioLoop> loop = BankLoop(MakeSegment(Staircase(50000, 1), 1));
  app->OpenLoopInEditor(loop);
  auto deleted = std::make_unique<COperation>(OperationDeleteLoop);
  deleted->oldLoop = loop;
  // `editorBefore` records that the editor showed this loop; undo uses it to show the loop again.
  deleted->editorBefore.loop = loop;
  ASSERT_EQ(app->loopBank.RemoveLoop(loop->GetIdentifier()), 1);
  // The deletion leaves the editor empty, which is the state redo must return to.
  app->ClearEditor();
  app->undoList.Add(std::move(deleted));

  ASSERT_EQ(app->OnUndo(), status::kDone);
  EXPECT_EQ(app->editorSource, EditorSourceLoop);
  EXPECT_EQ(app->editorLoop, loop);
  ASSERT_EQ(app->OnRedo(), status::kDone);
  EXPECT_EQ(app->editorSource, EditorSourceNothing);

  // Snippets deleted from the Track View while the editor showed one of them.
  std::shared_ptr<CAudioSnippet> snippet = TrackSnippet(MakeSegment(Staircase(50000, 1), 1), 2);
  auto removed = std::make_unique<COperation>(OperationDeleteSnippets);
  removed->listA = std::make_unique<CAudioTrackList>(CAudioSnippetList::kModeSnapshot);
  // Three snapshot tracks make track index 2 exist in the saved list that undo puts back.
  removed->listA->CreateTracks(CAudioSnippetList::kModeSnapshot, CAudioTrack::kTypeExtended, 3);
  ASSERT_EQ(removed->listA->AddSnippetToTrack(snippet, 2), 1);
  // Both the snippet and its track index are recorded, so undo restores `editorTrackIndex` as 2.
  removed->editorBefore.snippet = snippet;
  removed->editorBefore.trackIndex = 2;
  ASSERT_EQ(app->project.RemoveSnippet(2, snippet->GetIdentifier()), 1);
  app->undoList.Add(std::move(removed));

  ASSERT_EQ(app->OnUndo(), status::kDone);
  EXPECT_EQ(app->editorSource, EditorSourceSnippet);
  EXPECT_EQ(app->editorSnippet, snippet);
  EXPECT_EQ(app->editorTrackIndex, 2);
  // Restoring the snippet extends the project end to the snippet's own end; once redo deletes it
  // again, no snippet remains and the end falls back to 0.
  EXPECT_EQ(app->project.projectEnd, snippet->start + snippet->length);
  ASSERT_EQ(app->OnRedo(), status::kDone);
  EXPECT_EQ(app->editorSource, EditorSourceNothing);
  EXPECT_EQ(app->project.projectEnd, 0u);

  // A step that never took the editor's content leaves the editor alone.
  std::shared_ptr<CAudioSegment> shown = Show(Staircase(100, 1), 1);
  std::shared_ptr<CAudioSnippet> other = TrackSnippet(MakeSegment(Staircase(50000, 1), 1), 1);
  auto unseen = std::make_unique<COperation>(OperationDeleteSnippets);
  unseen->listA = std::make_unique<CAudioTrackList>(CAudioSnippetList::kModeSnapshot);
  unseen->listA->CreateTracks(CAudioSnippetList::kModeSnapshot, CAudioTrack::kTypeExtended, 3);
  ASSERT_EQ(unseen->listA->AddSnippetToTrack(other, 1), 1);
  ASSERT_EQ(app->project.RemoveSnippet(1, other->GetIdentifier()), 1);
  app->undoList.Add(std::move(unseen));
  ASSERT_EQ(app->OnUndo(), status::kDone);
  EXPECT_EQ(app->GetEditorSegment(), shown);
  ASSERT_EQ(app->OnRedo(), status::kDone);
  EXPECT_EQ(app->GetEditorSegment(), shown);
}

// What the editor shows, whole.
struct EditorState {
  // `editorSource` at the time of capture.
  int32_t source = 0;
  // Compared by `shared_ptr` equality, so undo and redo must bring back the very same segment
  // object, not just equal audio.
  std::shared_ptr<CAudioSegment> segment;
  // The segment's samples read whole, so any change to the audio itself also fails the comparison.
  std::vector<int16_t> samples;
  uint16_t channels = 0;
  uint32_t trackerStart = 0, trackerSize = 0, markerStart = 0, markerEnd = 0;
  // The defaulted comparison covers every field, including tracker and marker positions.
  bool operator==(const EditorState&) const = default;
};

// Ten kinds of editor step, each done three times, are recorded; the test then checks each undo
// and redo lands on exactly the state captured for it.
TEST_F(EditorCommandTest, ThirtyMixedEditsUndoneAndRedoneReturnEveryStateExactly) {
  // The editor starts with mono audio and the clipboard with a short clip, so the first paste
  // steps have something to insert.
  Show(Steps(0, 120000), 1);
  Clip(Steps(3000, 5000), 1);
  // When nothing is shown, every field but `source` stays at its default, so an empty editor
  // compares equal only to another empty one.
  auto state = [this] {
    EditorState s;
    s.source = app->editorSource;
    s.segment = app->GetEditorSegment();
    if (s.segment) {
      s.samples = ReadSamples(*s.segment);
      s.channels = s.segment->GetChannels();
      s.trackerStart = s.segment->trackerStart;
      s.trackerSize = s.segment->trackerSize;
      s.markerStart = s.segment->markerStart;
      s.markerEnd = s.segment->markerEnd;
    }
    return s;
  };
  std::vector<EditorState> states;
  for (int k = 0; k < 30; ++k) {
    SCOPED_TRACE("edit " + std::to_string(k));
    std::shared_ptr<CAudioSegment> now = app->GetEditorSegment();
    if (now) {
      // This spreads highlights over the audio; with 120000 frames and k = 1, first = 7919 % 70000
      // = 7919, giving a highlight of 7919–8956 and markers at 3959–4459. It needs the shown audio
      // to stay longer than 50000 frames.
      const uint32_t first = static_cast<uint32_t>(k * 7919) % (now->length - 50000);
      Highlight(*now, first, first + 1000 + 37 * static_cast<uint32_t>(k));
      Mark(*now, first / 2, first / 2 + 500);
    }
    // `states[k]` is what undoing edit k must restore; the push after the loop adds the final
    // state, so `states[k + 1]` is the state after edit k.
    states.push_back(state());
    int done = status::kNothingDone;
    // Steps cycle through ten kinds, so each kind runs at k, k + 10 and k + 20.
    switch (k % 10) {
      case 0:
        done = app->OnCutHighlighted();
        break;
      case 1:
        done = app->OnPasteInsert();
        break;
      case 2: {
        // Volume 1.5 applies only to the highlighted range set above.
        OperationDialogValues v = Scope(EditRangeHighlighted);
        v.level1Left = v.level1Right = 1.5f;
        seams.ui.ExpectRequest<VolumeDialogRequest>(v);
        done = app->OnEditorTool(kIdVolume);
        break;
      }
      case 3:
        done = app->OnDeleteBetweenMarkers();
        break;
      case 4:
        done = app->OnConvertChannels();
        break;
      case 5:
        seams.ui.ExpectRequest<ReverseDialogRequest>(Scope(EditRangeWhole));
        done = app->OnEditorTool(kIdReverse);
        break;
      case 6:
        // This step leaves the editor empty, so on the next pass `now` is null and no highlight or
        // markers are set.
        done = app->OnClearCurrentAudio();
        break;
      case 7:
        // A fresh clip is set before pasting into the empty editor, so the audio that follows is
        // again long enough for the highlight arithmetic.
        Clip(Steps(7000, 107000), 1);
        done = app->OnPasteInsert();  // into the empty editor
        break;
      case 8:
        done = app->OnPasteOverAtMarker();
        break;
      default:
        seams.ui.ExpectRequest<MixPasteDialogRequest>(Scope(EditRangeWhole));
        done = app->OnPasteMix();
        break;
    }
    ASSERT_EQ(done, status::kDone) << "edit " << k;
  }
  states.push_back(state());
  // Each of the 30 steps must add exactly one undo entry.
  ASSERT_EQ(app->undoList.GetCount(), 30u);

  // Undo runs in reverse, so each undo must land on the state captured just before that edit.
  for (int k = 29; k >= 0; --k) {
    SCOPED_TRACE("undo of edit " + std::to_string(k));
    ASSERT_EQ(app->OnUndo(), status::kDone);
    ASSERT_TRUE(state() == states[static_cast<size_t>(k)]);
  }
  // With the history used up, the next undo shows a box and does nothing.
  seams.ui.ExpectBox(kNothingToUndoText);
  EXPECT_EQ(app->OnUndo(), status::kNothingDone);
  for (int k = 0; k < 30; ++k) {
    SCOPED_TRACE("redo of edit " + std::to_string(k));
    ASSERT_EQ(app->OnRedo(), status::kDone);
    // Redo runs forward, and each redo must reach the state captured just after its edit.
    ASSERT_TRUE(state() == states[static_cast<size_t>(k) + 1]);
  }
  seams.ui.ExpectBox(kNothingToRedoText);
  EXPECT_EQ(app->OnRedo(), status::kNothingDone);
}

}  // namespace
}  // namespace tessiro::test
