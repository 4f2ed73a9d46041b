/*
 * Makes sure the program folder exists and holds a copy of each regular file shipped in the
 * installed data folder. The constructor walks the shipped tree and hands each file that is absent
 * or of another size to CopyShipped, which writes a uniquely named .part file and replaces the
 * target only once the copy is whole. Failures are collected with the errno that best explains
 * them; ShortageText turns them into one message, and QuietMissingFileReports returns a sink that,
 * while it lives, holds back other reports naming those files.
 */
#include "ProgramFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "FileReplace.h"
#include "Folders.h"
#include "ReportSink.h"

namespace {

namespace fs = std::filesystem;

// A copy under way; what a killed start left is removed by the next.
constexpr const char* kCopyPrefix = ".shipped-";
constexpr const char* kCopySuffix = ".part";

// What the user misses without a shipped file, by its name in the folder.
std::string WhatItIs(const std::string& name) {
  // All four metronome files share one description, so ShortageText names the metronome sounds
  // once however many are missing.
  for (const char* sound : {"metro.dat", "bass.dat", "snare.dat", "hihat.dat"}) {
    if (name == sound) return "the metronome sounds";
  }
  if (name == "Intro.qvk" || name.rfind("QRVD_", 0) == 0) return "the intro project";
  if (name.rfind("manual/", 0) == 0) return "the manual";
  return name;
}

// Copies from into to, which exists; 0, or the errno of the failure. Written
// here rather than by the library, which turns a full disk into an I/O error.
int CopyBytes(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  int cause = out < 0 ? errno : 0;
  std::vector<char> buffer(1 << 16);
  // Reads and writes retry on EINTR, and the inner loop repeats until a short write has put out
  // all got bytes; a read of zero bytes ends the copy with cause 0.
  while (cause == 0) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      cause = got < 0 ? errno : 0;
      break;
    }
    for (ssize_t done = 0; cause == 0 && done < got;) {
      const ssize_t n = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (n < 0 && errno != EINTR) cause = errno;
      if (n > 0) done += n;
    }
  }
  // A failed close of the output counts only if nothing failed before: the first cause is the one
  // returned.
  if (out >= 0 && ::close(out) != 0 && cause == 0) cause = errno;
  ::close(in);
  return cause;
}

bool IsFull(int cause) { return cause == ENOSPC || cause == EDQUOT; }

// Drops the reports that name a file the user was told is missing.
class CQuietSink final : public CReportSink {
 public:
  // Installing itself as the sink here and restoring the previous one in the destructor ties the
  // quieting to this object's lifetime.
  explicit CQuietSink(std::vector<std::string> paths) : paths_(std::move(paths)), previous_(SetReportSink(this)) {}
  ~CQuietSink() override { SetReportSink(previous_); }
  CQuietSink(const CQuietSink&) = delete;
  CQuietSink& operator=(const CQuietSink&) = delete;

  int Show(const ErrorReport& report, const char* caption, BoxIcon icon) override {
    return Known(report) ? kIdOk : previous_->Show(report, caption, icon);
  }
  void Post(const ErrorReport& report) override {
    if (!Known(report)) previous_->Post(report);
  }
  // Only reports are filtered; clipboard requests and notices pass straight through.
  ClipboardStep CopyToClipboard(const std::string& text) override { return previous_->CopyToClipboard(text); }
  void Notice(const char* text, const char* caption) override { previous_->Notice(text, caption); }

 private:
  bool Known(const ErrorReport& report) const {
    // A report is held back when its message contains any missing path as a substring.
    return std::any_of(paths_.begin(), paths_.end(),
                       [&](const std::string& path) { return report.message.find(path) != std::string::npos; });
  }
  std::vector<std::string> paths_;
  CReportSink* previous_;
};

}  // namespace

CProgramFolder::CProgramFolder() : path_(platform::ProgramFolder()) {
  platform::CreateFolder(path_);
  const fs::path shipped = platform::InstalledDataFolder();
  std::error_code error;
  // With no shipped folder, or one that is the program folder itself, there is nothing to copy.
  if (!fs::is_directory(shipped, error) || fs::equivalent(shipped, path_, error)) return;
  for (fs::recursive_directory_iterator it(shipped, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const fs::path target = fs::path(path_) / fs::relative(it->path(), shipped, error);
    if (error) continue;
    // A copy of another size is one a full disk cut short.
    std::error_code sizeError;
    // A size error on either side means the file is copied again.
    if (fs::is_regular_file(target, sizeError) && fs::file_size(target, sizeError) == it->file_size(sizeError) &&
        !sizeError) {
      continue;
    }
    CopyShipped(it->path().string(), target.string());
  }
}

void CProgramFolder::CopyShipped(const std::string& from, const std::string& to) {
  const std::string folder = platform::FolderOfPath(to);
  std::error_code error;
  fs::create_directories(folder, error);
  // Part files left by a start killed mid-copy are cleared before a new one is made.
  platform::RemoveAbandonedUniqueFiles(folder, kCopyPrefix, kCopySuffix);
  platform::CTemporaryFileGuard part(platform::MakeUniqueFile(folder, kCopyPrefix, kCopySuffix));
  int cause = error ? error.value() : 0;
  if (cause == 0 && part.Path().empty()) cause = errno != 0 ? errno : EIO;
  if (cause == 0) cause = CopyBytes(from, part.Path());
  if (cause == 0 && !platform::ReplaceFileWith(part.Path(), to)) cause = errno != 0 ? errno : EIO;
  if (cause == 0) {
    part.Release();
    return;
  }
  // Whole or not at all: a copy cut short by an earlier start goes too.
  platform::RemoveFile(to);
  missing_.push_back(to);
  // The first failure sets cause_, but a full disk replaces it: EACCES then ENOSPC leaves ENOSPC,
  // so the message speaks of the full folder.
  if (cause_ == 0 || IsFull(cause)) cause_ = cause;
}

bool CProgramFolder::Lacks(const std::string& name) const {
  return std::find(missing_.begin(), missing_.end(), path_ + "/" + name) != missing_.end();
}

std::string CProgramFolder::ShortageText() const {
  if (missing_.empty()) return "";
  std::vector<std::string> kinds;
  for (const std::string& path : missing_) {
    // Strips the folder and its slash to get the name WhatItIs expects; std::min keeps substr in
    // range for a shorter path.
    const std::string kind = WhatItIs(path.substr(std::min(path.size(), path_.size() + 1)));
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  std::string what;
  for (size_t i = 0; i < kinds.size(); ++i) {
    // Joins the kinds as a, b and c: commas between, and before the last.
    what += (i == 0 ? "" : i + 1 == kinds.size() ? " and " : ", ") + kinds[i];
  }
  const std::string why = std::strerror(cause_);
  const std::string head = IsFull(cause_) ? "The folder " + path_ + " is full (" + why + "), so Tessiro could not copy " +
                                                what + " there."
                                          : "Tessiro could not copy " + what + " into the folder " + path_ + " (" +
                                                why + ").";
  // Missing metro.dat and bass.dat give the single kind the metronome sounds, so the text says it
  // rather than them.
  const char* them = kinds.size() == 1 ? "it" : "them";
  return head + "\n\nIt runs without " + them + " now, and copies " + them + " there at a later start once it can.";
}

std::unique_ptr<CReportSink> CProgramFolder::QuietMissingFileReports() const {
  if (missing_.empty()) return nullptr;
  return std::make_unique<CQuietSink>(missing_);
}
