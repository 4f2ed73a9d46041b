// The Audio Editor's Edit menu: copy, cut, the pastes and delete by highlight
// or by markers, mono/stereo conversion, Clear Current Audio, and the paste
// that fills an empty editor.
#include <algorithm>
#include <cstring>

#include "edit/EditRunning.h"
#include "Generic.h"
#include "edit/EditWorkers.h"
#include "editor/EditorCommon.h"

using namespace editor;

namespace {

constexpr uint32_t kOneSecond = 44100;
constexpr int kLinePadRead = __LINE__;
constexpr int kLinePadWrite = __LINE__;

bool HasClipboard(const CProApp& app) { return app.audioClipboard && app.audioClipboard->length > 0; }

// The copy rewritten as exactly one second: its audio, then silence.
bool PadToOneSecond(CAudioSegment& segment, int16_t* work) {
  // Frames are 16-bit samples, so a frame is 2 bytes per channel. PadToOneSecond needs work to
  // hold kOneSecond frames of them, and it is only called for a segment shorter than that.
  const uint32_t frameBytes = segment.GetChannels() * 2u;
  // The buffer is zeroed first, so whatever the read does not fill stays silence. For a mono copy
  // of 30000 frames, frames 30000 to 44099 stay zero.
  std::memset(work, 0, static_cast<size_t>(kOneSecond) * frameBytes);
  uint32_t got = 0;
  // Only a read that returns every frame of the segment counts. A short read is reported like a
  // failed one.
  if (segment.Open(0) != 1 || segment.Read(work, segment.length, &got) != 1 || got != segment.length) {
    segment.Close();
    ReportError(kSource, kLinePadRead, "");
    return false;
  }
  segment.Close();
  uint32_t written = 0;
  // Success here is 1 from Open but 0 from Write, and every frame must be written. Close is still
  // called when this fails, and its own result is checked.
  const bool wrote = segment.Open(1) == 1 && segment.Write(work, kOneSecond, &written) == 0 && written == kOneSecond;
  if (segment.Close() != 1 || !wrote) {
    ReportError(kSource, kLinePadWrite, "");
    return false;
  }
  // The length grows only once the file is written and closed, so a failure leaves the segment's
  // length as it was.
  segment.length = kOneSecond;
  return true;
}

// Removes the files of a copy that never reached the editor.
void Discard(const std::shared_ptr<CAudioSegment>& segment) {
  if (segment) segment->DeleteFiles();
}

}  // namespace

bool CProApp::EditorCommandsBlocked() const {
  // Any running operation, playback or recording blocks every Edit menu command.
  return IsOperationRunning() || playing.load() != 0 || recording.load() != 0;
}

// Sends an edit to the handler for the kind of audio the editor shows. An unknown kind does
// nothing.
int CProApp::RunOnEditor(int32_t operation, int32_t range) {
  switch (editorSource) {
    case EditorSourceIndependent:
      return ToStatus(ApplyIndependentEdit(operation, range));
    case EditorSourceSnippet:
      return ToStatus(ApplySnippetEdit(operation, range));
    case EditorSourceLoop:
      return ToStatus(ApplyLoopEdit(operation, range));
    default:
      return status::kNothingDone;
  }
}

int CProApp::OnCopyHighlighted() {
  if (EditorCommandsBlocked()) return status::kNothingDone;
  std::shared_ptr<CAudioSegment> segment = GetEditorSegment();
  if (!segment) {
    services.ui.Inform(kNoAudioToCopyText);
    return status::kNothingDone;
  }
  // The missing-audio check must come before CheckHighlighted, which needs audio to look at.
  if (!CheckHighlighted()) return status::kNothingDone;
  return CopyToAudioClipboard(segment.get(), EditRangeHighlighted);
}

