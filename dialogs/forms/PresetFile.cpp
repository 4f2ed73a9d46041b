/*
 * Reads and writes preset files: one file per effect key, made of fixed-size records laid end to
 * end. Each record holds a name of kPresetNameBytes, then 4-byte fields from offset
 * kPresetLockOffset whose count and kinds come from that key's entry in kLayouts. Reading checks
 * each record against its layout, keeps the sound ones, and flags the file as partly unreadable
 * when any are dropped, cut short or over the limit. Writing fills a temporary file beside the
 * target and only then replaces the target, so a failed write leaves the old file.
 */
#include "PresetFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "AudioLoop.h"
#include "ByteFields.h"
#include "File.h"
#include "FileReplace.h"

namespace forms {
namespace {

// What each 4-byte field after the name holds, in order: 'b' a 0/1 flag, 'k' a
// kind (1 or 2), 'f' a float that must be a number, 'x' a float that may carry
// no meaning (the unused unit of a pitch).
struct Layout {
  const char* key;
  const char* fields;
};
const Layout kLayouts[] = {
    {"fade", "bffbbffbbb"},
    {"reverb", "bffbbffbbffffff"},
    {"echo", "bffbbffbbffff"},
    {"flange", "bffbbffbbffffffff"},
    {"chorus", "bffbbffbbffffffff"},
    {"stretch_compress", "bff"},
    {"pitch_shift", "bxxxxkk"},
    {"equalizer", "bbffffffffffffffffffffbbbbbbbbbbbbbbbbbbbb"},
};

// An unknown key has no layout, and callers treat it as a record size of 0.
const Layout* LayoutOf(const std::string& key) {
  for (const Layout& layout : kLayouts) {
    if (key == layout.key) return &layout;
  }
  return nullptr;
}

bool Sound(const CPresetRecord& record, const Layout& layout) {
  uint32_t offset = kPresetLockOffset;
  // Field i of a layout sits at kPresetLockOffset + 4 * i; 'x' fields are not checked.
  for (const char* kind = layout.fields; *kind; ++kind, offset += 4) {
    const int32_t i = record.Int(offset);
    if (*kind == 'b' && i != 0 && i != 1) return false;
    if (*kind == 'k' && i != 1 && i != 2) return false;
    if (*kind == 'f' && !std::isfinite(record.Float(offset))) return false;
  }
  return true;
}

}  // namespace

std::string CPresetRecord::Name() const {
  // The name stops at its first zero byte, and at most kPresetNameBytes - 1 bytes are read.
  const size_t n = std::min(bytes_.size(), kPresetNameBytes - 1);
  const auto* text = reinterpret_cast<const char*>(bytes_.data());
  return std::string(text, strnlen(text, n));
}

void CPresetRecord::SetName(const std::string& name) {
  const std::string kept = CutText(name, std::min(kPresetNameBytes - 1, bytes_.size()));
  // The whole name area is zeroed first, so the shorter kept text always leaves a terminating zero
  // after it.
  std::memset(bytes_.data(), 0, std::min(kPresetNameBytes, bytes_.size()));
  std::memcpy(bytes_.data(), kept.data(), kept.size());
}

int32_t CPresetRecord::Int(uint32_t offset) const {
  // A field outside the record reads as zero, and the setters below ignore it.
  return offset + 4 <= bytes_.size() ? bytes::GetI32(bytes_.data() + offset) : 0;
}
float CPresetRecord::Float(uint32_t offset) const {
  return offset + 4 <= bytes_.size() ? bytes::GetF32(bytes_.data() + offset) : 0.0f;
}
void CPresetRecord::SetInt(uint32_t offset, int32_t value) {
  if (offset + 4 <= bytes_.size()) bytes::PutI32(bytes_.data() + offset, value);
}
void CPresetRecord::SetFloat(uint32_t offset, float value) {
  if (offset + 4 <= bytes_.size()) bytes::PutF32(bytes_.data() + offset, value);
}

size_t PresetRecordBytes(const std::string& key) {
  const Layout* layout = LayoutOf(key);
  // "stretch_compress" has three fields, so its record is kPresetLockOffset + 12 bytes.
  return layout ? kPresetLockOffset + 4 * std::strlen(layout->fields) : 0;
}

std::string PresetFilePath(const std::string& folder, const std::string& key) { return folder + "/" + key + ".prt"; }

PresetFileContents ParsePresetBytes(const uint8_t* bytes, size_t count, const std::string& key, size_t room) {
  PresetFileContents contents;
  const Layout* layout = LayoutOf(key);
  if (!layout) return contents;
  const size_t size = PresetRecordBytes(key);
  for (size_t at = 0; at < count; at += size) {
    // A trailing fragment shorter than a record, or more records than room allows, ends the read
    // and marks the file.
    if (at + size > count || contents.records.size() >= room) {
      contents.partlyUnreadable = true;
      break;
    }
    CPresetRecord record(size);
    std::memcpy(record.Bytes().data(), bytes + at, size);
    // Forces a terminator so a name read from disk can never run into the fields.
    record.Bytes()[kPresetNameBytes - 1] = 0;
    if (Sound(record, *layout)) {
      contents.records.push_back(std::move(record));
    } else {
      // An unsound record is dropped but reading goes on to the next.
      contents.partlyUnreadable = true;
    }
  }
  return contents;
}

PresetFileContents ReadPresetFile(const std::string& path, const std::string& key, size_t room) {
  const size_t size = PresetRecordBytes(key);
  if (size == 0) return {};
  // No list holds more records than that, so a file is never read beyond them.
  std::vector<uint8_t> bytes;
  int64_t length = 0;
  if (!platform::ReadRegularFile(path, kMaxPresets * size, &bytes, &length)) {
    PresetFileContents none;
    // A missing file is simply an empty list; any other failure is reported as unreadable.
    none.partlyUnreadable = errno != ENOENT;
    return none;
  }
  PresetFileContents contents = ParsePresetBytes(bytes.data(), bytes.size(), key, room);
  // Bytes beyond the kMaxPresets-record cap were left unread, so the file is marked.
  if (length > static_cast<int64_t>(bytes.size())) contents.partlyUnreadable = true;
  return contents;
}

PresetWrite WritePresetFile(const std::string& path, const std::vector<CPresetRecord>& records) {
  // Through a link: the file it names is replaced, and the link stays.
  const std::string target = platform::ReplacedFile(platform::AbsolutePath(path));
  // The guard removes the temporary file on every early return below; Release keeps it only after
  // it has replaced the target.
  platform::CTemporaryFileGuard temporary(platform::MakeUniqueFile(platform::FolderOfPath(target), ".presets", ".tmp"));
  if (temporary.Path().empty()) return PresetWrite::NotOpened;
  platform::CFile file;
  if (!file.Open(temporary.Path(), platform::CFile::Mode::Create)) return PresetWrite::NotOpened;
  for (const CPresetRecord& record : records) {
    const auto size = static_cast<int64_t>(record.Bytes().size());
    // A short write counts as failure, and the target is left untouched.
    if (file.Write(record.Bytes().data(), record.Bytes().size()) != size) return PresetWrite::NotWritten;
  }
  if (!file.Close() || !platform::ReplaceFileWith(temporary.Path(), target)) return PresetWrite::NotWritten;
  temporary.Release();
  return PresetWrite::Written;
}

}  // namespace forms
