#!/usr/bin/env bash
# A private sound server (PipeWire with a null sink and a null source) in a
# runtime folder of its own, for tests and demonstrations on machines without
# sound hardware. Every client that sets XDG_RUNTIME_DIR to the folder reaches
# it through ALSA's "default".
#
#   sound-server.sh start <folder>   session bus, server and session manager
#   sound-server.sh kill <folder>    the server and its session manager die (kill -9), as in a crash
#   sound-server.sh stop <folder>    kill, then the session bus ends too
#
# What reaches the sink: pw-record -P '{ stream.capture.sink = true }' --target tess-sink out.wav
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 start|kill|stop <folder>" >&2; exit 2; }
cmd=$1
dir=$2
conf=$(cd "$(dirname "$0")" && pwd)/pipewire-null.conf
export XDG_RUNTIME_DIR=$dir
export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus

end() {  # end <name> <signal>
  local pidfile=$dir/$1.pid
  [[ -f $pidfile ]] || return 0
  kill "-$2" "$(cat "$pidfile")" 2>/dev/null || true
  rm -f "$pidfile"
}

case $cmd in
  start)
    mkdir -p "$dir"
    chmod 700 "$dir"
    # wireplumber links no stream without a session bus.
    if [[ ! -f $dir/dbus.pid ]]; then
      rm -f "$dir/bus"
      dbus-daemon --session --fork --address="unix:path=$dir/bus" --print-pid >"$dir/dbus.pid"
    fi
    # A crashed server leaves its socket behind.
    rm -f "$dir/pipewire-0" "$dir/pipewire-0.lock"
    setsid pipewire -c "$conf" >"$dir/pipewire.log" 2>&1 </dev/null &
    echo $! >"$dir/pipewire.pid"
    for _ in $(seq 200); do
      [[ -S $dir/pipewire-0 ]] && break
      sleep 0.05
    done
    [[ -S $dir/pipewire-0 ]] || { echo "pipewire did not start: $(cat "$dir/pipewire.log")" >&2; exit 1; }
    setsid wireplumber >"$dir/wireplumber.log" 2>&1 </dev/null &
    echo $! >"$dir/wireplumber.pid"
    # Ready once the session manager has chosen the null sink as the default.
    for _ in $(seq 200); do
      pw-metadata -n default 0 default.audio.sink 2>/dev/null | grep -q tess-sink && exit 0
      sleep 0.05
    done
    echo "the session manager chose no default sink: $(cat "$dir/wireplumber.log")" >&2
    exit 1
    ;;
  kill)
    end wireplumber 9
    end pipewire 9
    ;;
  stop)
    "$0" kill "$dir"
    end dbus TERM
    ;;
  *)
    echo "usage: $0 start|kill|stop <folder>" >&2
    exit 2
    ;;
esac
