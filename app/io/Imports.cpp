// The imports: a WAV or MP3 file onto the selected track, into the Audio
// Editor or into the Loop Bank; and the Audio Editor's audio copied into a new
// loop or a new snippet on a track. Each is one undo step.
#include <algorithm>
#include <optional>
#include <vector>

#include "AudioDecode.h"
#include "AudioSnippetExtended.h"
#include "Generic.h"
#include "IoCommon.h"
#include "Ombrel.h"
#include "SegmentWriter.h"
#include "TrackInsert.h"
#include "pro.h"
#include "requests/ImportExportRequests.h"

using namespace io;

namespace {

// Both a dismissed dialog and an empty path give nullopt, so callers treat either as nothing
// chosen.
std::optional<std::string> ChooseAudioFile(CProApp& app) {
  ui::FileChooser chooser;
  chooser.caption = "Open";
  chooser.filter = kAudioFileFilters;
  chooser.initialPath = app.audioFolder;
  std::optional<std::string> path = app.services.ui.ChooseFile(chooser);
  if (!path || path->empty()) return std::nullopt;
  return path;
}

// Returns kNothingDone when no file is chosen; otherwise it returns DecodeAudioFile's status, and
// segment is only filled when that status is kDone.
int ChooseAndDecode(CProApp& app, std::shared_ptr<CAudioSegment>* segment) {
  const std::optional<std::string> path = ChooseAudioFile(app);
  if (!path) return status::kNothingDone;
  return app.DecodeAudioFile(*path, segment);
}

// Builds a loop around a decoded or copied segment and adds it to the Loop Bank as one undo step.
// A refused tempo deletes the segment's files, so a loop that is never made leaves no files
// behind.
int AddLoopOf(CProApp& app, const std::shared_ptr<CAudioSegment>& segment, const std::string& title) {
  auto loop = std::make_shared<CAudioLoop>();
  loop->SetTitle(title);
  loop->SetSegment(segment);
  loop->ComputeMeasuresAndTempo(app.project.beatsPerBarChoice);
  // Audio shorter than one measure at the fastest tempo (a short take) makes no loop.
  if (const char* tooFast = RefuseLoopTempo(segment->tempo)) {
    app.services.ui.Inform(tooFast);
    DeleteSegmentFiles(*segment);
    return status::kNothingDone;
  }
  app.loopBank.AddLoop(loop);
  // The colour set follows the loop's number as it stands after AddLoop; a number whose set would
  // lie at or past kColorSets leaves the loop's colours as they were.
  const int colorSet = ProConfig::kIndependentColorSet + 1 + loop->loopNumber;
  if (colorSet < ProConfig::kColorSets) loop->SetColors(app.config.colorSets[colorSet]);
  // The record holds the new loop, which makes the addition one undo step.
  auto record = std::make_unique<COperation>(OperationAddLoop);
  record->newLoop = loop;
  app.undoList.Add(std::move(record));
  app.modified = 1;
  app.services.view.RefreshAllViews();
  // The Loop Bank's rows and the Insert Loop menu list the new loop.
  app.services.view.RefreshLoopBank();
  return status::kDone;
}

// Snapshot of what the editor shows, taken from its source: a snippet with its track, a loop, or
// independent audio; any other source gives empty content. It serves as the undo record's before
// state.
EditorContent ContentShown(const CProApp& app) {
  EditorContent content;
  if (app.editorSource == EditorSourceSnippet) {
    content.snippet = app.editorSnippet;
    content.trackIndex = app.editorTrackIndex;
  } else if (app.editorSource == EditorSourceLoop) {
    content.loop = app.editorLoop;
  } else if (app.editorSource == EditorSourceIndependent) {
    content.segment = app.editorSegment;
  }
  return content;
}

}  // namespace

// Returns kNothingDone for a name of no known type, while a decode is running, for a damaged or
// empty WAV and for a refusal; kCancelled when the user cancels; and kFaultReported on a failure.
int CProApp::DecodeAudioFile(const std::string& path, std::shared_ptr<CAudioSegment>* segment) {
  // A second import started from an event the first one pumped would write into the first one's segment.
  if (AudioFileTypeOf(path) == AudioFileType::None || CAudioDecode::Running()) return status::kNothingDone;
  // The name chose the file; what it holds says how it is read (a WAV named ".mp3" is a WAV).
  const AudioFileContent content = ContentOf(path);
  // The decoder of an MP3 named so finds its first frame past whatever comes before.
  const bool mp3ByName = content.unknown && AudioFileTypeOf(path) == AudioFileType::Mp3;
  // Content of no known type is refused with the reason ContentOf gave, unless the name says MP3.
  if (content.type == AudioFileType::None && !mp3ByName) {
    services.ui.Inform(CannotImportText(path, content.what));
    return status::kNothingDone;
  }
  const AudioFileType type = mp3ByName ? AudioFileType::Mp3 : content.type;
  if (type == AudioFileType::Wave) {
    OmbrelWaveHeaderInfo header{};
    // WAV headers are checked before decoding, so a damaged header or an empty data chunk gets its
    // own notice and no progress window.
    if (COmbrel().GetHeaderParameters(path.c_str(), &header) != 0) {
      services.ui.Inform(CannotImportText(path, "it is a WAV file whose header is damaged"));
      return status::kNothingDone;
    }
    if (header.dataSize == 0) {
      services.ui.Inform(path + " holds no audio: its data chunk is empty. Nothing was imported.");
      return status::kNothingDone;
    }
  }
  // This is checked before the decode, but the notice is only given after a decode that succeeds;
  // the audio the file holds is still imported.
  const bool cutShort = type == AudioFileType::Wave && IsWaveCutShort(path);
  CAudioDecode decode(*this);
  switch (decode.Run(path, type)) {
    case CAudioDecode::Outcome::Done:
      *segment = decode.TakeSegment();
      if (cutShort) services.ui.Inform(kCutShortText);
      return status::kDone;
    case CAudioDecode::Outcome::Cancelled:
      return status::kCancelled;
    case CAudioDecode::Outcome::Refused:
      services.ui.Inform(decode.Refusal());
      return status::kNothingDone;
    case CAudioDecode::Outcome::Failed:
      // Failed breaks out to the final return and gives kFaultReported, with no notice from this
      // method.
      break;
  }
  return status::kFaultReported;
}

