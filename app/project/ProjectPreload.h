// The project named on the command line, read and checked, and the folders
// its audio is in listed, on a thread of its own while the main window is
// built: for a project of thousands of takes that was a good part of the wait
// for the window. What the open then finds is what it would have read itself.
#pragma once

#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ProjectFormat.h"
#include "project/AudioPathResolver.h"

using AudioFolderListings = std::vector<std::pair<std::string, CAudioPathResolver::Folder>>;

struct PreloadedProject {
  bool read = false;  // false: problem says why
  ProjectImage image;
  std::string problem;
  AudioFolderListings listings;
};

// The folders that loading the image would list (those its stored audio paths
// name more than CAudioPathResolver::kLooksBeforeListing times), listed now.
AudioFolderListings ListAudioFolders(const ProjectImage& image);

class CProjectPreload {
 public:
  void Start(const std::string& path);
  // What was read for path, once it is: nothing when no read of path was
  // started, or it was taken already.
  std::optional<PreloadedProject> Take(const std::string& path);

 private:
  std::string path_;
  std::future<PreloadedProject> result_;
};
