#!/usr/bin/env bash
# Installs a build with `cmake --install` under a prefix, without building
# anything first, and checks that the program, its libraries, its data, the
# desktop entry, the file types and the icons are in place, and that the
# installed program loads its libraries from the prefix.
#
#   tools/install-and-check.sh BUILD_FOLDER PREFIX
set -euo pipefail
build=$(realpath -m "$1")
prefix=$(realpath -m "$2")

cmake --install "$build" --prefix "$prefix" >/dev/null

missing=0
for f in bin/tessiro share/applications/tessiro.desktop share/mime/packages/tessiro.xml \
         share/icons/hicolor/48x48/apps/tessiro.png share/tessiro/Intro.qvk share/tessiro/metro.dat \
         share/tessiro/manual/index.html; do
  [[ -s "$prefix/$f" ]] || { echo "not installed: $f" >&2; missing=1; }
done
(( missing == 0 )) || exit 1
if ldd "$prefix/bin/tessiro" | grep -q "not found"; then
  echo "the installed program misses libraries:" >&2
  ldd "$prefix/bin/tessiro" | grep "not found" >&2
  exit 1
fi
if ldd "$prefix/bin/tessiro" | grep -F "$build" >&2; then
  echo "the installed program loads libraries from the build folder" >&2
  exit 1
fi
echo "installed under $prefix: program, libraries, data, desktop entry, file types and icons"
