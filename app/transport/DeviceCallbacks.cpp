/*
 * Fills the device's output buffers and stores its recorded input on the device threads, and turns
 * device events into messages for the user-interface thread. Every callback gets the application
 * through CProApp::Instance() and does nothing useful without one. An output callback clears the
 * buffer, reads or mixes from the shared mixPosition, advances it by the frames it used and sets
 * the end-of-audio flag. The end, dropout and device-lost callbacks only post a message tagged
 * with the current run. InputCallback appends each delivery to the record segment of its slot and
 * halts recording when a write fails.
 */
#include "transport/DeviceCallbacks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "Generic.h"
#include "Messages.h"
#include "pro.h"

namespace {
constexpr const char* kSource = "pro";
// Four bytes hold two 16-bit samples, so byte counts become frame counts by dividing by this, and
// back by multiplying.
constexpr uint32_t kFrameBytes = 4;  // a stereo frame of the device

// Each output callback has its own set of numbers, reported for a missing buffer, byte count or
// end flag.
struct OutputLines {
  int buffer, bytesFilled, endFlag;
};
constexpr OutputLines kProjectLines{1635, 1640, 1645};
constexpr OutputLines kEditorLines{465, 470, 475};
constexpr OutputLines kEditorProjectLines{257, 262, 267};
constexpr OutputLines kEditorLoopLines{580, 585, 590};
constexpr OutputLines kPreviewLines{717, 722, 727};
constexpr int kLineEditorNoSegment = 492;
constexpr int kLineEditorNoWork = 531;
constexpr int kLineEditorProjectNoSnippet = 284;
constexpr int kLineEditorProjectNoFormat = 291;
constexpr int kLineEditorProjectRatioZero = 301;
constexpr int kLineLoopNoSegment = 606;
constexpr int kLineLoopNoWork = 657;
constexpr int kLinePreviewNoLoop = 753;
constexpr int kLinePreviewNoSegment = 761;
constexpr int kLinePreviewNoWork = 784;
constexpr int kLineInputNoData = 1722;
constexpr int kLineInputNoOut = 1727;
constexpr int kLineInputNoLast = 1732;
constexpr int kLinesInputNoSegment[CProApp::kRecordSlots] = {1739, 1755, 1775, 1790};
constexpr int kLineInputChannels = 1800;
constexpr const char* kDivideByZero = "Divide By Zero Violation";

// Checks the three pointers in order and reports only the first missing one, so a callback that
// gets false returns without touching any output.
bool ArgumentsGiven(unsigned char* buffer, uint32_t* bytesFilled, int32_t* endOfAudio, const OutputLines& lines) {
  if (!buffer) {
    ReportError(kSource, lines.buffer, "");
    return false;
  }
  if (!bytesFilled) {
    ReportError(kSource, lines.bytesFilled, "");
    return false;
  }
  if (!endOfAudio) {
    ReportError(kSource, lines.endFlag, "");
    return false;
  }
  return true;
}

// The run number goes out as the message's first parameter; OnTransportMessage acts only when it
// still equals run_, so a post that arrives after StopDevice bumped the run is dropped.
void Post(uint32_t message) {
  if (CProApp* app = CProApp::Instance()) app->services.thread.Post(message, app->CurrentRun());
}

// Reads frames at frame of the segment as stereo frames into out. The read
// goes through the work buffer: a file read covers whole sectors and needs
// room beyond the frames asked for, which the device's buffer does not have.
// A mono segment is widened to both channels. Returns false without a work buffer.
bool ReadStereoFrames(CProApp& app, CAudioSegment& segment, uint32_t frame, uint32_t frames, unsigned char* out) {
  // Fails before any seek or read when the application has no work buffer.
  auto* work = static_cast<unsigned char*>(app.workBuffer.Data());
  if (!work) return false;
  uint32_t at = 0, got = 0;
  if (segment.Seek(frame, &at) != 0 || segment.Read(work, frames, &got) != 1) return true;
  // Caps the count at what was asked for, so a read that reports more can never write past the
  // device's buffer.
  got = std::min(got, frames);
  if (segment.GetChannels() == 2) {
    std::memcpy(out, work, static_cast<size_t>(got) * kFrameBytes);
    return true;
  }
  // A mono sample of 2 bytes at work[2i] is copied into both halves of the 4-byte frame at
  // out[4i], giving equal left and right.
  for (uint32_t i = 0; i < got; ++i) {
    std::memcpy(out + i * kFrameBytes, work + i * 2, 2);
    std::memcpy(out + i * kFrameBytes + 2, work + i * 2, 2);
  }
  return true;
}

// One buffer of the segment from the mix position, the last when it reaches end.
void PlayUpTo(CProApp& app, CAudioSegment& segment, uint32_t end, unsigned char* buffer, uint32_t bytes,
              uint32_t* bytesFilled, int32_t* endOfAudio, int lineNoWork) {
  const uint32_t position = app.mixPosition.load(std::memory_order_relaxed);
  // Takes the smaller of the buffer's frames and what remains before end; with 1024 frames of
  // room, position 9900 and end 10000 it reads 100 frames, and a position at or past end reads
  // none.
  const uint32_t frames = std::min(bytes / kFrameBytes, end > position ? end - position : 0);
  if (!ReadStereoFrames(app, segment, position, frames, buffer)) {
    ReportError(kSource, lineNoWork, "");
    return;
  }
  *bytesFilled = frames * kFrameBytes;
  // Advances by the frames actually read, so the next buffer continues exactly where this one
  // stopped.
  app.mixPosition.store(position + frames, std::memory_order_relaxed);
  *endOfAudio = position + frames >= end ? 1 : 0;
}

}  // namespace

