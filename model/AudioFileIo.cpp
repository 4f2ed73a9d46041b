/*
 * Reports file failures with a formatted message while keeping errno, fits 64-bit sizes and
 * positions into the 32-bit values the file code uses, and writes through CWriteSide. CWriteSide
 * keeps its own position instead of asking the file, so Open, which resets that state, must come
 * before any Write. Write counts only whole units of unitBytes and cuts off or steps back over a
 * torn unit. It also starts a write-back every 8 MiB, and Close drops any torn tail still pending
 * before it flushes.
 */
#include "AudioFileIo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "Generic.h"

namespace {

constexpr uint32_t kMaxBytes = std::numeric_limits<uint32_t>::max();
// 8u << 20 is 8,388,608 bytes; once that much has been written past writtenBack_, Write starts a
// write-back of the range.
constexpr uint32_t kWriteBehindBytes = 8u << 20;

}  // namespace

int ReportFileFault(const char* title, int line, const char* format, ...) {
  // errno is restored before reporting, so the caller sees the failure's own cause rather than
  // whatever the formatting calls left behind.
  const int cause = errno;
  va_list args;
  va_start(args, format);
  va_list again;
  // The sizing pass uses up args, so the second pass that writes the text needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative length (a formatting error) gives an empty message rather than a huge allocation.
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // size() + 1 lets vsnprintf put its terminator in the slot std::string keeps after the last
  // character.
  if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, again);
  va_end(again);
  errno = cause;
  ReportError(title, line, message.c_str());
  return 3;
}

int ReportFileFault(const char* title, int line) {
  ReportError(title, line, "");
  return 3;
}

uint32_t ClampToFileSize(int64_t bytes) {
  // Negative positions from a failed call become 0; 5,000,000,000 becomes 4,294,967,295.
  if (bytes < 0) return 0;
  return bytes > static_cast<int64_t>(kMaxBytes) ? kMaxBytes : static_cast<uint32_t>(bytes);
}

bool CWriteSide::Open(const std::string& path) {
  if (!file_.Open(path, platform::CFile::Mode::ReadWrite)) return false;
  position_ = 0;
  writtenBack_ = 0;
  // kNoTornTail means no truncation is owed; a new file starts with nothing to cut off or step
  // back over.
  keepBytes_ = kNoTornTail;
  repositionPending_ = false;
  return true;
}

bool CWriteSide::Close() {
  // A torn unit is cut off or stepped back over first, so the flushed file ends on a whole unit.
  if (repositionPending_) DropTornTail();
  const bool synced = file_.Flush();
  const int error = errno;
  const bool closed = file_.Close();
  // A failed flush's errno wins over whatever Close set, because it is the first failure.
  if (!synced) errno = error;
  return synced && closed;
}

bool CWriteSide::DropTornTail() {
  // If truncation or the seek fails, repositionPending_ stays set, so the next Write or Close
  // tries again.
  if (keepBytes_ != kNoTornTail && !file_.Truncate(keepBytes_)) return false;
  keepBytes_ = kNoTornTail;
  // The file pointer still sits after the torn bytes; this puts it back at the last whole unit.
  if (file_.Seek(position_, SEEK_SET) < 0) return false;
  repositionPending_ = false;
  return true;
}

int CWriteSide::WriteFailed(const std::string& path) const {
  // Quiet writes skip the report but still return the failure code 3.
  if (quiet_) return 3;
  return ReportFileFault(faults_.title, faults_.writeFailed, faults_.writeFailedFormat, path.c_str());
}

int CWriteSide::Write(const std::string& path, const void* data, uint32_t bytes, uint32_t* written, uint32_t* size,
                      uint32_t unitBytes) {
  if (written) *written = 0;
  if (!file_.IsOpen()) {
    errno = EBADF;
    if (!faults_.noHandleNamesFile) return ReportFileFault(faults_.title, faults_.writeNoHandle);
    return ReportFileFault(faults_.title, faults_.writeNoHandle, "Invalid file handle for (%s)", path.c_str());
  }
  if (bytes == 0) return 1;
  // A file past 4 GB would wrap every size and position that describes it.
  if (!data || bytes > kMaxBytes - position_) {
    errno = data ? EFBIG : EFAULT;
    return WriteFailed(path);
  }
  // Writing after a torn unit would put every later frame out of step.
  if (repositionPending_ && !DropTornTail()) return WriteFailed(path);
  // Not CFile::Write: after a failure the bytes that did reach the file must
  // still be counted, or the size and position drift from the truth.
  const char* from = static_cast<const char*>(data);
  uint32_t done = 0;
  int result = 1;
  while (done < bytes) {
    const ssize_t n = ::write(file_.Handle(), from + done, bytes - done);
    if (n < 0) {
      // An interrupted call is retried, and a short write loops on from where it stopped.
      if (errno == EINTR) continue;
      result = WriteFailed(path);
      break;
    }
    done += static_cast<uint32_t>(n);
  }
  // With unitBytes 4 and 10 bytes done, whole is 8 and 2 bytes are torn.
  const uint32_t whole = unitBytes > 1 ? done - done % unitBytes : done;
  const uint32_t known = size ? *size : 0;
  if (whole != done) {
    // Bytes written over what the file already held cannot be taken back; a
    // torn tail that made the file longer can.
    if (position_ + done > known) keepBytes_ = std::max(position_ + whole, known);
    repositionPending_ = true;
  }
  position_ += whole;
  if (repositionPending_) DropTornTail();
  if (writeBehind_ && position_ >= writtenBack_ + kWriteBehindBytes) {
    file_.StartWriteBack(writtenBack_, position_ - writtenBack_);
    writtenBack_ = position_;
  }
  // Writing over the start of an existing file does not make it longer.
  if (size) *size = std::max(known, position_);
  if (written) *written = whole;
  return result;
}

bool CWriteSide::MoveTo(uint32_t position) {
  if (file_.Seek(position, SEEK_SET) < 0) return false;
  position_ = position;
  // After a move backwards, the next write-back range begins no later than the new position, and
  // position_ - writtenBack_ cannot wrap.
  writtenBack_ = std::min(writtenBack_, position);
  return true;
}

int CWriteSide::GetSize(const std::string& path, uint32_t* size) {
  if (!file_.IsOpen()) {
    errno = EBADF;
    return ReportFileFault(faults_.title, faults_.sizeNoHandle, "Invalid file handle for (%s)", path.c_str());
  }
  // The current position is saved and restored around the seek to the end, so later writes land
  // where they were.
  const int64_t at = file_.Tell();
  if (at < 0) return ReportFileFault(faults_.title, faults_.sizeTell, "Failed to get file pos (%s)", path.c_str());
  const int64_t end = file_.Seek(0, SEEK_END);
  if (end < 0) return ReportFileFault(faults_.title, faults_.sizeSeekEnd, "Failed to seek to EOF (%s)", path.c_str());
  if (file_.Seek(at, SEEK_SET) < 0) {
    return ReportFileFault(faults_.title, faults_.sizeSeekBack, "Failed to seek to file pos (%s)", path.c_str());
  }
  if (size) *size = ClampToFileSize(end);
  return 1;
}

int CWriteSide::Tell(const std::string& path, uint32_t* position) {
  if (!file_.IsOpen()) {
    errno = EBADF;
    return ReportFileFault(faults_.title, faults_.tellNoHandle, "Invalid file handle for (%s)", path.c_str());
  }
  const int64_t at = file_.Tell();
  if (at < 0) return ReportFileFault(faults_.title, faults_.tell, "Failed to get tell pos (%s)", path.c_str());
  if (position) *position = ClampToFileSize(at);
  return 1;
}
