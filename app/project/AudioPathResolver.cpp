/*
 * Finds where a stored audio path is now: the path itself when it is absolute and names a regular
 * file, else its last name in each configured folder in turn. IsRegularFile counts the looks at
 * each folder. Past kLooksBeforeListing it reads the folder once with List into a Folder whose
 * Entry answers from memory, and a name absent from that listing is refused with no system call.
 * Links, unknown types and unlisted folders go to stat. Find keeps in found_ only the answers stat
 * gave, and every key lives in arena_.
 */
#include "project/AudioPathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

bool StatsAsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path != "/") path += '/';
  path += name;
  return path;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

CAudioPathResolver::CAudioPathResolver(std::vector<std::string> folders) : folders_(std::move(folders)) {}

bool CAudioPathResolver::List(const std::string& path, Folder* folder) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return false;
  std::vector<std::pair<uint32_t, unsigned char>> at;
  while (const dirent* entry = ::readdir(dir.get())) {
    // Offsets are uint32_t and kEmpty marks a free slot, so the names may not grow to it; the
    // names built so far are dropped.
    if (folder->names.size() >= kEmpty) {  // too large to list: asked file by file
      folder->names.clear();
      return false;
    }
    at.emplace_back(static_cast<uint32_t>(folder->names.size()), entry->d_type);
    folder->names.append(entry->d_name, std::strlen(entry->d_name) + 1);
  }
  // A power of two at least twice the entry count leaves free slots for every probe to stop at:
  // 100 entries go 16, 32, 64, 128, 256 slots.
  size_t size = 16;
  while (size < at.size() * 2) size *= 2;
  folder->slots.assign(size, Slot{});
  for (const auto& [offset, type] : at) {
    // The view runs to the name's NUL, so it hashes the same as the name Entry is later asked for.
    const size_t hash = std::hash<std::string_view>{}(folder->names.c_str() + offset);
    size_t i = hash & (size - 1);
    while (folder->slots[i].offset != kEmpty) i = (i + 1) & (size - 1);
    folder->slots[i] = {hash, offset, type};
  }
  return true;
}

void CAudioPathResolver::Adopt(std::string_view path, Folder listing) {
  listing.listed = true;
  listings_.insert_or_assign(std::pmr::string(path, &arena_), std::move(listing));
}

// Probes from the hash's slot until a free slot, and the stored hash skips most compares. The NUL
// after a match keeps take1 from matching take10. It needs slots as List builds them: a
// power-of-two count with a free slot.
const CAudioPathResolver::Slot* CAudioPathResolver::Folder::Entry(std::string_view name) const {
  const size_t hash = std::hash<std::string_view>{}(name);
  const size_t mask = slots.size() - 1;
  for (size_t i = hash & mask; slots[i].offset != kEmpty; i = (i + 1) & mask) {
    const Slot& slot = slots[i];
    if (slot.hash != hash) continue;
    const size_t offset = slot.offset;
    // Names end with a NUL, which no name holds: the compare stops within the listing.
    if (names.compare(offset, name.size(), name) == 0 && names[offset + name.size()] == '\0') return &slot;
  }
  return nullptr;
}

// A listing tells a regular file from the rest by name; a link, or a file
// system that does not say, is asked after all.
bool CAudioPathResolver::IsRegularFile(std::string_view folder, std::string_view name, bool* asked) {
  if (name.empty()) return false;
  auto at = listings_.find(folder);
  // An unlisted entry is made so the looks at this folder are counted.
  if (at == listings_.end()) at = listings_.try_emplace(std::pmr::string(folder, &arena_)).first;
  Folder& known = at->second;
  // A folder that cannot be read may still be searched: then each file is asked.
  if (!known.listed && ++known.looks > kLooksBeforeListing) known.listed = List(std::string(at->first), &known);
  // Listed and absent is false with no system call, and DT_REG is true. Any other known type, such
  // as a folder, is false. A link, DT_UNKNOWN or an unlisted folder is asked with stat.
  const Slot* entry = known.listed ? known.Entry(name) : nullptr;
  if (known.listed && !entry) return false;
  if (entry && entry->type == DT_REG) return true;
  if (entry && entry->type != DT_LNK && entry->type != DT_UNKNOWN) return false;
  *asked = true;
  return StatsAsRegularFile(Join(folder, name));
}

std::string CAudioPathResolver::Find(std::string_view stored) {
  if (const auto at = found_.find(stored); at != found_.end()) return std::string(at->second);
  bool asked = false;
  std::string found;
  const std::string_view path = stored;
  // /a/b.pcm splits into /a and b.pcm, and /b.pcm into / and b.pcm.
  if (!path.empty() && path[0] == '/') {
    const size_t slash = path.rfind('/');
    if (IsRegularFile(slash == 0 ? std::string_view("/") : path.substr(0, slash), path.substr(slash + 1), &asked)) {
      found = stored;
    }
  }
  // Both separators count, so C:\Takes\t.pcm is searched as t.pcm; a hit as written has already
  // stopped the loop below.
  const size_t cut = path.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  for (size_t i = 0; found.empty() && !name.empty() && i < folders_.size(); ++i) {
    if (!folders_[i].empty() && IsRegularFile(folders_[i], name, &asked)) {
      found = folders_[i] + "/";
      found += name;
    }
  }
  // An empty answer is kept too, so a missing file is not asked about again.
  if (asked) found_.try_emplace(std::pmr::string(stored, &arena_), found);
  return found;
}
