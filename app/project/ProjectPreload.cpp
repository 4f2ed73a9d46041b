#include "project/ProjectPreload.h"

#include <exception>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "ProjectFiles.h"

namespace {

void CountFolder(const std::string& stored, std::unordered_map<std::string_view, size_t>* looks) {
  // Only a path as written is looked for in its own folder; a bare name only in the search folders.
  if (stored.empty() || stored[0] != '/') return;
  const size_t slash = stored.rfind('/');
  ++(*looks)[slash == 0 ? std::string_view("/") : std::string_view(stored).substr(0, slash)];
}

void CountSegment(const ProjectSegmentRecord& segment, std::unordered_map<std::string_view, size_t>* looks) {
  CountFolder(segment.pcmPath, looks);
  CountFolder(segment.pekPath, looks);
}

}  // namespace

AudioFolderListings ListAudioFolders(const ProjectImage& image) {
  std::unordered_map<std::string_view, size_t> looks;
  for (const ProjectLoopRecord& loop : image.loops) CountSegment(loop.segment, &looks);
  for (const ProjectTrackRecord& track : image.tracks) {
    for (const ProjectSnippetRecord& snippet : track.snippets) {
      if (snippet.IsExtended()) CountSegment(snippet.segment, &looks);
    }
  }
  AudioFolderListings listings;
  for (const auto& [folder, count] : looks) {
    if (count <= CAudioPathResolver::kLooksBeforeListing) continue;
    CAudioPathResolver::Folder listing;
    if (CAudioPathResolver::List(std::string(folder), &listing)) listings.emplace_back(folder, std::move(listing));
  }
  return listings;
}

void CProjectPreload::Start(const std::string& path) {
  try {
    result_ = std::async(std::launch::async, [path] {
      PreloadedProject preloaded;
      preloaded.read = ReadProjectFile(path, &preloaded.image, &preloaded.problem);
      if (preloaded.read) preloaded.listings = ListAudioFolders(preloaded.image);
      return preloaded;
    });
    path_ = path;
  } catch (const std::system_error&) {
    // No thread to spare: the open reads the file itself.
  }
}

std::optional<PreloadedProject> CProjectPreload::Take(const std::string& path) {
  if (!result_.valid() || path != path_) return std::nullopt;
  try {
    return result_.get();
  } catch (const std::exception&) {
    // Whatever went wrong there happens again, and is met, where the open reads the file itself.
    return std::nullopt;
  }
}
