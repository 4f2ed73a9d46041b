#!/usr/bin/env bash
# The README's install after ./run.sh, on a fresh clone of this repository:
# configured and built as run.sh builds (the program's target alone, Release),
# then `cmake --install` to a fresh prefix, which must find everything it puts
# in place. Needs no display. Prints how long it took.
#
#   tools/check-install-after-run.sh
# CMAKE_BUILD_PARALLEL_LEVEL caps the build's jobs; ccache is used when installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s)

git clone -q --no-hardlinks "$root" "$work/tessiro"
build="$work/tessiro/build/release"
cache=()
if command -v ccache >/dev/null; then
  # Paths inside the clone hashed relative to it, so that each run's fresh clone hits.
  export CCACHE_BASEDIR="$work/tessiro"
  cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$work/tessiro" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${cache[@]}" >/dev/null
cmake --build "$build" --target tessiro >/dev/null
"$root/tools/install-and-check.sh" "$build" "$work/prefix"
echo "install after ./run.sh's build on a fresh clone of $(git -C "$work/tessiro" rev-parse --short HEAD):" \
     "$(( $(date +%s) - start )) s"