// Mixes every track from mixPosition into the zeroed buffer while mixing is 1.
void ProjectOutputCallback(uint32_t, unsigned char* buffer, uint32_t bytes, uint32_t* bytesFilled,
                           int32_t* endOfAudio) {
  if (!ArgumentsGiven(buffer, bytesFilled, endOfAudio, kProjectLines)) return;
  CProApp* app = CProApp::Instance();
  std::memset(buffer, 0, bytes);
  if (!app) {
    *bytesFilled = 0;
    *endOfAudio = 1;
    return;
  }
  const uint32_t frames = bytes / kFrameBytes;
  const uint32_t position = app->mixPosition.load(std::memory_order_relaxed);
  const bool mixing = app->mixing.load() == 1;
  if (mixing) app->project.MixAllTracks(reinterpret_cast<int16_t*>(buffer), position, frames);
  // While recording, the output never ends by itself and the metronome gets its position as a byte
  // offset (frames times four).
  if (app->devices.GetLastStartType() == kPobixPlayAndRecord) {
    app->metronome.Process(reinterpret_cast<int16_t*>(buffer), position * kFrameBytes);
    *bytesFilled = bytes;
    *endOfAudio = 0;
  } else {
    // Unsigned like the positions: the end of the project plus the time played past it.
    const uint32_t end = app->project.projectEnd + app->project.tailFrames;
    // With end 1000, position 900 and 256 frames, 1156 passes the end, so only 100 frames (400
    // bytes) count as filled and this is the last buffer.
    if (position + frames > end) {
      *bytesFilled = (end > position ? end - position : 0) * kFrameBytes;
      *endOfAudio = 1;
    } else {
      *bytesFilled = bytes;
      *endOfAudio = 0;
    }
  }
  // Moves on by the full buffer even when only part of it counted, so later fills stay beyond the
  // end.
  app->mixPosition.store(position + frames, std::memory_order_relaxed);
  // When not mixing the zeroed buffer is reported as empty, whatever the branches above set.
  if (!mixing) *bytesFilled = 0;
}

// Plays the editor segment from mixPosition up to editorPlayEnd.
void EditorOutputCallback(uint32_t, unsigned char* buffer, uint32_t bytes, uint32_t* bytesFilled,
                          int32_t* endOfAudio) {
  if (!ArgumentsGiven(buffer, bytesFilled, endOfAudio, kEditorLines)) return;
  std::memset(buffer, 0, bytes);
  *bytesFilled = 0;
  CProApp* app = CProApp::Instance();
  if (!app || app->mixing.load() != 1) return;
  CAudioSegment* segment = app->editorSegment.get();
  if (!segment) {
    ReportError(kSource, kLineEditorNoSegment, "");
    return;
  }
  PlayUpTo(*app, *segment, app->editorPlayEnd, buffer, bytes, bytesFilled, endOfAudio, kLineEditorNoWork);
}

