// The one argument of an asset generator: the folder it writes into.
#pragma once

#include <cstdio>

// The folder named on the command line, or null after saying how to call the tool.
inline const char* FolderArgument(int argc, char** argv) {
  if (argc == 2) return argv[1];
  std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
  return nullptr;
}
