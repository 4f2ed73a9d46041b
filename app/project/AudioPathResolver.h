// Where the audio a project names is: as written when that is a regular file
// here, else by its file name in the project's folder, the data folder, then
// the temporary folder (a path of another system, a project moved with its
// audio).
//
// A folder asked for many names is read once, as a listing, instead of being
// asked for each file: a project of thousands of takes would otherwise spend
// its load in system calls. A name the file system itself was asked about is
// kept, so it is asked once however many snippets name it. The answers are
// those of asking for each file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CAudioPathResolver {
 public:
  // Folders asked for this many names are read whole from then on.
  static constexpr size_t kLooksBeforeListing = 32;

  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    size_t hash = 0;
    uint32_t offset = kEmpty;  // of the name in the listing's names
    unsigned char type = 0;
  };
  struct Folder {
    size_t looks = 0;
    bool listed = false;
    // The listing: its names one after another, each ended by a NUL, and a
    // table of them by hash, open addressed with the hash and the file type
    // the listing gave (DT_REG, DT_LNK, ...) in the slot: a look touches one
    // slot and one name, where a table of nodes misses the cache three times
    // and a load asks for tens of thousands of names.
    std::string names;
    std::vector<Slot> slots;

    const Slot* Entry(std::string_view name) const;
  };

  explicit CAudioPathResolver(std::vector<std::string> folders);

  // "" when the file is nowhere.
  std::string Find(std::string_view stored);

  // Lists the folder at path into *folder, on any thread: false when it
  // cannot be read or is too large to list.
  static bool List(const std::string& path, Folder* folder);
  // A listing made ahead (see List), looked in from now on as if this
  // resolver had listed the folder itself.
  void Adopt(std::string_view path, Folder listing);

 private:
  // Texts looked up by views, without making a string for each look.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <typename Value>
  using TextMap = std::pmr::unordered_map<std::pmr::string, Value, TextHash, std::equal_to<>>;

  // What one load looks up lives and goes at once: tens of thousands of names.
  std::pmr::monotonic_buffer_resource arena_;

  // Sets *asked when the file system, not a listing, answered.
  bool IsRegularFile(std::string_view folder, std::string_view name, bool* asked);

  std::vector<std::string> folders_;
  TextMap<std::string> found_{&arena_};  // the answers the file system gave
  TextMap<Folder> listings_{&arena_};
};