// Renders the editor's snippet on its project track, with that track's effects, until the computed
// end.
void EditorProjectOutputCallback(uint32_t, unsigned char* buffer, uint32_t bytes, uint32_t* bytesFilled,
                                 int32_t* endOfAudio) {
  if (!ArgumentsGiven(buffer, bytesFilled, endOfAudio, kEditorProjectLines)) return;
  std::memset(buffer, 0, bytes);
  *bytesFilled = 0;
  CProApp* app = CProApp::Instance();
  if (!app || app->mixing.load() != 1) return;
  CAudioSnippet* snippet = app->editorSnippet.get();
  CAudioSegment* segment = app->editorSegment.get();
  if (!snippet) {
    ReportError(kSource, kLineEditorProjectNoSnippet, "");
    return;
  }
  if (!segment) {
    ReportError(kSource, kLineEditorProjectNoFormat, "");
    return;
  }
  // Plays to the snippet's own end only when the editor plays its whole segment.
  uint32_t end = snippet->end;
  if (app->editorPlayEnd != segment->length) {
    if (snippet->ratio == 0.0f) {
      ReportError(kSource, kLineEditorProjectRatioZero, kDivideByZero);
      end = 0;
    } else {
      // A partial play end is turned into project frames: editorPlayEnd 44100 with ratio 2.0 and
      // start 1000 gives end 22050 + 1000 = 23050.
      end = static_cast<uint32_t>(static_cast<float>(app->editorPlayEnd) / snippet->ratio +
                                  static_cast<float>(snippet->start));
    }
  }
  const uint32_t position = app->mixPosition.load(std::memory_order_relaxed);
  const uint32_t frames = std::min(bytes / kFrameBytes, end > position ? end - position : 0);
  // With zero frames left nothing is rendered and the end flag below is set, which is also how a
  // zero ratio ends the play at once.
  if (frames > 0) {
    app->project.RenderSnippetWithEffects(app->editorTrackIndex, snippet->GetIdentifier(),
                                          reinterpret_cast<int16_t*>(buffer), position, frames);
  }
  *bytesFilled = frames * kFrameBytes;
  app->mixPosition.store(position + frames, std::memory_order_relaxed);
  *endOfAudio = position + frames >= end ? 1 : 0;
}

// Loops between editorPlayStart and editorPlayEnd until the buffer is full; the end flag is left
// at 0.
void EditorLoopOutputCallback(uint32_t, unsigned char* buffer, uint32_t bytes, uint32_t* bytesFilled,
                              int32_t* endOfAudio) {
  if (!ArgumentsGiven(buffer, bytesFilled, endOfAudio, kEditorLoopLines)) return;
  std::memset(buffer, 0, bytes);
  *bytesFilled = 0;
  *endOfAudio = 0;
  CProApp* app = CProApp::Instance();
  if (!app || app->mixing.load() != 1) return;
  CAudioSegment* segment = app->editorSegment.get();
  if (!segment) {
    ReportError(kSource, kLineLoopNoSegment, "");
    return;
  }
  const uint32_t start = app->editorPlayStart;
  const uint32_t end = app->editorPlayEnd;
  const uint32_t wanted = bytes / kFrameBytes;
  uint32_t position = app->mixPosition.load(std::memory_order_relaxed);
  uint32_t filled = 0;
  // An empty region would never fill the buffer; the loop command refuses one.
  while (filled < wanted && end > start) {
    // With start 100, end 200, position 180 and 50 frames wanted: the first pass reads 20 frames
    // and wraps to 100, the second reads 30 and leaves the position at 130; a position already
    // past end reads nothing and wraps.
    uint32_t take = end > position ? end - position : 0;
    uint32_t next;
    if (filled + take > wanted) {
      take = wanted - filled;
      next = position + take;
    } else {
      next = start;
    }
    if (!ReadStereoFrames(*app, *segment, position, take, buffer + filled * kFrameBytes)) {
      ReportError(kSource, kLineLoopNoWork, "");
      return;
    }
    filled += take;
    position = next;
  }
  app->mixPosition.store(position, std::memory_order_relaxed);
  *bytesFilled = bytes & ~(kFrameBytes - 1);
}

