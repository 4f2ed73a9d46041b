// The snippet clipboard: Copy, Cut, Delete and Paste of the selected track's
// selected snippets, and the paste worker.
#include <algorithm>
#include <new>

#include "AudioSnippetExtended.h"
#include "AudioSnippetLoop.h"
#include "edit/EditRunning.h"
#include "Generic.h"
#include "edit/EditWorkers.h"
#include "pro.h"
#include "track/TrackCommands.h"
#include "track/TrackWorkers.h"

namespace {

// Copy, Cut, Delete and Paste move the selected snippets between the project and a snapshot track
// list held in snippetClipboard. Copy fills that list and remembers which track was selected. Cut
// is a Copy followed by a Delete. Delete takes the selected snippets out of the project and keeps
// them in an undo record. Paste first checks track types and project length, then
// PasteSnippetsWorker builds new snapshot tracks, one per clipboard track, shifted by the distance
// between the two selected tracks. PasteOne copies an extended snippet's audio, while a loop
// snippet reuses its loop; a failed paste has its copied audio deleted by DiscardPasted, and a
// finished one is moved to the play cursor, merged and recorded.
constexpr int kLineNoRecord = __LINE__;
constexpr int kLineNoMemory = __LINE__;
constexpr int kLineNoSegment = __LINE__;
constexpr int kLineBadTrack = __LINE__;

// Every segment B's extended snippets hold: the copies a failed paste leaves.
void DiscardPasted(CAudioTrackList& pasted) {
  CAudioTrack* t = nullptr;
  pasted.ResetIterator();
  // GetNextTrack returns 1 while tracks remain; ResetIterator starts the walk at the first track.
  while (pasted.GetNextTrack(&t) == 1 && t) {
    for (const auto& s : t->Snippets().Snippets()) {
      std::shared_ptr<CAudioSegment> segment;
      // Loop snippets are skipped because PasteOne gives them the source's own loop, not a copy of
      // any audio.
      if (s->kind == CAudioSnippet::kKindExtended && s->GetSegment(&segment) == 1) track::DiscardAudio(segment);
    }
  }
}

// A new snippet carrying source's place and timing, on a copy of its audio
// (extended) or on the same loop.
OperationResult PasteOne(const CAudioSnippet& source, OperationParameters* p, std::shared_ptr<CAudioSnippet>* out) {
  if (source.kind == CAudioSnippet::kKindLoop) {
    // The new loop snippet is built on the same loop pointer, so no audio is copied and progress
    // moves by the snippet's whole length in one step.
    const auto& loop = static_cast<const CAudioSnippetLoop&>(source).GetLoopPtr();
    std::shared_ptr<CAudioSnippetLoop> made(new (std::nothrow) CAudioSnippetLoop(loop));
    if (!made) return ReportedFault(kLineNoMemory);
    source.CopyAttributesTo(made.get());
    *out = std::move(made);
    // A progress return of 0 means the user cancelled.
    return p->progress(static_cast<int>(source.length)) == 0 ? OperationResultCancelled : OperationResultDone;
  }
  std::shared_ptr<CAudioSegment> original;
  source.GetSegment(&original);
  // An extended snippet with no segment has no audio to copy, so it is reported as a fault.
  if (!original) return ReportedFault(kLineNoSegment);
  std::shared_ptr<CAudioSnippetExtended> made(new (std::nothrow) CAudioSnippetExtended());
  if (!made) return ReportedFault(kLineNoMemory);
  std::shared_ptr<CAudioSegment> copy;
  // The whole segment is copied into copy, with progress reported through p. A cancel or fault is
  // returned unchanged and made is dropped.
  const OperationResult copied = RunEditOperation(original.get(), &copy, p);
  if (copied != OperationResultDone) return copied;
  // FinishSegment resets the view to the whole length, so the view fields and tempo must be copied
  // from the original after it.
  track::FinishSegment(*copy);
  copy->SetFormat(original->GetFormat());
  copy->viewStart = original->viewStart;
  copy->viewEnd = original->viewEnd;
  copy->viewWidth = original->viewWidth;
  copy->tempo = original->tempo;
  source.CopyAttributesTo(made.get());
  // The attributes are copied first and the new audio attached last.
  made->SetSegment(std::move(copy));
  *out = std::move(made);
  return OperationResultDone;
}

}  // namespace

