/*
 * Gives each test a fresh, uniquely named temporary folder that is removed with its contents on
 * destruction, and lists a folder's entries with their sizes.
 */
#include "TempFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "Folders.h"

namespace tessiro::test {

CTempFolder::CTempFolder() {
  std::string pattern = platform::TemporaryFolder() + "/tessiro-test-XXXXXX";
  // mkdtemp replaces XXXXXX in place, leaving the created path in pattern.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

CTempFolder::~CTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::map<std::string, uintmax_t> FilesAndSizes(const std::string& folder) {
  std::map<std::string, uintmax_t> files;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    // Non-regular entries, such as subfolders, get size 0.
    files[entry.path().filename().string()] = entry.is_regular_file() ? entry.file_size() : 0;
  }
  return files;
}

}  // namespace tessiro::test