int CProApp::OnCopyBetweenMarkers() {
  if (EditorCommandsBlocked()) return status::kNothingDone;
  std::shared_ptr<CAudioSegment> segment = GetEditorSegment();
  if (!segment || !CheckMarkersSet()) return status::kNothingDone;
  // Markers can pass CheckMarkersSet and still enclose no frames; that case gets its own message.
  if (segment->markerSize == 0) {
    services.ui.Inform(kMarkersNotSetText);
    return status::kNothingDone;
  }
  return CopyToAudioClipboard(segment.get(), EditRangeMarkers);
}

int CProApp::OnCutHighlighted() {
  if (EditorCommandsBlocked()) return status::kNothingDone;
  std::shared_ptr<CAudioSegment> segment = GetEditorSegment();
  if (!segment) {
    services.ui.Inform(kNoAudioToCutText);
    return status::kNothingDone;
  }
  if (!CheckHighlighted()) return status::kNothingDone;
  // A highlight of zero frames selects nothing to cut.
  if (segment->trackerSize == 0) {
    services.ui.Inform(kNoAudioSelectedText);
    return status::kNothingDone;
  }
  // Refuses a cut that would leave the segment shorter than one second.
  if (!CheckRangeLeavesOneSecond(EditRangeHighlighted)) return status::kNothingDone;
  return RunOnEditor(EditOpCut, EditRangeHighlighted);
}

// Shared by cut and delete between markers. The one-second check runs before the empty-range check
// here, unlike in the highlighted commands.
int CProApp::RemoveBetweenMarkers(int32_t operation) {
  if (EditorCommandsBlocked()) return status::kNothingDone;
  std::shared_ptr<CAudioSegment> segment = GetEditorSegment();
  if (!segment || !CheckMarkersSet() || !CheckRangeLeavesOneSecond(EditRangeMarkers)) return status::kNothingDone;
  if (segment->markerSize == 0) {
    services.ui.Inform(kMarkersNotSetText);
    return status::kNothingDone;
  }
  return RunOnEditor(operation, EditRangeMarkers);
}

int CProApp::OnCutBetweenMarkers() { return RemoveBetweenMarkers(EditOpCut); }

int CProApp::OnPasteInsert() {
  if (EditorCommandsBlocked()) return status::kNothingDone;
  if (!HasClipboard(*this)) {
    services.ui.Inform(kClipboardEmptyText);
    return status::kNothingDone;
  }
  // An editor that shows nothing is an empty editor, whatever it was told to hold.
  if (!GetEditorSegment()) return PasteIntoEmptyEditor();
  // A paste insert into shown audio goes in at the highlight.
  return RunOnEditor(EditOpPasteInsert, EditRangeHighlighted);
}

int CProApp::PasteByHighlight(int32_t operation) {
  if (EditorCommandsBlocked()) return status::kNothingDone;
  if (!HasClipboard(*this)) {
    services.ui.Inform(kClipboardEmptyText);
    return status::kNothingDone;
  }
  // Paste over and paste mix need audio to lay the clipboard on, so an empty editor returns
  // without a message.
  if (!GetEditorSegment()) return status::kNothingDone;
  return RunOnEditor(operation, EditRangeHighlighted);
}

int CProApp::OnPasteOver() { return PasteByHighlight(EditOpPasteOver); }

int CProApp::OnPasteMix() { return PasteByHighlight(EditOpPasteMix); }

int CProApp::PasteAtBeginMarker(int32_t operation) {
  if (EditorCommandsBlocked()) return status::kNothingDone;
  std::shared_ptr<CAudioSegment> segment = GetEditorSegment();
  if (!segment) return status::kNothingDone;
  // The begin marker is checked before the clipboard, so a missing marker is the first thing
  // reported.
  if (segment->markerStart == CAudioSegment::kMarkerUnset) {
    services.ui.Inform(kBeginMarkerNotSetText);
    return status::kNothingDone;
  }
  if (!HasClipboard(*this)) {
    services.ui.Inform(kClipboardEmptyText);
    return status::kNothingDone;
  }
  return RunOnEditor(operation, EditRangeMarkers);
}

int CProApp::OnPasteInsertAtMarker() { return PasteAtBeginMarker(EditOpPasteInsert); }

int CProApp::OnPasteOverAtMarker() { return PasteAtBeginMarker(EditOpPasteOver); }

