/*
 * Tests which segment the Audio Editor shows for each kind of content it can hold: independent
 * audio, a track snippet or a bank loop. Each test drives the app's editor setters and checks
 * three things: `editorSource`, `GetEditorSegment()` and the calls recorded by the view seam.
 * Replacing or clearing content must close the read side of the segment shown before. Opening a
 * loop releases its memory buffer, and the editor is cleared instead once a loop track plays that
 * loop.
 */
#include <gtest/gtest.h>

#include "AudioLoop.h"
#include "AudioSnippetExtended.h"
#include "AudioSnippetLoop.h"
#include "AudioTrack.h"
#include "edit/EditFixture.h"

namespace tessiro::test {
namespace {

// The call text the view seam should record for a segment; a null segment records
// "SetEditorSegment(none)" instead, as the snippet test checks.
std::string Shows(const CAudioSegment& segment) {
  return "SetEditorSegment(" + std::to_string(segment.GetIdentifier()) + ")";
}

// A segment whose read side is open, as after the editor drew samples from it.
void OpenReadSide(CAudioSegment& segment) {
  // The buffer has room well beyond the one stereo frame read; the read must return 1 frame, and a
  // successful read leaves the read handle open.
  int16_t frame[2 + 1024];
  uint32_t read = 0;
  ASSERT_EQ(segment.Read(frame, 1, &read), 1);
  ASSERT_FALSE(segment.IsReadHandleClosed());
}

// The old segment's read side is opened first so the test can prove the second
// `SetEditorIndependentAudio` closes it.
TEST_F(EditTest, IndependentAudioIsShownAndTheSegmentShownBeforeIsClosed) {
  std::shared_ptr<CAudioSegment> first = MakeSegment(Staircase(100, 2), 2);
  std::shared_ptr<CAudioSegment> second = MakeSegment(Staircase(200, 1), 1);
  app->SetEditorIndependentAudio(first);
  OpenReadSide(*first);
  // Clearing here makes the expected list hold only what the second call produced: the segment,
  // then the project tempo of 120.
  seams.view.calls.clear();

  app->SetEditorIndependentAudio(second);
  EXPECT_TRUE(first->IsReadHandleClosed());
  EXPECT_EQ(app->editorSource, EditorSourceIndependent);
  EXPECT_EQ(app->GetEditorSegment(), second);
  EXPECT_EQ(seams.view.editorSegment, second.get());
  EXPECT_EQ(seams.view.calls, (std::vector<std::string>{Shows(*second), "SetEditorProjectTempo(120)"}));
}

TEST_F(EditTest, ASnippetShowsItsSegmentAndANullSnippetShowsNothing) {
  std::shared_ptr<CAudioSegment> segment = MakeSegment(Staircase(100, 2), 2);
  auto snippet = std::make_shared<CAudioSnippetExtended>(segment);
  // Independent audio is shown first so the snippet call must switch `editorSource` away from it.
  app->SetEditorIndependentAudio(MakeSegment(Staircase(10, 1), 1));

  // The track index passed with the snippet (5) is stored as `editorTrackIndex`, and the shown
  // segment is the snippet's own.
  app->SetEditorSnippet(snippet, 5);
  EXPECT_EQ(app->editorSource, EditorSourceSnippet);
  EXPECT_EQ(app->editorSnippet, snippet);
  EXPECT_EQ(app->editorTrackIndex, 5);
  EXPECT_EQ(app->GetEditorSegment(), segment);
  EXPECT_EQ(seams.view.editorSegment, segment.get());

  seams.view.calls.clear();
  // A null snippet still leaves the source as Snippet, but there is no segment, so the view is
  // told "none".
  app->SetEditorSnippet(nullptr, 2);
  EXPECT_EQ(app->editorSource, EditorSourceSnippet);
  EXPECT_EQ(app->GetEditorSegment(), nullptr);
  EXPECT_EQ(seams.view.editorSegment, nullptr);
  EXPECT_EQ(seams.view.calls.front(), "SetEditorSegment(none)");
}

TEST_F(EditTest, ClearingTheEditorForgetsEverythingItHeld) {
  std::shared_ptr<CAudioSegment> segment = MakeSegment(Staircase(100, 2), 2);
  app->SetEditorSnippet(std::make_shared<CAudioSnippetExtended>(segment), 1);
  // With the read side opened, `ClearEditor` must close it as well as empty every editor field.
  OpenReadSide(*segment);

  app->ClearEditor();
  EXPECT_EQ(app->editorSource, EditorSourceNothing);
  EXPECT_EQ(app->editorSnippet, nullptr);
  EXPECT_EQ(app->editorLoop, nullptr);
  EXPECT_EQ(app->editorSegment, nullptr);
  EXPECT_EQ(app->GetEditorSegment(), nullptr);
  EXPECT_TRUE(segment->IsReadHandleClosed());
  EXPECT_EQ(seams.view.calls.back(), "SetEditorSegment(none)");
}

// Tests that a loop shown in the editor drops its in-memory buffer unless a loop track plays the
// loop.
TEST_F(EditTest, ALoopOpensWithItsMemoryReleasedUnlessTheProjectPlaysIt) {
  std::shared_ptr<CAudioSegment> segment = MakeSegment(Staircase(44100, 2), 2);
  auto loop = std::make_shared<CAudioLoop>();
  loop->SetSegment(segment);
  // `loopNumber` becomes `editorLoopIndex`, so 3 is checked after opening.
  loop->loopNumber = 3;
  void* memory = nullptr;
  // Allocating the buffer puts the loop in memory, so the test can see `OpenLoopInEditor` release
  // it.
  ASSERT_EQ(loop->AllocateBuffer(&memory), 1);
  ASSERT_TRUE(loop->IsInMemory());

  app->OpenLoopInEditor(loop);
  EXPECT_EQ(app->editorSource, EditorSourceLoop);
  EXPECT_EQ(app->editorLoop, loop);
  EXPECT_EQ(app->editorLoopIndex, 3);
  EXPECT_FALSE(loop->IsInMemory());
  EXPECT_EQ(app->GetEditorSegment(), segment);
  EXPECT_EQ(seams.view.editorSegment, segment.get());

  // Once a loop track plays it, opening it clears the editor instead.
  ASSERT_EQ(app->project.SetTrackType(0, CAudioTrack::kTypeLoopBased), 1);
  // Track 0 becomes loop-based and gets a snippet of this same loop, so the loop is now played by
  // the project.
  ASSERT_EQ(app->project.AddSnippetToTrack(std::make_shared<CAudioSnippetLoop>(loop), 0), 1);
  app->OpenLoopInEditor(loop);
  EXPECT_EQ(app->editorSource, EditorSourceNothing);
  EXPECT_EQ(app->GetEditorSegment(), nullptr);
  EXPECT_EQ(seams.view.editorSegment, nullptr);
}

TEST_F(EditTest, TheEditorSegmentFollowsTheDeclaredKindOnly) {
  std::shared_ptr<CAudioSegment> segment = MakeSegment(Staircase(100, 1), 1);
  // `editorSegment` is set directly so only `editorSource` changes between cases.
  app->editorSegment = segment;
  struct Case {
    int32_t source;
    bool shown;
  } cases[] = {{0, false}, {EditorSourceNothing, false}, {EditorSourceIndependent, true},
               {EditorSourceSnippet, false}, {EditorSourceLoop, false}};
  // Only independent audio is the editor segment itself; the other kinds go through their owner.
  for (const Case& c : cases) {
    // Source 0 is tried alongside the named kinds; only the independent kind yields the stored
    // segment.
    app->editorSource = c.source;
    EXPECT_EQ(app->GetEditorSegment() != nullptr, c.shown) << "source " << c.source;
  }
}

}  // namespace
}  // namespace tessiro::test
