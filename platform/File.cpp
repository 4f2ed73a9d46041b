/*
 * Wraps a POSIX descriptor in a move-only owner that closes it on destruction, and moves whole
 * buffers through read, write, pread and pwrite despite short transfers and signal interruptions.
 * In ReadRegular mode, Open checks the path's type before opening and checks the opened object
 * again, so a FIFO or device is refused without blocking. ReadRegularFile chains Open, Size and
 * one positional read of at most limit bytes. CMappedFile maps an open CFile read-only and shared,
 * and unmaps on Unmap or destruction.
 */
#include "File.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {

// A moved-from object holds -1, so a descriptor is closed by one owner only.
CFile::~CFile() {
  if (fd_ >= 0) ::close(fd_);
}

CFile::CFile(CFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

CFile& CFile::operator=(CFile&& other) noexcept {
  // Without this check a self-move would close the descriptor it is about to take back.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

namespace {

// Sets errno to EISDIR for a directory and EINVAL for any other non-regular type, as ReadRegular
// promises.
bool RefuseUnlessRegular(mode_t mode) {
  if (S_ISREG(mode)) return true;
  errno = S_ISDIR(mode) ? EISDIR : EINVAL;
  return false;
}

}  // namespace

bool CFile::Open(const std::string& path, Mode mode) {
  // A second Open on an open object fails with EBUSY instead of leaking or replacing the
  // descriptor.
  if (fd_ >= 0) {
    errno = EBUSY;
    return false;
  }
  // When stat itself fails the check is skipped, so a missing path reaches open and fails there
  // with open's errno, such as ENOENT.
  struct stat info;
  // Opening a FIFO blocks until a writer comes, and opening a device may act on it.
  if (mode == Mode::ReadRegular && ::stat(path.c_str(), &info) == 0 && !RefuseUnlessRegular(info.st_mode)) {
    return false;
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    // Non-blocking in case the name was swapped for a FIFO after the check.
    case Mode::ReadRegular: flags |= O_RDONLY | O_NONBLOCK | O_NOCTTY; break;
    case Mode::ReadWrite: flags |= O_RDWR | O_CREAT; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  // open is retried while a signal interrupts it.
  int fd;
  do {
    // The 0666 mode only matters when O_CREAT creates the file, and the process umask is taken off
    // it.
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // fstat checks the object actually opened, since the name may have changed after stat;
  // O_NONBLOCK is then cleared so later reads block normally.
  if (mode == Mode::ReadRegular) {
    if (::fstat(fd, &info) != 0 || !RefuseUnlessRegular(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      // close may overwrite errno, so the failing check's cause is saved and restored for the
      // caller.
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
  }
  fd_ = fd;
  return true;
}

bool CFile::Close() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  // The object counts as closed whatever close returns.
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0;
}

namespace {

// Moves bytes in as many calls as the kernel needs, retrying on signals; stops
// at the end of the file, and at a call that moved nothing so a write cannot spin.
template <typename Step>
int64_t Transfer(size_t bytes, Step step) {
  // A 10000-byte write taken as 4096, 4096 and 1808 ends with 10000 after three calls; a read that
  // meets the end after 3000 bytes returns 3000. An error after a partial transfer returns -1, and
  // the bytes already moved go unreported.
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n = step(done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

// The position of the next step: offset 100 after 4096 bytes gives 4196.
off_t At(int64_t offset, size_t done) { return static_cast<off_t>(offset + static_cast<int64_t>(done)); }

}  // namespace

int64_t CFile::Read(void* buffer, size_t bytes) {
  char* to = static_cast<char*>(buffer);
  return Transfer(bytes, [&](size_t done) { return ::read(fd_, to + done, bytes - done); });
}

int64_t CFile::Write(const void* buffer, size_t bytes) {
  const char* from = static_cast<const char*>(buffer);
  return Transfer(bytes, [&](size_t done) { return ::write(fd_, from + done, bytes - done); });
}

int64_t CFile::ReadAt(void* buffer, size_t bytes, int64_t offset) const {
  char* to = static_cast<char*>(buffer);
  return Transfer(bytes, [&](size_t done) { return ::pread(fd_, to + done, bytes - done, At(offset, done)); });
}

int64_t CFile::WriteAt(const void* buffer, size_t bytes, int64_t offset) {
  const char* from = static_cast<const char*>(buffer);
  return Transfer(bytes, [&](size_t done) { return ::pwrite(fd_, from + done, bytes - done, At(offset, done)); });
}

int64_t CFile::Seek(int64_t offset, int whence) {
  return static_cast<int64_t>(::lseek(fd_, static_cast<off_t>(offset), whence));
}

int64_t CFile::Tell() const { return static_cast<int64_t>(::lseek(fd_, 0, SEEK_CUR)); }

int64_t CFile::Size() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool CFile::Truncate(int64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

void CFile::StartWriteBack(int64_t offset, int64_t bytes) {
  ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(bytes), SYNC_FILE_RANGE_WRITE);
}

bool CFile::Flush() {
  // EINVAL and EROFS count as success.
  if (::fsync(fd_) == 0) return true;
  // A device or pipe has no cache of its own to flush.
  return errno == EINVAL || errno == EROFS;
}

bool ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, int64_t* size) {
  // Cleared first so every failure leaves the vector empty.
  bytes->clear();
  CFile file;
  if (!file.Open(path, CFile::Mode::ReadRegular)) return false;
  const int64_t length = file.Size();
  if (length < 0) return false;
  if (size) *size = length;
  // With limit 65536, a 1048576-byte file reads 65536 bytes and *size gets 1048576; a 100-byte
  // file reads all 100.
  bytes->resize(static_cast<size_t>(std::min<uint64_t>(limit, static_cast<uint64_t>(length))));
  const int64_t got = file.ReadAt(bytes->data(), bytes->size(), 0);
  if (got < 0) {
    bytes->clear();
    return false;
  }
  bytes->resize(static_cast<size_t>(got));  // a file cut meanwhile gives what it still holds
  return true;
}

CMappedFile::~CMappedFile() {
  if (data_) ::munmap(const_cast<uint8_t*>(data_), length_);
}

bool CMappedFile::Map(const CFile& file, size_t length) {
  // Mapping over an existing view, a zero length or a closed file is refused with EINVAL.
  if (data_ || length == 0 || !file.IsOpen()) {
    errno = EINVAL;
    return false;
  }
  void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, file.Handle(), 0);
  if (p == MAP_FAILED) return false;
  data_ = static_cast<const uint8_t*>(p);
  length_ = length;
  return true;
}

bool CMappedFile::Unmap() {
  if (!data_) {
    errno = EINVAL;
    return false;
  }
  // The members are reset even when munmap fails, so the object can map again.
  const bool ok = ::munmap(const_cast<uint8_t*>(data_), length_) == 0;
  data_ = nullptr;
  length_ = 0;
  return ok;
}

}  // namespace platform
