#!/usr/bin/env bash
# The program's --help and --version on a machine with no display: each prints
# its text and ends with 0, where starting the windows would abort.
#
#   without-display.sh PROGRAM
set -uo pipefail
program=$1
failed=0
check() {
  local option=$1 expected=$2 out rc
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" 2>&1)
  rc=$?
  if (( rc != 0 )); then
    echo "tessiro $option without a display ended with $rc:" >&2
    echo "$out" >&2
    failed=1
  elif [[ $(head -n 1 <<<"$out") != $expected ]]; then
    echo "tessiro $option printed, as its first line, '$(head -n 1 <<<"$out")'" >&2
    failed=1
  fi
}
check --version "Tessiro Version [0-9]*.[0-9]*.[0-9]*"
check --help "Usage: tessiro *"
exit $failed
