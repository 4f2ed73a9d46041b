#!/usr/bin/env bash
# Installs the Release build under a fresh prefix, checks that the desktop
# entry, the file types, the icons and the program's data are in place, and
# starts the installed program on a virtual X display with a fresh program
# folder: a first start that opens the intro project from the prefix's data.
#
#   tools/check-install.sh [BUILD_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/release}")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
"$root/tools/install-and-check.sh" "$build" "$prefix"

# Installed, the program takes its data from the prefix's share/tessiro.
"$root/tools/xvfb-screenshot.sh" "$root/build/installed-screenshot.png" "$prefix/bin/tessiro"
