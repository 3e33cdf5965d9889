#!/usr/bin/env bash
# Memory of the full-screen saver on one or more monitors: `zandoro-saver -s`
# under Xvfb (with openbox) at a picture every 10 s on the photographs of
# mate-backgrounds, optionally enlarged to 12 MP (4000 x 3000), news and weather
# from the reference content server (so both panels exist), with the other
# monitors black (0), showing their own slideshows (1) or the same picture (2).
# Each further monitor is a further X screen of the same size (Xvfb places
# Xinerama heads on top of each other, so they would not be monitors side by
# side). Reports the peak resident memory (VmHWM) and the resident memory at
# the end, and keeps a screenshot of every screen.
#
#   scripts/measure-monitors.sh WIDTHxHEIGHT MONITORS MODE [SECONDS] [12mp]
#
# With ZANDORO_MEASURE_OFFSCREEN=1 the saver runs on Qt's offscreen platform with
# the monitors side by side instead (no X server, no screenshots): separate X
# screens hand the activation around as windows appear, which ends the saver.
#
# ZANDORO_BUILD_DIR names another build folder (default build), ZANDORO_SAVER
# another program to measure (an older build). The results stay in
# <build>/monitors-WIDTHxHEIGHT-MONITORS-MODE: screen<N>.png, saver.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/measure-monitors.sh WIDTHxHEIGHT MONITORS MODE [SECONDS] [12mp]"
size=${1:?$usage}
monitors=${2:?$usage}
mode=${3:?$usage}
duration=${4:-35}
large=${5:-}
[[ "$size" =~ ^[0-9]+x[0-9]+$ && "$monitors" =~ ^[1-4]$ && "$mode" =~ ^[0-2]$ && "$duration" =~ ^[0-9]+$ ]] \
  || { echo "$usage" >&2; exit 2; }
build=${ZANDORO_BUILD_DIR:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
saver=${ZANDORO_SAVER:-$build/src/startup/zandoro-saver}
photos=/usr/share/backgrounds/mate/nature
[ -x "$saver" ] || { echo "measure-monitors: build $saver first" >&2; exit 1; }
[ -d "$photos" ] || { echo "measure-monitors: needs the photographs of mate-backgrounds ($photos)" >&2; exit 1; }

work=$build/monitors-$size-$monitors-$mode${large:+-$large}
# shellcheck source=scripts/saver-run.sh
source "$root/scripts/saver-run.sh"
saver_run_prepare
saver_run_catalogue "$large"
saver_run_settings "iOtherMonitors=$mode"

if [ "${ZANDORO_MEASURE_OFFSCREEN:-}" = 1 ]; then
  width=${size%x*} height=${size#*x} list=""
  for ((n = 0; n < monitors; n++)); do
    list+="${list:+,}{\"name\": \"m$n\", \"x\": $((n * width)), \"y\": 0, \"width\": $width, \"height\": $height, \"logicalDpi\": 96, \"dpr\": 1}"
  done
  printf '{"screens": [%s]}' "$list" > "$work/screens.json"
  QT_QPA_PLATFORM="offscreen:configfile=$work/screens.json" "$saver" -s > "$work/saver.log" 2>&1 &
  saverpid=$!
  sleep "$duration"
  kill -0 "$saverpid" 2> /dev/null || { echo "measure-monitors: the saver ended early (see $work/saver.log)" >&2; exit 1; }
  peak=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$saverpid/status")
  rss=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$saverpid/status")
  printf '%s, %d monitor(s) offscreen, mode %d%s: peak %.1f MB, resident at the end %.1f MB (load %s)\n' \
    "$size" "$monitors" "$mode" "${large:+, $large pictures}" "$(echo "$peak / 1024" | bc -l)" \
    "$(echo "$rss / 1024" | bc -l)" "$(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

screens=()
for ((n = 0; n < monitors; n++)); do screens+=(-screen "$n" "${size}x24"); done
saver_run_xvfb "${screens[@]}"

"$saver" -s > "$work/saver.log" 2>&1 &
saverpid=$!
sleep "$duration"
kill -0 "$saverpid" 2> /dev/null || { echo "measure-monitors: the saver ended early (see $work/saver.log)" >&2; exit 1; }
for ((n = 0; n < monitors; n++)); do import -display "$display.$n" -window root "$work/screen$n.png"; done
kib() { awk -v k="$2" '$1 == k":" { print $2 }' "$1"; }
peak=$(kib "/proc/$saverpid/status" VmHWM)
rss=$(kib "/proc/$saverpid/status" VmRSS)
printf '%s, %d monitor(s), mode %d%s: peak %.1f MB, resident at the end %.1f MB (load %s)\n' \
  "$size" "$monitors" "$mode" "${large:+, $large pictures}" "$(echo "$peak / 1024" | bc -l)" \
  "$(echo "$rss / 1024" | bc -l)" "$(cut -d' ' -f1-3 /proc/loadavg)"