int CProApp::OnPasteMixAtMarker() { return PasteAtBeginMarker(EditOpPasteMix); }

int CProApp::OnDeleteHighlighted() {
  if (EditorCommandsBlocked()) return status::kNothingDone;
  std::shared_ptr<CAudioSegment> segment = GetEditorSegment();
  // Nothing to delete comes first: the highlight check needs audio to look at.
  if (!segment) {
    services.ui.Inform(kNoAudioToDeleteText);
    return status::kNothingDone;
  }
  if (!CheckHighlighted() || !CheckRangeLeavesOneSecond(EditRangeHighlighted)) return status::kNothingDone;
  if (segment->trackerSize == 0) {
    services.ui.Inform(kNoAudioSelectedText);
    return status::kNothingDone;
  }
  return RunOnEditor(EditOpDelete, EditRangeHighlighted);
}

int CProApp::OnDeleteBetweenMarkers() { return RemoveBetweenMarkers(EditOpDelete); }

int CProApp::OnConvertChannels() {
  if (EditorCommandsBlocked() || !GetEditorSegment()) return status::kNothingDone;
  return RunOnEditor(EditOpConvertChannels, EditRangeWhole);
}

int CProApp::OnClearCurrentAudio() {
  if (EditorCommandsBlocked() || !GetEditorSegment()) return status::kNothingDone;
  auto record = std::make_unique<COperation>(OperationEditorContent);
  // The undo record keeps what was shown before the clear, so undo can bring it back.
  record->editorBefore = track::ShownContent(*this);
  undoList.Add(std::move(record));
  modified = 1;
  ClearEditor();
  services.view.RefreshCurrentView();
  return status::kDone;
}

int CProApp::PasteIntoEmptyEditor() {
  if (EditorCommandsBlocked()) return status::kNothingDone;
  if (!HasClipboard(*this)) {
    services.ui.Inform(kClipboardEmptyText);
    return status::kNothingDone;
  }
  std::shared_ptr<CAudioSegment> copy;
  {
    // While running is alive the operation counts as running, which blocks other commands. It is
    // released at the end of this block, before the view is set up.
    COperationRunning running(*this);
    OperationParameters params;
    FillOperationRecord(params, EditOpCopy, EditRangeWhole);
    params.undoKind = OperationEditIndependentAudio;
    params.sourceSegment = audioClipboard.get();
    progressWindow.Begin();
    progressWindow.SetMessage(kPastingCaption, 1);
    // Progress counts up to the clipboard's length in frames.
    progressWindow.SetTotal(audioClipboard->length);
    const OperationResult copied = EditCopyRange(audioClipboard.get(), &copy, &params);
    progressWindow.End();
    if (copied == OperationResultCancelled) return status::kCancelled;
    // Any result other than done or cancelled, or a done with no copy, has already been reported.
    if (copied != OperationResultDone || !copy) return status::kFaultReported;
    // A clipboard shorter than one second is padded with silence, keeping the one-second minimum
    // that cuts and deletes also enforce. If padding fails, the copy's files are deleted.
    if (copy->length < kOneSecond && !PadToOneSecond(*copy, params.workBuffer)) {
      Discard(copy);
      return status::kFaultReported;
    }
  }
  // The peak file is opened only for a copy long enough to have at least one peak.
  if (copy->length >= kFramesPerPeak) copy->GetPeakFile().Open(0);
  copy->viewStart = 0;
  // The view starts out showing the whole copy.
  copy->viewEnd = copy->viewWidth = copy->length;
  copy->tempo = project.tempo;

  auto record = std::make_unique<COperation>(OperationEditorContent);
  record->editorBefore = track::ShownContent(*this);
  // The record holds the editor's content both before and after the paste, so undo and redo can
  // swap between them.
  record->editorAfter.segment = copy;
  modified = 1;
  undoList.Add(std::move(record));
  SetEditorIndependentAudio(copy);
  ApplyEditorColorSet();
  services.view.RefreshAllViews();
  return status::kDone;
}
