/*
 * Gives the imports, exports and mixdowns their shared pieces: the file type by a path's name,
 * user texts for files that could not be written, the guard each command starts with, small
 * segment helpers, codec progress callbacks, and a report sink that counts fault reports while
 * passing them on. CIoCommand holds a COperationRunning only when no operation runs and playback
 * does not refuse, so MayRun tells the command whether to go on. CReportWatch puts itself in as
 * the sink when made and puts the previous sink back when destroyed, so nested watches must end in
 * the reverse order of their start.
 */
#include "IoCommon.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "AudioSegment.h"
#include "edit/EditRunning.h"
#include "Generic.h"
#include "Lunder.h"
#include "ReportErrorDll.h"
#include "pro.h"

namespace io {

// GetAudioFileType writes a three-letter code and its terminator into type; any code other than
// WAV or MP3 counts as None.
AudioFileType AudioFileTypeOf(const std::string& path) {
  char type[4];
  GetAudioFileType(path.c_str(), type);
  if (std::strcmp(type, "WAV") == 0) return AudioFileType::Wave;
  if (std::strcmp(type, "MP3") == 0) return AudioFileType::Mp3;
  return AudioFileType::None;
}

std::string NotWrittenReason(int cause) {
  // ENOSPC or EDQUOT gives "the disk is full (" followed by strerror's text for the cause; any
  // other errno gives "it could not be written (".
  const bool full = cause == ENOSPC || cause == EDQUOT;
  return (full ? "the disk is full (" : "it could not be written (") + std::string(std::strerror(cause)) + ")";
}

std::string NotExportedText(const std::string& path, int cause, bool existed) {
  return "The audio was not exported to " + path + ": " + NotWrittenReason(cause) + ". " +
         (existed ? "The file there is as it was before." : "Nothing was left there.");
}

std::string FileTitleOf(const std::string& path) {
  // The buffer is one char longer than the path, room for the title and its terminator.
  std::vector<char> title(path.size() + 1);
  GetFileTitleFromPath(path.c_str(), title.data());
  return title.data();
}

CIoCommand::CIoCommand(CProApp& app) {
  // Either refusal returns before running_ is set, which leaves MayRun false; the
  // running-operation check comes first.
  if (app.IsOperationRunning()) return;
  if (app.RefuseDuringPlayback()) return;
  running_ = std::make_unique<COperationRunning>(app);
}

CIoCommand::~CIoCommand() = default;

void DeleteSegmentFiles(CAudioSegment& segment) { segment.DeleteFiles(); }

void MapPeaks(CAudioSegment& segment) {
  // An empty peak file is left unmapped; Open(0) happens only once KnownSize is above zero.
  if (segment.GetPeakFile().KnownSize() > 0) segment.GetPeakFile().Open(0);
}

void ViewWhole(CAudioSegment& segment) {
  segment.viewStart = 0;
  segment.viewEnd = segment.length;
  segment.viewWidth = segment.length;
}

// Events are pumped before the cancel check, so a Cancel press handled by this very pump stops the
// codec at once.
bool CancelAfterPump(COperationDialog& window, bool& cancelled, int* cancel) {
  window.PumpMessages();
  if (!window.IsCancelled()) return false;
  cancelled = true;
  *cancel = 1;
  return true;
}

void FollowCodecProgress(COperationDialog& window, short percent, bool& cancelled, int* cancel) {
  // A null cancel flag is reported as a fault, and nothing is pumped or shown.
  if (!cancel) {
    ReportError(kSource, __LINE__, "");
    return;
  }
  if (CancelAfterPump(window, cancelled, cancel)) return;
  // kLunderNoPercent leaves the bar as it was; *cancel is then set back to 0 on every call that is
  // not cancelled.
  if (percent != kLunderNoPercent) window.SetPercent(percent);
  *cancel = 0;
}

CReportWatch::CReportWatch() : previous_(SetReportSink(this)) {}

CReportWatch::~CReportWatch() { SetReportSink(previous_); }

int CReportWatch::Show(const ErrorReport& report, const char* caption, BoxIcon icon) {
  // The counter is atomic, so the count stays right whichever thread raises a report.
  ++count_;
  return previous_->Show(report, caption, icon);
}

void CReportWatch::Post(const ErrorReport& report) {
  ++count_;
  previous_->Post(report);
}

// Clipboard copies and notices are not fault reports, so they are passed on without being counted.
ClipboardStep CReportWatch::CopyToClipboard(const std::string& text) { return previous_->CopyToClipboard(text); }

void CReportWatch::Notice(const char* text, const char* caption) { previous_->Notice(text, caption); }

}  // namespace io
