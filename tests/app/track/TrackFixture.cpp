/*
 * Builds test arrangements on a CProApp and checks them. Place and BankLoop create segments at the
 * project tempo and add them as extended snippets or Loop Bank loops. Arrangement flattens the
 * tracks, the bank, the clipboard and the project end into lines, so whole states compare as
 * vectors. RenderTrack plays one track in blocks. ExpectRefusals resets the app before each case.
 * Undo and Redo step the history, then recompute the project end and the loops' memory, so a
 * snapshot taken afterwards matches.
 */
#include "track/TrackFixture.h"

#include <algorithm>

#include "AudioSnippetExtended.h"
#include "AudioTrack.h"

namespace tessiro::test {

// Tempo is set on the segment and on the snippet, both before and after start is set.
// AddSnippetToTrack must report 1; if it does not, the test fails but the snippet is still
// returned.
std::shared_ptr<CAudioSnippet> TrackTest::Place(int track, uint32_t start, const std::vector<int16_t>& samples,
                                                uint16_t channels) {
  std::shared_ptr<CAudioSegment> segment = MakeSegment(samples, channels);
  segment->tempo = app->project.tempo;
  auto snippet = std::make_shared<CAudioSnippetExtended>(segment);
  snippet->tempo = app->project.tempo;
  snippet->start = start;
  snippet->SetTempo(app->project.tempo);
  EXPECT_EQ(app->project.AddSnippetToTrack(snippet, track), 1);
  return snippet;
}

// The loop's audio is stereo at one constant value, and AddLoop must report 1.
std::shared_ptr<CAudioLoop> TrackTest::BankLoop(uint32_t frames, int16_t value) {
  auto loop = std::make_shared<CAudioLoop>();
  std::shared_ptr<CAudioSegment> segment = MakeSegment(Constant(frames, 2, value, value), 2);
  segment->tempo = app->project.tempo;
  loop->SetSegment(segment);
  EXPECT_EQ(app->loopBank.AddLoop(loop), 1);
  return loop;
}

std::vector<std::shared_ptr<CAudioSnippet>> TrackTest::SnippetsOf(int track) {
  CAudioTrack* t = nullptr;
  // A track that FindTrack cannot give back yields an empty list instead of a failure.
  if (app->project.FindTrack(track, &t) != 1 || !t) return {};
  return t->Snippets().Snippets();
}

void TrackTest::SelectOnly(int track, const std::vector<std::shared_ptr<CAudioSnippet>>& snippets) {
  // Everything is deselected first, and the track also becomes the selected one, which the
  // commands under test act on.
  app->project.DeselectAllSnippets();
  app->project.SelectTrack(track);
  for (const auto& s : snippets) s->selected = 1;
}

std::vector<std::string> TrackTest::Arrangement() {
  std::vector<std::string> lines;
  // One line per project track. File names are included, so a snippet given new audio changes its
  // line even at the same place.
  for (int i = 0; i < CAudioTrackList::kProjectTracks; ++i) {
    std::string line = "track " + std::to_string(i) + " type " + std::to_string(app->project.GetTrackType(i));
    for (const auto& s : SnippetsOf(i)) {
      std::shared_ptr<CAudioSegment> segment;
      s->GetSegment(&segment);
      line += " | " + std::to_string(s->GetIdentifier()) + " " + std::to_string(s->start) + ".." +
              std::to_string(s->end) + " layer " + std::to_string(s->layer) + " " +
              (segment ? segment->GetPcmFileName() : "-");
    }
    lines.push_back(line);
  }
  std::shared_ptr<CAudioLoop> loop;
  // The bank's iterator is reset first, and the walk stops on a result other than 1 or on a null
  // loop.
  app->loopBank.ResetIterator();
  while (app->loopBank.GetNextLoop(&loop) == 1 && loop) {
    lines.push_back("loop " + std::to_string(loop->loopNumber) + " id " + std::to_string(loop->GetIdentifier()) +
                    " uses " + std::to_string(loop->useCount) + (loop->IsInMemory() ? " in memory" : ""));
  }
  std::string clipped = "clipboard";
  if (app->snippetClipboard) {
    CAudioTrack* t = nullptr;
    app->snippetClipboard->ResetIterator();
    while (app->snippetClipboard->GetNextTrack(&t) == 1 && t) {
      // The clipboard line lists only identifiers, in the order of the clipboard's tracks.
      for (const auto& s : t->Snippets().Snippets()) clipped.append(" ").append(std::to_string(s->GetIdentifier()));
    }
  }
  lines.push_back(clipped);
  lines.push_back("end " + std::to_string(app->project.projectEnd));
  return lines;
}

std::vector<int16_t> TrackTest::RenderTrack(int track, uint32_t first, uint32_t frames) {
  // Blocks are 8192 frames. For 132300 frames that is 16 full blocks (131072) and a last one of
  // 1228.
  constexpr uint32_t kBlock = 8192;
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  std::vector<int16_t> block(kBlock * 2);
  app->project.PreparePlayback();
  app->project.ResetPlayback();
  for (uint32_t at = 0; at < frames; at += kBlock) {
    const uint32_t n = std::min(kBlock, frames - at);
    // The block is zeroed before each call, and only n frames (2n samples) are copied out, so the
    // output is interleaved stereo.
    std::fill(block.begin(), block.end(), 0);
    EXPECT_EQ(app->project.RenderTrack(track, block.data(), first + at, n), 1);
    std::copy_n(block.begin(), n * 2, out.begin() + static_cast<ptrdiff_t>(at) * 2);
  }
  app->project.ResetPlayback();
  return out;
}

void TrackTest::ExpectRefusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The project, bank, history, clipboard, editor and modified flag are reset, so each case
    // starts alike whatever the previous one left.
    app->project.Reset();
    app->loopBank.RemoveAllNodes();
    app->undoList.Clear();
    app->snippetClipboard.reset();
    app->ClearEditor();
    app->modified = 0;
    if (c.setUp) c.setUp();
    // The snapshot is taken after setUp, so only the command's own effect is compared.
    const std::vector<std::string> before = Arrangement();
    const size_t records = app->undoList.GetCount();
    const int modified = app->modified;
    const int editor = app->editorSource;
    seams.ui.ExpectBox(c.text);
    EXPECT_EQ(c.command(*app), status::kNothingDone);
    seams.ui.CheckDone();
    EXPECT_EQ(Arrangement(), before);
    EXPECT_EQ(app->undoList.GetCount(), records);
    EXPECT_EQ(app->modified, modified);
    EXPECT_EQ(app->editorSource, editor);
    // One case sets playing; it is cleared here because the reset above does not touch it.
    app->playing = 0;
  }
}

void TrackTest::ExpectUndoAndRedo(const std::vector<std::string>& before) {
  // Taken before Undo, so Redo must reproduce the state the command itself left.
  const std::vector<std::string> after = Arrangement();
  Undo();
  EXPECT_EQ(Arrangement(), before);
  Redo();
  EXPECT_EQ(Arrangement(), after);
}

void TrackTest::Undo() {
  // Undo must return 1. The project end and loop memory are then updated so Arrangement reports
  // them current.
  ASSERT_EQ(app->undoList.Undo(&app->project, &app->loopBank), 1);
  app->project.RecomputeProjectEnd();
  app->UpdateLoopMemory(false);
}

void TrackTest::Redo() {
  // A redo answers with its last step's result, 0 for some: what counts is that one was there.
  ASSERT_NE(app->undoList.GetNextToRedo(), nullptr);
  EXPECT_NE(app->undoList.Redo(&app->project, &app->loopBank), 3);
  app->project.RecomputeProjectEnd();
  app->UpdateLoopMemory(false);
}

}  // namespace tessiro::test
