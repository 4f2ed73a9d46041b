/*
 * Tests making a loop and a track snippet from the Audio Editor's audio. Each copies the shown
 * segment into a new file and records an undo step. A snippet goes where the dialog's answer says,
 * sized for the project tempo. Audio that is too long, an empty editor or a cancel adds nothing
 * and leaves no file.
 */
#include <gtest/gtest.h>

#include "AudioLoop.h"
#include "io/ImportFixture.h"
#include "requests/ImportExportRequests.h"

namespace tessiro::test {
namespace {

TEST_F(ImportTest, CreateAudioLoopCopiesTheEditorsAudioIntoANewLoop) {
  const std::vector<int16_t> samples = Staircase(200000, 2);
  std::shared_ptr<CAudioSegment> shown = MakeSegment(samples, 2);
  app->SetEditorIndependentAudio(shown);
  ASSERT_EQ(app->CreateLoopFromEditor(), status::kDone);
  std::shared_ptr<CAudioLoop> loop;
  ASSERT_EQ(app->loopBank.FindLoop(0, &loop), 1);
  EXPECT_EQ(loop->GetTitle(), "Via Audio Editor");
  // A different file name shows the loop holds its own copy rather than sharing the editor's
  // segment.
  ASSERT_NE(loop->Segment()->GetPcmFileName(), shown->GetPcmFileName());
  EXPECT_EQ(ReadSamples(*loop->Segment()), samples);
  EXPECT_EQ(loop->Segment()->length, 200000u);
  EXPECT_EQ(loop->Segment()->viewWidth, 200000u);
  EXPECT_EQ(app->undoList.GetCurrent()->type, OperationAddLoop);
  EXPECT_EQ(seams.progress.Messages().back(), "Creating Loop...");

  // 1323001 frames is one more than 30 seconds at 44100 frames a second. Only the length field
  // changes, which is enough to trip the limit.
  shown->length = 1323001;
  seams.ui.ExpectBox("Cannot create loop file.  Current audio length is greater than the 30 second loop limit.");
  EXPECT_EQ(app->CreateLoopFromEditor(), status::kNothingDone);
  app->ClearEditor();
  // With the editor cleared there is nothing to copy, and no box is expected.
  EXPECT_EQ(app->CreateLoopFromEditor(), status::kNothingDone);
  EXPECT_EQ(app->loopBank.GetCount(), 1);
}

TEST_F(ImportTest, CreateTrackSnippetPlacesACopyWhereTheDialogSaysTimedForTheProject) {
  const std::vector<int16_t> samples = Staircase(88200, 1);
  std::shared_ptr<CAudioSegment> shown = MakeSegment(samples, 1);
  shown->tempo = 60.0f;  // half the project tempo: the snippet plays in half the time
  app->SetEditorIndependentAudio(shown);
  seams.ui.ExpectRequest<CreateTrackSnippetRequest>([](const CreateTrackSnippetRequest& request) {
    EXPECT_FLOAT_EQ(request.projectTempo, 120.0f);
    // The answer places the snippet on track 4 at frame 5000.
    return CreateTrackSnippetRequest::Result{4, 5000};
  });
  ASSERT_EQ(app->CreateSnippetFromEditor(), status::kDone);
  CAudioTrack* track = nullptr;
  ASSERT_EQ(app->project.FindTrack(4, &track), 1);
  ASSERT_EQ(track->Snippets().GetCount(), 1u);
  const std::shared_ptr<CAudioSnippet> snippet = track->Snippets().Snippets().front();
  std::shared_ptr<CAudioSegment> copy;
  snippet->GetSegment(&copy);
  ASSERT_NE(copy, shown);
  EXPECT_EQ(ReadSamples(*copy), samples);
  EXPECT_FLOAT_EQ(copy->tempo, 60.0f);
  EXPECT_EQ(snippet->start, 5000u);
  // 88200 frames recorded at tempo 60 play at the project's 120 in half the frames, 44100, and the
  // project end moves to the snippet's end.
  EXPECT_EQ(snippet->end, 5000u + 44100u);
  EXPECT_EQ(app->undoList.GetCurrent()->type, OperationInsertSnippets);
  EXPECT_EQ(app->project.projectEnd, 5000u + 44100u);
}

TEST_F(ImportTest, ACancelledCopyFromTheEditorLeavesNoFile) {
  app->SetEditorIndependentAudio(MakeSegment(Staircase(600000, 2), 2));
  const std::vector<std::string> before = TempAudio();
  // The progress seam cancels at the second pump of the progress window, once for the loop and
  // again for the snippet.
  seams.progress.CancelAtPump(2, &app->progressWindow);
  EXPECT_EQ(app->CreateLoopFromEditor(), status::kCancelled);
  // The dialog answers track 0 at frame 0, so the snippet copy starts before it is cancelled.
  seams.ui.ExpectRequest<CreateTrackSnippetRequest>(CreateTrackSnippetRequest::Result{0, 0});
  seams.progress.CancelAtPump(2, &app->progressWindow);
  EXPECT_EQ(app->CreateSnippetFromEditor(), status::kCancelled);
  EXPECT_EQ(TempAudio(), before);
  EXPECT_EQ(app->loopBank.GetCount(), 0);
  EXPECT_EQ(app->project.projectEnd, 0u);
  EXPECT_EQ(app->undoList.GetCount(), 0u);
}

}  // namespace
}  // namespace tessiro::test
