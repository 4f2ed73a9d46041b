/*
 * Exports a source to a WAV or MP3 file through the codecs behind the progress window. WriteWave
 * and WriteMp3 record the destination, start the progress window, publish the encode in g_running
 * and hand the static callbacks to the codec. ExportDataCallback reaches OnData, which calls Fill
 * to read source blocks and convert them into the codec's buffer. Fill drains a full converter,
 * reads the source, then flushes the converter, in that order. Finish clears g_running and maps
 * the codec result and the flags to status codes.
 */
#include "AudioEncode.h"

#include <algorithm>

#include "ExportSource.h"
#include "Folders.h"
#include "Generic.h"
#include "IoCommon.h"
#include "Lunder.h"
#include "Ombrel.h"
#include "pro.h"

namespace io {
namespace {

// The export under way, so the static callbacks can find it. It also makes a second concurrent
// export fail at once.
CAudioEncode* g_running = nullptr;

// Bytes per frame: for example, 2 channels at 16 bits give 4.
uint32_t FrameBytes(const AudioQuality& format) { return format.channels * (format.bitsPerSample / 8u); }

}  // namespace

CAudioEncode::CAudioEncode(CProApp& app, CExportSource& source, const char* caption)
    : app_(app), source_(source), caption_(caption), from_(source.Format()) {}

CAudioEncode::~CAudioEncode() {
  if (g_running == this) g_running = nullptr;
}

// With no export running, it reports the fault, gives the codec 0 bytes and asks it to stop.
void CAudioEncode::ExportDataCallback(unsigned char* buffer, uint32_t capacity, uint32_t* bytesGot, int* cancel) {
  if (g_running) {
    g_running->OnData(buffer, capacity, bytesGot, cancel);
    return;
  }
  ReportError(kSource, __LINE__, "");
  if (bytesGot) *bytesGot = 0;
  if (cancel) *cancel = 1;
}

// Shares cancelled_ with the data path, so a Cancel from either makes Finish return cancelled.
void CAudioEncode::ExportProgressCallback(short percent, int* cancel) {
  if (g_running) {
    FollowCodecProgress(g_running->app_.progressWindow, percent, g_running->cancelled_, cancel);
  } else if (cancel) {
    *cancel = 1;
  }
}

// The progress total is the source's whole frame count, and OnData advances it by frames read.
int CAudioEncode::Begin() {
  app_.progressWindow.SetMessage(caption_, 1);
  if (app_.progressWindow.Begin() != 1) return status::kFaultReported;
  app_.progressWindow.SetTotal(source_.TotalFrames());
  return status::kDone;
}

// Precedence: a user cancel, then a write the codec could not complete with no fault of ours
// (shown with its errno and whether the file existed), then any fault, then the codec's own
// cancel.
int CAudioEncode::Finish(unsigned int codecResult, int reports) {
  g_running = nullptr;
  app_.progressWindow.End();
  if (cancelled_) return status::kCancelled;
  // Because the two codecs share this value, one check covers both.
  static_assert(kOmbrelNotWritten == kLunderNotWritten);
  if (codecResult == kOmbrelNotWritten && !failed_) {
    app_.services.ui.MessageBox(NotExportedText(path_, writeError_, destinationExisted_), ui::Icon::Error);
    return status::kFaultReported;
  }
  if (failed_ || reports > 0 || codecResult == kOmbrelNoWorker) return status::kFaultReported;
  return codecResult == kOmbrelCancelled ? status::kCancelled : status::kDone;
}

int CAudioEncode::WriteWave(const std::string& path, const AudioQuality& quality) {
  // Refused while another export runs or when there is no work buffer.
  if (g_running || !app_.workBuffer.Data()) return status::kFaultReported;
  to_ = quality;
  NoteDestination(path);
  resampling_ = to_.samplesPerSecond != from_.samplesPerSecond;
  CReportWatch watch;
  if (resampling_) {
    converter_.Reset();
    // A quarter of the work buffer is given as the converter's input piece size.
    SetupRateConversion(&converter_, &from_, &to_, app_.workBufferSize / 4);
  }
  if (Begin() != status::kDone) return status::kFaultReported;
  // Set only after Begin succeeds, so a failed Begin leaves no export running.
  g_running = this;
  const unsigned int result = COmbrel().Encode(path.c_str(), to_, &ExportDataCallback, &writeError_);
  return Finish(result, watch.Count());
}

int CAudioEncode::WriteMp3(const std::string& path, short kbps) {
  if (g_running || !app_.workBuffer.Data()) return status::kFaultReported;
  NoteDestination(path);
  CReportWatch watch;
  if (Begin() != status::kDone) return status::kFaultReported;
  // LAME gives way to audio that plays; otherwise it runs as fast as it can.
  const LunderPriority priority = app_.playing.load() == 1 ? LunderPriority::Lowest : LunderPriority::Normal;
  const std::string raw = source_.RawFile();
  g_running = this;
  unsigned int result = 0;
  // A non-empty RawFile lets LAME read the file itself, and only its progress callback is used.
  // Otherwise audio is pulled through ExportDataCallback.
  if (!raw.empty()) {
    app_.progressWindow.SetMessage(kEncodingMp3Caption, 1);
    result =
        CLunder().Encode(raw.c_str(), kbps, from_, path.c_str(), &ExportProgressCallback, priority, &writeError_);
  } else {
    // LAME takes the audio through its input as it is made; the progress is ours.
    to_ = from_;
    result = CLunder().EncodeStream(&ExportDataCallback, kbps, from_, path.c_str(), &ExportProgressCallback, priority,
                                    &writeError_);
  }
  return Finish(result, watch.Count());
}

void CAudioEncode::NoteDestination(const std::string& path) {
  path_ = path;
  // Recorded before writing, because a cancelled or failed write leaves an existing file in place
  // and the message depends on it.
  destinationExisted_ = platform::FileExists(path);
}

bool CAudioEncode::ReadSource(uint32_t frames, uint32_t* got) {
  return source_.Read(static_cast<int16_t*>(app_.workBuffer.Data()), frames, got);
}

// Null arguments are reported and stop the codec. Otherwise both outputs start at zero, so a
// failed or cancelled block hands over nothing.
void CAudioEncode::OnData(unsigned char* buffer, uint32_t capacity, uint32_t* bytesGot, int* cancel) {
  if (!buffer || !bytesGot || !cancel) {
    ReportError(kSource, __LINE__, "");
    failed_ = true;
    if (bytesGot) *bytesGot = 0;
    if (cancel) *cancel = 1;
    return;
  }
  *bytesGot = 0;
  *cancel = 0;
  // Progress moves by the source frames consumed, not by the output frames, since the rates
  // differ.
  const uint32_t before = source_.FramesDone();
  uint32_t made = 0;
  // Frames that fit the codec's buffer in the output format, rounded down.
  if (!Fill(buffer, capacity / FrameBytes(to_), &made)) {
    failed_ = true;
    *cancel = 1;
    return;
  }
  app_.progressWindow.AddDone(source_.FramesDone() - before);
  if (app_.progressWindow.IsCancelled()) {
    cancelled_ = true;
    *cancel = 1;
    return;
  }
  *bytesGot = made * FrameBytes(to_);
}

// Loops until at least one frame is made or there is nothing left, so a 0 in made means the export
// is complete.
bool CAudioEncode::Fill(unsigned char* buffer, uint32_t capacityFrames, uint32_t* made) {
  *made = 0;
  if (capacityFrames == 0) return true;
  auto* work = static_cast<unsigned char*>(app_.workBuffer.Data());
  const uint32_t capacityBytes = capacityFrames * FrameBytes(to_);
  CRateConverter* converter = resampling_ ? &converter_ : nullptr;
  while (*made == 0) {
    // After a conversion filled the buffer, the converter gets zero input bytes until it returns
    // less than a full buffer.
    if (converterFull_) {
      ConvertAudioFormat(&from_, &to_, work, buffer, 0, capacityBytes, converter, made);
      converterFull_ = *made == capacityFrames;
    } else if (!sourceEnded_) {
      // Rates only go down, so what a block becomes fits where it goes.
      const uint32_t want = std::min(capacityFrames, app_.workBufferSize / FrameBytes(from_));
      uint32_t got = 0;
      if (!ReadSource(want, &got)) return false;
      // An empty read marks the end and moves on to the converter flush within this same call.
      if (got == 0) {
        sourceEnded_ = true;
        continue;
      }
      ConvertAudioFormat(&from_, &to_, work, buffer, got * FrameBytes(from_), capacityBytes, converter, made);
      converterFull_ = resampling_ && *made == capacityFrames;
    } else if (resampling_ && !flushed_) {
      // What the converter still holds comes out in its own 16-bit frames.
      const AudioQuality held{to_.samplesPerSecond, converter_.Channels(), 16};
      const uint32_t room = std::min(capacityFrames, app_.workBufferSize / FrameBytes(held));
      uint32_t n = 0;
      converter_.Flush(reinterpret_cast<int16_t*>(work), room, &n);
      // A flush shorter than the room means the converter is empty, so it is not flushed again.
      flushed_ = n < room;
      ConvertChannelsAndBits(&held, &to_, work, buffer, n * FrameBytes(held), capacityBytes);
      *made = n;
      // Nothing left in the converter: made stays 0, which ends the stream.
      if (n == 0) return true;
    } else {
      return true;
    }
  }
  return true;
}

}  // namespace io
