#!/usr/bin/env bash
# The idle watcher's goals: memory at rest (Rss and Pss), CPU time at rest scaled
# to 10 minutes, and how soon the saver is on screen once the idle time is reached.
#
#   scripts/bench-idle.sh [REST_SECONDS] [ROUNDS]   (default 120 s, 5 rounds)
#
# At rest: zandoro-idle under Xvfb (MIT-SCREEN-SAVER) with the idle time at 120
# minutes and a mouse movement every 10 s, so it asks the server only when the
# time could be reached; and, where sway runs (as root it needs the user
# "nobody"), under headless sway through its Wayland idle protocol.
# Latency: the real saver, idle time 5 s (one settings minute shortened to 5 s
# with ZANDORO_IDLE_TEST_MINUTE_MS), from the last input to the saver's first
# visible window (xdotool search --onlyvisible --class zandoro-saver), ROUNDS times.
# ZANDORO_BUILD_DIR names another build folder (default build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rest=${1:-120}
rounds=${2:-5}
[[ "$rest" =~ ^[1-9][0-9]*$ && "$rounds" =~ ^[0-9]+$ ]] || { echo "usage: scripts/bench-idle.sh [REST_SECONDS] [ROUNDS]" >&2; exit 2; }
build=${ZANDORO_BUILD_DIR:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
watcher=$build/src/idle/zandoro-idle
saver=$build/src/startup/zandoro-saver
for program in "$watcher" "$saver"; do
  [ -x "$program" ] || { echo "bench-idle: build $program first" >&2; exit 1; }
done

work=$build/bench-idle
rm -rf "$work"
mkdir -p "$work/home/.config/Velmora" "$work/runtime" "$work/bin" "$work/pictures"
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
  XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent-zandoro-bus
unset WAYLAND_DISPLAY
# A saver that does nothing, for the runs at rest.
printf '#!/bin/sh\nexec sleep 1000\n' > "$work/bin/zandoro-saver"
chmod +x "$work/bin/zandoro-saver"
settings=$XDG_CONFIG_HOME/Velmora/zandoro-saver.conf
# The idle minutes, an (empty) image folder so the saver asks for none, and servers
# that refuse at once, so the saver goes online nowhere.
minutes() {
  printf '[CPropertyPageScreenZandoroPV]\niStartWhenIdleMinutes=%s\n[CZandoroPVApp]\nDatabaseFolderPath=%s\n' \
    "$1" "$work/pictures" > "$settings"
  printf '[CContentServer]\n%s\n%s\n' 'strContentServer=http://127.0.0.1:9/' \
    'strPictureServer=http://127.0.0.1:9/bss/' >> "$settings"
}

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done; }
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3> "$work/display" 2> /dev/null &
pids+=($!)
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

# Rss, Pss and private memory (KiB) and CPU seconds (user + system) of a process.
sample() {
  local rss pss private ticks
  rss=$(awk '/^Rss:/ {print $2}' "/proc/$1/smaps_rollup")
  pss=$(awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup")
  private=$(awk '/^Private_(Clean|Dirty):/ {sum += $2} END {print sum}' "/proc/$1/smaps_rollup")
  ticks=$(awk '{print $14 + $15}' "/proc/$1/stat")
  echo "$rss $pss $private $(echo "scale=3; $ticks / $(getconf CLK_TCK)" | bc)"
}

# at_rest NAME PID: waits REST seconds (moving the mouse on X11) and reports.
at_rest() {
  local name=$1 pid=$2 before after
  sleep 2
  before=$(sample "$pid")
  for ((s = 0; s < rest; s += 10)); do
    [ "$name" = X11 ] && xdotool mousemove $((100 + s % 200)) 100
    sleep 10
  done
  after=$(sample "$pid")
  read -r _ _ _ cpu0 <<< "$before"
  read -r rss pss private cpu1 <<< "$after"
  echo "$name at rest: Rss $rss KiB, Pss $pss KiB, private $private KiB, CPU $(echo "scale=3; $cpu1 - $cpu0" | bc) s in $rest s" \
    "= $(echo "scale=3; ($cpu1 - $cpu0) * 600 / $rest" | bc) s per 10 minutes"
}

minutes 120
PATH=$work/bin:$PATH "$watcher" 2> "$work/x11.log" &
pids+=($!)
at_rest X11 $!
kill "${pids[-1]}"; wait "${pids[-1]}" 2> /dev/null || true

if command -v sway > /dev/null; then
  swayrun=()
  # sway's own runtime folder: as root it belongs to "nobody".
  mkdir -m 700 "$work/sway-runtime"
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$work/sway-runtime"
    swayrun=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  printf 'output HEADLESS-1 resolution 1280x800\n' > "$work/sway.conf"
  env -u DISPLAY XDG_RUNTIME_DIR=$work/sway-runtime WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    "${swayrun[@]}" sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 &
  pids+=($!)
  for ((i = 0; i < 100; ++i)); do
    socket=$(cd "$work/sway-runtime" && ls wayland-? 2> /dev/null | head -1 || true)
    [ -n "$socket" ] && break
    sleep 0.1
  done
  if [ -n "$socket" ]; then
    env -u DISPLAY WAYLAND_DISPLAY=$work/sway-runtime/$socket PATH=$work/bin:$PATH "$watcher" 2> "$work/sway-watcher.log" &
    pids+=($!)
    sleep 1
    at_rest "sway ($(grep -o 'Wayland [a-z_0-9-]*' "$work/sway-watcher.log" | head -1))" $!
    kill "${pids[-1]}"; wait "${pids[-1]}" 2> /dev/null || true
  else
    echo "sway did not start; see $work/sway.log"
  fi
fi

# Latency with the real saver: an image folder is not needed for its first window.
minutes 1
ZANDORO_IDLE_TEST_MINUTE_MS=5000 PATH=$(dirname "$saver"):$PATH "$watcher" 2> "$work/latency.log" &
pids+=($!)
for ((round = 1; round <= rounds; ++round)); do
  # The saver of the round before ends on this input, which also starts the idle time.
  xdotool mousemove 10 10 && sleep 0.3 && xdotool mousemove 300 300
  start=$(date +%s.%N)
  while xdotool search --onlyvisible --class zandoro-saver > /dev/null 2>&1; do sleep 0.01; done
  while ! xdotool search --onlyvisible --class zandoro-saver > /dev/null 2>&1; do sleep 0.01; done
  shown=$(date +%s.%N)
  echo "round $round: saver on screen $(echo "scale=3; $shown - $start - 5" | bc) s after the idle time"
done
xdotool mousemove 10 10 && sleep 0.3 && xdotool mousemove 300 300