// Collects the snippets that show anywhere on the track by walking its visible pieces over the
// full window, 0 to UINT32_MAX. A snippet that is hidden everywhere yields no piece and is left
// out. Example: A (layer 5) split by B (layer 9) yields the pieces A, B, A. The second A is
// dropped, leaving [A, B], which the layer sort keeps in that order.
std::vector<std::shared_ptr<CAudioSnippet>> SnippetsToPaste(CAudioTrack& track) {
  std::vector<std::shared_ptr<CAudioSnippet>> heard;
  CAudioSnippetList& list = track.Snippets();
  list.ResetIterator();
  list.SetWindow(0, UINT32_MAX);
  CAudioSnippet* piece = nullptr;
  uint32_t from = 0, to = 0;
  while (list.GetNextVisiblePiece(&piece, &from, &to) == 1) {
    // Zero-length pieces are skipped.
    if (!piece || from >= to) continue;
    const bool seen = std::any_of(heard.begin(), heard.end(), [piece](const auto& s) { return s.get() == piece; });
    if (seen) continue;
    // Maps the raw piece back to the list's shared_ptr, so the result shares ownership of the
    // snippet.
    for (const auto& s : list.Snippets()) {
      if (s.get() == piece) heard.push_back(s);
    }
  }
  // A snippet split by another is pasted once, and what lay on top stays on top.
  std::stable_sort(heard.begin(), heard.end(), [](const auto& a, const auto& b) { return a->layer < b->layer; });
  return heard;
}

// Sums the lengths of the snippets that will be pasted, to give the progress total. The sum is
// kept in 64 bits and then clamped. Example: two snippets of 3,000,000,000 frames add up to
// 6,000,000,000, which is reported as UINT32_MAX. A null argument is a fault.
int SumSnippetLengths(CAudioTrackList* list, uint32_t* total) {
  if (!list || !total) return ReportedFault(kLineNoRecord);
  uint64_t sum = 0;
  CAudioTrack* t = nullptr;
  list->ResetIterator();
  while (list->GetNextTrack(&t) == 1 && t) {
    // Uses the same snippet set that PasteSnippetsWorker pastes.
    for (const auto& s : SnippetsToPaste(*t)) sum += s->length;
  }
  *total = static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
  return OperationResultDone;
}

// Needs listA (the clipboard), listB (where the result goes) and a progress callback. Each
// clipboard track that has snippets becomes a new snapshot track in listB, at its own index plus
// trackIndex.
OperationResult PasteSnippetsWorker(OperationParameters* p) {
  if (!p || !p->listA || !p->listB || !p->progress) return ReportedFault(kLineNoRecord);
  // The clipboard's cursor is walked below, so the tracks are taken first.
  std::vector<CAudioTrack*> sources;
  CAudioTrack* t = nullptr;
  p->listA->ResetIterator();
  while (p->listA->GetNextTrack(&t) == 1 && t) {
    if (t->Snippets().GetCount() != 0) sources.push_back(t);
  }
  for (CAudioTrack* source : sources) {
    // Example: copied from track 2 and pasted on track 5, so trackIndex is 3 and clipboard track 4
    // lands on track 7. An index outside [0, kProjectTracks) is a fault, and tracks already added
    // to listB stay there.
    const int index = source->index + p->trackIndex;
    if (index < 0 || index >= CAudioTrackList::kProjectTracks) return ReportedFault(kLineBadTrack);
    std::unique_ptr<CAudioTrack> made(new (std::nothrow) CAudioTrack(CAudioSnippetList::kModeSnapshot));
    if (!made) return ReportedFault(kLineNoMemory);
    made->index = static_cast<int16_t>(index);
    made->SetType(source->GetType());
    for (const auto& original : SnippetsToPaste(*source)) {
      std::shared_ptr<CAudioSnippet> pasted;
      const OperationResult one = PasteOne(*original, p, &pasted);
      if (one != OperationResultDone) {
        // The partly filled track still goes into listB, so the caller's cleanup finds the audio
        // already copied into it.
        p->listB->AddTrack(std::move(made));
        return one;
      }
      // Unique tick counts rise, so the layers keep the originals' order.
      pasted->layer = GetUniqueTickCount();
      made->AddSnippet(std::move(pasted));
    }
    p->listB->AddTrack(std::move(made));
  }
  return OperationResultDone;
}

// ---- The commands -------------------------------------------------------------

int CProApp::CopySnippets() {
  if (track::Refused(*this)) return status::kNothingDone;
  if (project.CountSelectedSnippets() == 0) {
    services.ui.Inform(track::kNothingToCopyText);
    return status::kNothingDone;
  }
  if (!snippetClipboard) {
    snippetClipboard = track::NewSnapshot();
  } else {
    // An existing clipboard is emptied and reused rather than replaced.
    snippetClipboard->RemoveAllSnippetNodes();
  }
  // A nonzero return means failure.
  if (project.ShareSelectedInto(snippetClipboard.get()) != 0) return status::kFaultReported;
  // The source track is remembered so that Paste can compute the track offset.
  snippetClipboard->SelectTrack(project.GetSelectedTrackIndex());
  return status::kDone;
}

