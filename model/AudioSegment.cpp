/*
 * Keeps one audio segment as a raw PCM file and a peak file, named from a folder, a time stamp and
 * a unique tick count. Every constructed segment links itself into a global doubly linked list
 * under g_liveLock, so FollowMove can carry a renamed file to every segment that uses it. Opening
 * for writing first tells a process-wide observer. Read, Write, Seek and SetLengthFromBytes turn
 * frames into bytes through FrameBytes, which reports a zero sample width or channel count.
 * readLock_ keeps file calls apart, and AdjustMarkers and SetTrackerFromView keep the marker and
 * tracker frame ranges in step with edits and the view.
 */
#include "AudioSegment.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>

#include "AudioFileIo.h"
#include "Folders.h"
#include "Generic.h"

namespace {

constexpr const char* kSource = "AudioSegment";
constexpr const char* kDivideByZero = "Divide By Zero Violation";

// Fault codes: the report lines of this file.
constexpr int kLineNoFolder = 119;
constexpr int kLineReadNoOut = 211;
constexpr int kLineReadSampleWidth = 221;
constexpr int kLineReadChannels = 225;
constexpr int kLineWriteNoSamples = 245;
constexpr int kLineWriteNoOut = 250;
constexpr int kLineWriteSampleWidth = 258;
constexpr int kLineWriteChannels = 262;
constexpr int kLineSeekSampleWidth = 298;
constexpr int kLineSeekChannels = 302;
constexpr int kLineCompleteReadFailed = 349;
constexpr int kLineCompleteSampleWidth = 355;
constexpr int kLineNoOtherSegment = 377;
constexpr int kLineLengthSampleWidth = 407;
constexpr int kLineLengthChannels = 411;
constexpr int kLineWriteTooLarge = __LINE__;

// A float frame position as a frame: truncated, and never below 0 or past the 32-bit range.
uint32_t TruncateToFrame(float value) {
  // The negated test sends NaN, zero and negative values to 0.
  if (!(value > 0.0f)) return 0;
  // 4294967296.0f is 2^32; converting a float at or beyond it to uint32_t would be undefined, so
  // it saturates instead.
  if (value >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(value);
}

// g_liveLock guards the list of live segments; g_observerLock guards the observer and its context
// as a pair.
std::mutex g_liveLock;
CAudioSegment* g_liveFirst = nullptr;
std::mutex g_observerLock;
CAudioSegment::WriteObserver g_writeObserver = nullptr;
void* g_writeObserverContext = nullptr;

uint32_t ClampBytes(uint64_t bytes) {
  // For example, 2^31 frames of 4 bytes is 8 GiB, which becomes 4,294,967,295.
  return bytes > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(bytes);
}

// The local time stamp of file names, made once a second: a load names thousands of segments.
void StampNow(char stamp[15]) {
  // Each thread keeps its own cached stamp, so no lock is needed. madeAt starts at -1, so the
  // first call always builds the text.
  thread_local std::time_t madeAt = -1;
  thread_local char made[15] = "00000000000000";
  const std::time_t now = std::time(nullptr);
  if (now != madeAt) {
    GetTimestampText(made);
    madeAt = now;
  }
  // Copies all 15 bytes, the terminator included.
  std::memcpy(stamp, made, sizeof made);
}

}  // namespace

CAudioSegment::CAudioSegment(const std::string& folder) : CAudioSegment(folder, true) {}

// The FolderExists tag skips the folder check, for callers that have already made it.
CAudioSegment::CAudioSegment(const std::string& folder, FolderExists) : CAudioSegment(folder, false) {}

CAudioSegment::CAudioSegment(const std::string& folder, bool checkFolder)
    : identifier_(GetUniqueTickCount()), raw_(std::string()), peaks_(std::string()) {
  std::string where = folder;
  // Only an empty folder is replaced. A named folder that does not exist is reported but still
  // used.
  if (folder.empty() || (checkFolder && !platform::FolderExists(folder))) {
    ReportError(kSource, kLineNoFolder, "");
    // Without a folder the files go where temporary files go, never into
    // whatever folder the program happens to run in.
    if (where.empty()) where = platform::TemporaryFolder();
  }
  char stamp[15];
  StampNow(stamp);
  // "<folder>/QRVD_<stamp>_<identifier>", made without a format: a load makes thousands.
  char number[16];
  char* const numberEnd = std::to_chars(number, number + sizeof number, identifier_).ptr;
  std::string name = where;
  name.append("/QRVD_").append(stamp).append("_").append(number, numberEnd);
  raw_.SetPath(name + ".pcm");
  peaks_.SetPath(name + ".pek");
  // Linked last, so the segment joins the list only after its paths are set.
  Link();
}

// Unlinking on destruction keeps the list free of pointers to destroyed segments.
CAudioSegment::~CAudioSegment() { Unlink(); }

void CAudioSegment::Link() {
  std::lock_guard hold(g_liveLock);
  liveNext_ = g_liveFirst;
  if (g_liveFirst) g_liveFirst->livePrevious_ = this;
  // New segments go to the front in constant time; livePrevious_ stays null for the head.
  g_liveFirst = this;
}

void CAudioSegment::Unlink() {
  std::lock_guard hold(g_liveLock);
  // A null livePrevious_ marks the head, so the global head pointer moves on instead.
  if (livePrevious_) {
    livePrevious_->liveNext_ = liveNext_;
  } else {
    g_liveFirst = liveNext_;
  }
  if (liveNext_) liveNext_->livePrevious_ = livePrevious_;
  // Cleared so the destroyed segment no longer points into the list.
  livePrevious_ = liveNext_ = nullptr;
}

void CAudioSegment::ForEachLive(const std::function<void(CAudioSegment&)>& visit) {
  std::lock_guard hold(g_liveLock);
  // visit runs with g_liveLock held, so it must not construct or destroy a segment, because Link
  // and Unlink take the same lock.
  for (CAudioSegment* segment = g_liveFirst; segment; segment = segment->liveNext_) visit(*segment);
}

int CAudioSegment::FollowMove(const std::string& from, const std::string& to) {
  int moved = 0;
  ForEachLive([&](CAudioSegment& segment) {
    // Raw and peak names are checked separately, so a segment whose two names both match counts
    // twice in the result.
    if (segment.GetPcmFileName() == from) {
      segment.SetPcmFileName(to);
      ++moved;
    }
    if (segment.GetPeakFileName() == from) {
      segment.SetPeakFileName(to);
      ++moved;
    }
  });
  return moved;
}

void CAudioSegment::SetWriteObserver(WriteObserver observer, void* context) {
  std::lock_guard hold(g_observerLock);
  // A null observer turns the notification off.
  g_writeObserver = observer;
  g_writeObserverContext = context;
}

void CAudioSegment::SetQuietWrites(bool quiet) {
  raw_.SetQuietWrites(quiet);
  peaks_.SetQuietWrites(quiet);
}

uint32_t CAudioSegment::FrameBytes(int lineNoSampleWidth, int lineNoChannels) const {
  // Each zero is reported under its caller's own code, and 0 is returned so the caller can stop
  // before dividing.
  if (bytesPerSample_ == 0) {
    ReportError(kSource, lineNoSampleWidth, kDivideByZero);
    return 0;
  }
  if (format_.channels == 0) {
    ReportError(kSource, lineNoChannels, kDivideByZero);
    return 0;
  }
  return bytesPerSample_ * format_.channels;
}

int CAudioSegment::Open(int mode) {
  if (mode == 1 || mode == 2) {
    std::lock_guard hold(g_observerLock);
    // Modes 1 and 2 tell the observer before the file opens. It runs with g_observerLock held, so
    // it must not call SetWriteObserver.
    if (g_writeObserver) g_writeObserver(g_writeObserverContext, *this);
  }
  std::lock_guard lock(readLock_);
  int result = raw_.Open(mode);
  // The peak file opens only in mode 1 and only when peaks is set. Its failure turns the result
  // into 3 even if the raw file opened.
  if (mode == 1 && peaks && peaks_.Open(1) != 1) result = 3;
  return result == 1 ? 1 : 3;
}

int CAudioSegment::Close() {
  std::lock_guard lock(readLock_);
  // Both files are closed even when the first close fails.
  const int raw = raw_.Close();
  const int peakResult = peaks_.Close();
  return raw == 1 && peakResult == 1 ? 1 : 3;
}

void CAudioSegment::DeleteFiles() {
  // Closed first, so the files are not held open while they are removed.
  Close();
  platform::RemoveFile(GetPcmFileName());
  platform::RemoveFile(GetPeakFileName());
}

int CAudioSegment::Read(void* buffer, uint32_t frames, uint32_t* framesRead) {
  if (!framesRead) {
    ReportError(kSource, kLineReadNoOut, "");
    return 3;
  }
  *framesRead = 0;
  const uint32_t frameBytes = FrameBytes(kLineReadSampleWidth, kLineReadChannels);
  if (frameBytes == 0) return 3;
  std::lock_guard lock(readLock_);
  uint32_t bytes = 0;
  // A failed read is passed on: a caller that took it for the end of the
  // audio would write a shortened result as if it were whole.
  if (raw_.Read(buffer, ClampBytes(static_cast<uint64_t>(frames) * frameBytes), &bytes) != 1) return 3;
  *framesRead = bytes / frameBytes;
  return 1;
}

int CAudioSegment::Write(const void* samples, uint32_t frames, uint32_t* framesWritten) {
  if (!samples) {
    ReportError(kSource, kLineWriteNoSamples, "");
    return 3;
  }
  if (!framesWritten) {
    ReportError(kSource, kLineWriteNoOut, "");
    return 3;
  }
  *framesWritten = 0;
  const uint32_t frameBytes = FrameBytes(kLineWriteSampleWidth, kLineWriteChannels);
  if (frameBytes == 0) return 3;
  const uint64_t bytes = static_cast<uint64_t>(frames) * frameBytes;
  // For example, 1,073,741,824 frames of 4 bytes is 4 GiB, one byte more than the limit, so it
  // fails with EFBIG before any byte is written.
  if (bytes > std::numeric_limits<uint32_t>::max()) {
    errno = EFBIG;
    return ReportFileFault(kSource, kLineWriteTooLarge, "Failed to write to (%s)", raw_.GetPath().c_str());
  }
  uint32_t written = 0;
  // frameBytes is passed as the unit, so the raw file keeps only whole frames. Success returns 0
  // here, not 1.
  int result = raw_.Write(samples, static_cast<uint32_t>(bytes), &written, frameBytes) == 1 ? 0 : 3;
  *framesWritten = written / frameBytes;
  // Peaks follow what reached the raw file, so the two stay aligned even after a failure.
  if (peaks && peaks_.AppendPeaksOf(static_cast<const int16_t*>(samples), *framesWritten, format_.channels) != 1) {
    result = 3;
  }
  return result;
}

int CAudioSegment::Seek(uint32_t frame, uint32_t* newFrame) {
  const uint32_t frameBytes = FrameBytes(kLineSeekSampleWidth, kLineSeekChannels);
  if (frameBytes == 0) {
    if (newFrame) *newFrame = 0;
    return 3;
  }
  std::lock_guard lock(readLock_);
  uint32_t position = 0;
  const int result = raw_.Seek(ClampBytes(static_cast<uint64_t>(frame) * frameBytes), &position);
  // newFrame gets whatever position the raw seek left, even when it failed.
  if (newFrame) *newFrame = position / frameBytes;
  return result == 1 ? 0 : 3;
}

int CAudioSegment::BeginRead(uint32_t firstFrame, uint32_t frames, uint32_t* transferred, void* buffer) {
  // Formed in 64 bits, so firstFrame * frameBytes cannot wrap before ClampBytes.
  const uint64_t frameBytes = static_cast<uint64_t>(bytesPerSample_) * format_.channels;
  std::lock_guard lock(readLock_);
  return raw_.StartRead(ClampBytes(firstFrame * frameBytes), ClampBytes(frames * frameBytes), transferred, buffer);
}

int CAudioSegment::CompleteRead(uint32_t* frames, void* buffer) {
  if (frames) *frames = 0;
  if (bytesPerSample_ == 0) {
    ReportError(kSource, kLineCompleteSampleWidth, kDivideByZero);
    return 3;
  }
  uint32_t bytes = 0;
  if (raw_.FinishRead(&bytes, buffer) != 1) {
    ReportError(kSource, kLineCompleteReadFailed, "");
    return 3;
  }
  uint32_t count = bytes / bytesPerSample_;
  // Only two channels divide by two; any other count treats one sample as one frame. For 16-bit
  // stereo, 4,096 bytes give 1,024 frames.
  if (format_.channels == 2) count /= 2;
  if (frames) *frames = count;
  return 1;
}

int CAudioSegment::ReadForPlayback(uint32_t firstFrame, uint32_t frames, uint32_t* framesRead, void* buffer) {
  if (framesRead) *framesRead = 0;
  // readLock_ is held across both steps, so no other read or seek moves the raw file between
  // starting and finishing.
  std::lock_guard lock(readLock_);
  uint32_t transferred = 0;
  const int begun = BeginRead(firstFrame, frames, &transferred, buffer);
  return begun == 1 ? CompleteRead(framesRead, buffer) : begun;
}

int CAudioSegment::CloseReadHandle() {
  std::lock_guard lock(readLock_);
  return raw_.CloseReadHandle();
}

bool CAudioSegment::IsReadHandleClosed() const {
  std::lock_guard lock(readLock_);
  return raw_.IsReadHandleClosed();
}

float CAudioSegment::GetLengthSeconds() const {
  return static_cast<float>(length) / static_cast<float>(kFramesPerSecond);
}

void CAudioSegment::SetLengthFromBytes(uint32_t bytes) {
  const uint32_t frameBytes = FrameBytes(kLineLengthSampleWidth, kLineLengthChannels);
  // A zero width or channel count gives a length of 0 after FrameBytes reports it.
  length = frameBytes ? bytes / frameBytes : 0;
}

void CAudioSegment::SetPcmFileName(const std::string& path) {
  std::lock_guard lock(readLock_);
  raw_.SetPath(path);
  // Unlike SetFoundPcmFileName, which only stores the path, this also opens the file in mode 0 and
  // closes it again on success. A failed open is not passed to the caller.
  if (raw_.Open(0) == 1) raw_.Close();
}

void CAudioSegment::SetFoundPcmFileName(const std::string& path) {
  std::lock_guard lock(readLock_);
  raw_.SetPath(path);
}

void CAudioSegment::SetPeakFileName(const std::string& path) { peaks_.SetPath(path); }

uint32_t CAudioSegment::GetPeakCount() const {
  // A mapped peak file is measured by its mapping, otherwise by the size last known for it.
  return peaks_.IsMapped() ? peaks_.MappedBytes() : peaks_.KnownSize();
}

void CAudioSegment::SetFormat(const AudioQuality& format) {
  format_ = format;
  // Integer division: 16 bits give 2 bytes, 12 give 1, and anything under 8 gives 0, which
  // FrameBytes then reports.
  bytesPerSample_ = format.bitsPerSample / 8u;
}

void CAudioSegment::SetTrackerFromView(float first, float second) {
  const float start = static_cast<float>(viewStart);
  const float width = static_cast<float>(viewWidth);
  // With viewStart 1000 and viewWidth 400, the fractions 0.25 and 0.75 give 1100 and 1300, a
  // trackerSize of 200.
  trackerStart = TruncateToFrame(first * width + start);
  trackerEnd = TruncateToFrame(start + width * second);
  // Fractions in the wrong order make an empty range, never a wrapped one.
  trackerSize = trackerEnd >= trackerStart ? trackerEnd - trackerStart : 0;
}

int CAudioSegment::AdjustMarkers(int operation, uint32_t first, uint32_t end) {
  if (operation != 1 && operation != 2) return 0;
  const uint32_t moved = end - first;
  uint32_t& start = markerStart;
  uint32_t& stop = markerEnd;
  const bool startSet = start != kMarkerUnset;
  const bool stopSet = stop != kMarkerUnset;
  if (operation == 2) {
    // An insert of [500, 600) moves markers 400..800 to 400..900: only markers after first shift.
    if (startSet && start > first) start += moved;
    if (stopSet && stop > first) stop += moved;
  } else {
    if (!startSet && !stopSet) return 0;
    // A cut of [500, 600) inside markers 400..800 leaves 400..700; a cut before markers 700..900
    // moves them to 600..800.
    if (start < first && end < stop && stopSet) {
      stop -= moved;  // the cut lies inside the marked range
    } else if (end < start) {
      if (startSet) start -= moved;  // the cut lies before
      if (stopSet) stop -= moved;
    } else if (start < first && first <= stop && stop <= end) {
      stop = kMarkerUnset;  // the cut takes the end marker
    } else if (start < first) {
      // the cut lies after
    } else if (stopSet && end >= stop) {
      start = stop = kMarkerUnset;  // the cut takes both
    } else if (stopSet) {
      start = stop - moved;  // the cut takes the start; the moved end is the single marker
      stop = kMarkerUnset;
    } else {
      start = kMarkerUnset;  // the cut takes the single marker
    }
  }
  // Recomputed on every path, and the call always returns 0.
  markerSize = stop - start;
  return 0;
}

int CAudioSegment::CopyAttributesTo(CAudioSegment* other) const {
  if (!other) {
    ReportError(kSource, kLineNoOtherSegment, "");
    return 3;
  }
  // SetFormat is used so that the other segment's bytesPerSample_ is derived again. Paths,
  // identifier and list links stay the other segment's own.
  other->SetFormat(format_);
  other->tempo = tempo;
  other->length = length;
  other->viewStart = viewStart;
  other->viewEnd = viewEnd;
  other->viewWidth = viewWidth;
  other->markerStart = markerStart;
  other->markerEnd = markerEnd;
  other->markerSize = markerSize;
  other->trackerStart = trackerStart;
  other->trackerEnd = trackerEnd;
  other->trackerSize = trackerSize;
  return 1;
}

const char* CAudioSegment::SetNameFromBuffer(const char* text) {
  if (!text) return nullptr;
  const size_t size = std::strlen(text);
  sourceName.assign(text, size);
  // Returns the byte after the terminator, so NUL-separated names in one buffer can be read in
  // turn: "ab\0cd\0" returns a pointer to "cd".
  return text + size + 1;
}