// Plays the previewed segment to its full length.
void PreviewOutputCallback(uint32_t, unsigned char* buffer, uint32_t bytes, uint32_t* bytesFilled,
                           int32_t* endOfAudio) {
  if (!ArgumentsGiven(buffer, bytesFilled, endOfAudio, kPreviewLines)) return;
  CProApp* app = CProApp::Instance();
  if (!app) {
    std::memset(buffer, 0, bytes);
    *bytesFilled = 0;
    *endOfAudio = 1;
    return;
  }
  // The lock is held for the whole fill, so the segment read cannot change in the middle of a
  // buffer.
  std::lock_guard<std::mutex> hold(app->previewLock);
  std::memset(buffer, 0, bytes);
  *bytesFilled = 0;
  *endOfAudio = 0;
  if (app->mixing.load() != 1) return;
  CAudioSegment* segment = app->previewSegment.get();
  if (!segment) {
    // Reports one number when the loop bank is empty and another when it has loops but no segment
    // is previewed.
    ReportError(kSource, app->loopBank.GetCount() == 0 ? kLinePreviewNoLoop : kLinePreviewNoSegment, "");
    return;
  }
  PlayUpTo(*app, *segment, segment->length, buffer, bytes, bytesFilled, endOfAudio, kLinePreviewNoWork);
}

// Each of these only posts; the work happens when the user-interface thread handles the message.
void ProjectEndOfAudioCallback() { Post(msg::kProjectEndOfAudio); }
void EditorEndOfAudioCallback() { Post(msg::kEditorEndOfAudio); }
void PreviewEndOfAudioCallback() { Post(msg::kPreviewEndOfAudio); }
void RecorderEndOfAudioCallback() { Post(msg::kRecorderEndOfAudio); }
void DropoutCallback(const char*, const char*) { Post(msg::kDropoutNotice); }

// The device id and the recording flag share one parameter: id 3 lost while recording becomes 3 *
// 2 + 1 = 7, which OnTransportMessage splits with & 1 and >> 1.
void DeviceLostCallback(const char* where, int32_t deviceId) {
  const int64_t input = where && std::strcmp(where, "recording") == 0 ? 1 : 0;
  if (CProApp* app = CProApp::Instance()) {
    app->services.thread.Post(msg::kDeviceLost, app->CurrentRun(), static_cast<int64_t>(deviceId) * 2 + input);
  }
}

// Returns at once without an application, leaving bytesTaken unset.
void InputCallback(uint32_t recordSlot, unsigned char* data, uint32_t bytes, uint32_t* bytesTaken,
                   int32_t* reserved) {
  CProApp* app = CProApp::Instance();
  if (!app) return;
  if (!data || !bytesTaken || !reserved) {
    // Records the fault for the first missing pointer; NoteInputFault reports only the first fault
    // of a slot.
    app->NoteInputFault(recordSlot, !data ? kLineInputNoData : !bytesTaken ? kLineInputNoOut : kLineInputNoLast);
    return;
  }
  *bytesTaken = 0;
  // Slot 0 and slots past kRecordSlots take nothing, and a slot stops taking input once it faulted
  // or recording was halted.
  if (recordSlot < 1 || recordSlot > CProApp::kRecordSlots || app->IsInputFaulted(recordSlot) ||
      app->IsRecordingHalted()) {
    return;
  }
  CAudioSegment* segment = app->recordSegments[recordSlot - 1].get();
  if (!segment) {
    app->NoteInputFault(recordSlot, kLinesInputNoSegment[recordSlot - 1]);
    return;
  }
  const uint32_t channels = segment->GetChannels();
  if (channels != 1 && channels != 2) {
    app->NoteInputFault(recordSlot, kLineInputChannels);
    return;
  }
  // Stereo frames are 4 bytes and mono frames 2; a partial frame at the end of a delivery is not
  // written, so 1003 bytes in stereo write 250 frames and report 1000 taken.
  const uint32_t frameBytes = channels * 2;
  uint32_t written = 0;
  // Written straight through to the file, so what was delivered survives the program.
  errno = 0;
  // errno is cleared first so a nonzero value afterwards belongs to this write; without one EIO is
  // given as the cause.
  if (segment->Write(data, bytes / frameBytes, &written) != 0) {
    // The take keeps what reached the file; every take ends here together.
    app->HaltRecording(errno != 0 ? errno : EIO);
  }
  *bytesTaken = written * frameBytes;
}

// Returns 0 to end the work when there is no application, the window was cancelled or
// ProgressAnswer gives 0, and only then skips showing the percentage.
int ProgressCallback(int percent) {
  CProApp* app = CProApp::Instance();
  if (!app || app->progressWindow.IsCancelled() || app->progressWindow.ProgressAnswer() == 0) return 0;
  app->progressWindow.SetPercent(percent);
  return 1;
}