int CProApp::CutSnippets() {
  if (track::Refused(*this)) return status::kNothingDone;
  if (project.CountSelectedSnippets() == 0) {
    services.ui.Inform(track::kNothingToCutText);
    return status::kNothingDone;
  }
  const int copied = CopySnippets();
  // Deletes only after a successful copy; otherwise it passes on Copy's status.
  return copied == status::kDone ? DeleteSelectedSnippets() : copied;
}

int CProApp::DeleteSelectedSnippets() {
  if (track::Refused(*this)) return status::kNothingDone;
  if (project.CountSelectedSnippets() == 0) {
    services.ui.Inform(track::kNothingToDeleteText);
    return status::kNothingDone;
  }
  std::unique_ptr<CAudioTrackList> removed = track::NewSnapshot();
  if (project.ShareSelectedInto(removed.get()) != 0) return status::kFaultReported;
  auto record = std::make_unique<COperation>(OperationDeleteSnippets);
  // This runs before the removal, while the removed snippets can still be matched against the
  // editor's snippet.
  track::ClearEditorOfRemoved(*this, *removed, *record);
  project.RemoveSnippetsOf(removed.get());
  project.RecomputeProjectEnd();
  // The removed snippets stay in the record's listA for undo.
  record->listA = std::move(removed);
  track::Record(*this, std::move(record));
  UpdateLoopMemory(true);
  ShowLength(project.projectEnd);
  services.view.RefreshTrackView();
  return status::kDone;
}

int CProApp::PasteSnippets() {
  if (track::Refused(*this)) return status::kNothingDone;
  if (!snippetClipboard || track::CountSnippets(*snippetClipboard) == 0) {
    services.ui.Inform(track::kClipboardEmptyText);
    return status::kNothingDone;
  }
  const int from = snippetClipboard->GetSelectedTrackIndex();
  const int to = project.GetSelectedTrackIndex();
  const int32_t fromType = snippetClipboard->GetTrackType(from);
  const int32_t toType = project.GetTrackType(to);
  // A type mismatch is refused only when the target track already has snippets. An empty target
  // takes the clipboard's type at the SetTrackType call below.
  if (fromType != toType && track::HasSnippets(project, to)) {
    services.ui.Inform(fromType == CAudioTrack::kTypeLoopBased ? track::kLoopIntoExtendedText
                                                                 : track::kExtendedIntoLoopText);
    return status::kNothingDone;
  }
  // The first pasted snippet goes to the cursor, the others keep their distances.
  if (RefusePastProjectEnd(uint64_t{playCursor} + track::WidestTrackSpan(*snippetClipboard))) {
    return status::kNothingDone;
  }
  // Changed only after every refusal, so a refused paste leaves the track type as it was.
  if (fromType != toType) project.SetTrackType(to, fromType);

  COperationRunning running(*this);
  progressWindow.Begin();
  progressWindow.SetMessage(track::kPastingCaption, 1);
  std::unique_ptr<CAudioTrackList> pasted = track::NewSnapshot();
  OperationParameters params;
  FillOperationRecord(params, EditOpCopyWhole, EditRangeWhole);
  params.undoKind = OperationInsertSnippets;
  params.listA = snippetClipboard.get();
  params.listB = pasted.get();
  params.trackIndex = static_cast<int16_t>(to - from);
  // Asks for two channels when any clipboard snippet is stereo.
  GetOperationParameters(params.request, params, snippetClipboard->HasStereoSnippet() ? 2 : 1);
  uint32_t total = 0;
  SumSnippetLengths(snippetClipboard.get(), &total);
  progressWindow.SetTotal(total);
  const OperationResult worked = PasteSnippetsWorker(&params);
  progressWindow.End();
  if (worked != OperationResultDone) {
    // A failed or cancelled paste deletes its copied audio files and drops the snapshot.
    DiscardPasted(*pasted);
    services.view.RefreshTrackView();
    return worked == OperationResultCancelled ? status::kCancelled : status::kFaultReported;
  }

  // The moved snapshot is merged into the project, and the record's listB keeps it for undo.
  pasted->MoveAllTo(playCursor);
  project.MergeFrom(pasted.get());
  auto record = std::make_unique<COperation>(OperationInsertSnippets);
  record->listB = std::move(pasted);
  UpdateLoopMemory(true);
  track::Record(*this, std::move(record));
  ShowLength(project.projectEnd);
  services.view.ClearCurrentSnippet();
  services.view.RefreshTrackView();
  return status::kDone;
}