int CProApp::ImportAudioToTrack() {
  const CIoCommand command(*this);
  if (!command.MayRun()) return status::kNothingDone;
  const int index = project.GetSelectedTrackIndex();
  // The track is checked before the file dialog, so the user is not asked for a file that the
  // track would refuse.
  if (!AcceptsExtendedAudio(*this, index)) return status::kNothingDone;
  std::shared_ptr<CAudioSegment> segment;
  const int result = ChooseAndDecode(*this, &segment);
  if (result != status::kDone) return result;
  // The snippet goes in at the play cursor.
  return InsertExtendedSnippet(*this, segment, index, playCursor);
}

int CProApp::ImportAudioToEditor() {
  const CIoCommand command(*this);
  if (!command.MayRun()) return status::kNothingDone;
  std::shared_ptr<CAudioSegment> segment;
  const int result = ChooseAndDecode(*this, &segment);
  if (result != status::kDone) return result;
  auto record = std::make_unique<COperation>(OperationEditorContent);
  // The before state must be read here, before SetEditorIndependentAudio replaces what the editor
  // shows.
  record->editorBefore = ContentShown(*this);
  record->editorAfter.segment = segment;
  undoList.Add(std::move(record));
  modified = 1;
  SetEditorIndependentAudio(segment);
  // Independent audio shows in its own colours, whatever the editor held before.
  ApplyEditorColorSet();
  services.view.RefreshAllViews();
  return status::kDone;
}

int CProApp::ImportAudioToLoopBank() {
  const CIoCommand command(*this);
  if (!command.MayRun()) return status::kNothingDone;
  // A full bank is refused before the file dialog opens.
  if (const char* full = loopBank.RefuseNewLoop()) {
    services.ui.Inform(full);
    return status::kNothingDone;
  }
  std::shared_ptr<CAudioSegment> segment;
  const int result = ChooseAndDecode(*this, &segment);
  if (result != status::kDone) return result;
  // The length is only known after decoding, so an over-long segment is refused here and its files
  // are deleted.
  if (const char* tooLong = RefuseLoopImportLength(segment->length)) {
    services.ui.Inform(tooLong);
    DeleteSegmentFiles(*segment);
    return status::kNothingDone;
  }
  // The loop is titled after the imported file's name, without its folder or extension.
  return AddLoopOf(*this, segment, FileTitleOf(segment->sourceName));
}

int CProApp::CreateLoopFromEditor() {
  const CIoCommand command(*this);
  if (!command.MayRun()) return status::kNothingDone;
  const std::shared_ptr<CAudioSegment> source = GetEditorSegment();
  // An editor holding no segment, or an empty one, does nothing and gives no notice.
  if (!source || source->length == 0) return status::kNothingDone;
  if (const char* full = loopBank.RefuseNewLoop()) {
    services.ui.Inform(full);
    return status::kNothingDone;
  }
  // Both refusals come before the copy, so unlike an import there are no files to delete.
  if (const char* tooLong = RefuseLoopCreateLength(source->length)) {
    services.ui.Inform(tooLong);
    return status::kNothingDone;
  }
  std::shared_ptr<CAudioSegment> copy;
  const int result = CopySegment(*this, *source, kCreatingLoopCaption, &copy);
  if (result != status::kDone) return result;
  return AddLoopOf(*this, copy, kLoopFromEditorTitle);
}

int CProApp::CreateSnippetFromEditor() {
  const CIoCommand command(*this);
  if (!command.MayRun()) return status::kNothingDone;
  const std::shared_ptr<CAudioSegment> source = GetEditorSegment();
  if (!source || source->length == 0) return status::kNothingDone;
  CreateTrackSnippetRequest request;
  request.projectTempo = project.tempo;
  request.beatsPerBarChoice = project.beatsPerBarChoice;
  // The request gives the target track and start frame; a dismissed request does nothing.
  const std::optional<CreateTrackSnippetRequest::Result> answer = services.ui.Request(request);
  if (!answer) return status::kNothingDone;
  // A track outside 0 to kProjectTracks-1 is reported as a fault rather than used.
  if (answer->targetTrack < 0 || answer->targetTrack >= CAudioTrackList::kProjectTracks) {
    ReportError(kSource, __LINE__, "");
    return status::kFaultReported;
  }
  if (!AcceptsExtendedAudio(*this, answer->targetTrack)) return status::kNothingDone;
  std::shared_ptr<CAudioSegment> copy;
  const int result = CopySegment(*this, *source, kCreatingSnippetCaption, &copy);
  if (result != status::kDone) return result;
  // The snippet keeps the tempo of the editor's audio.
  copy->tempo = source->tempo;
  return InsertExtendedSnippet(*this, copy, answer->targetTrack, answer->startFrame);
}
