#!/usr/bin/env bash
# Measures the hosted saver (zandoro-saver --root) as a screen-saver host runs it:
#   - memory: the proportional set size (Pss: shared pages split between the
#     processes that map them) of one hosted saver, and the sum over two that run
#     at once on one image folder, as xscreensaver runs one per monitor;
#   - end: the time from SIGTERM (how the host ends a hack) to the process's exit;
#   - the full-screen saver (-s) with the automatic wallpaper change on, best fit,
#     and a desktop that cannot be reached (Plasma without a session bus): SIGTERM
#     while the picture is converted (1 s in), and after the failure was reported
#     (4 s in), to the process's exit.
# Under Xvfb at 1920 x 1080, on the photographs of mate-backgrounds when present.
#
#   scripts/measure-hosts.sh [ROUNDS]     (default 5 rounds of the SIGTERM timing)
# ZANDORO_BUILD_DIR names another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZANDORO_BUILD_DIR:-build}
saver=$root/$build/src/startup/zandoro-saver
rounds=${1:-5}
[ -x "$saver" ] || { echo "measure-hosts: build $saver first" >&2; exit 1; }

work=$(mktemp -d "${XDG_CACHE_HOME:-$HOME/.cache}/zandoro-measure-XXXXXX")
pids=()
xvfb=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# An image folder of its own, with settings of its own.
pictures=$work/pictures
mkdir -p "$pictures" "$work/config/Velmora" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
shopt -s nullglob
photos=(/usr/share/backgrounds/mate/nature/*.jpg)
[ ${#photos[@]} -gt 0 ] || photos=("$root/resources/image_test_picture.jpg")
entries=""
for i in "${!photos[@]}"; do
  cp "${photos[$i]}" "$pictures/p$i.jpg"
  entries+="<ENTRY d=\"Picture $i\" f=\"$(stat -c %s "$pictures/p$i.jpg")\" ft=\"$(( $(date +%s) - 3600 * (i + 1) ))\""
  entries+=" l=\"http://pictures.zandoro.example/bss/p$i.jpg\" n=\"$pictures/p$i.jpg\"/>"
done
printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<DATABASE>%s</DATABASE>' "$entries" > "$pictures/pic_info.xml"
cat > "$work/config/Velmora/zandoro-saver.conf" <<CONF
[CZandoroPVApp]
DatabaseFolderPath=$pictures

[CPropertyPageImages]
bCheckAutoConnect2NetPictures=1
CONF
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/runtime/no-bus QT_QPA_PLATFORM=xcb
unset XSCREENSAVER_WINDOW

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5> "$work/display" 2> /dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")

pss_kib() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup"; }

# The resident memory of the processes given, in KiB, each physical page counted
# once: pages the processes share (the libraries' code, the program's) count once,
# as the machine holds them once; their own buffers and the window buffers they
# share with the X server count in full. Needs root (physical page numbers) and
# python3; prints nothing otherwise.
union_kib() {
  [ "$(id -u)" -eq 0 ] && command -v python3 > /dev/null || return 0
  python3 - "$@" <<'PY'
import struct, sys
frames = set()
for pid in sys.argv[1:]:
    with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for line in maps:
            start, end = (int(x, 16) for x in line.split()[0].split("-"))
            if start >= 1 << 47:
                continue
            pagemap.seek(start // 4096 * 8)
            data = pagemap.read((end - start) // 4096 * 8)
            for (entry,) in struct.iter_unpack("<Q", data):
                if entry >> 63 & 1:
                    frames.add(entry & ((1 << 55) - 1))
print(len(frames) * 4)
PY
}

# Starts `count` hosted savers and lets them show a picture; sets `measured` to
# their Pss sum in KiB. (No command substitution: the savers are children of
# this shell, so that it can wait for them.)
measured=0
union=
run_hosted() {
  local count=$1
  measured=0
  pids=()
  for _ in $(seq "$count"); do
    "$saver" --root > /dev/null 2>&1 &
    pids+=($!)
  done
  sleep 6
  for pid in "${pids[@]}"; do measured=$((measured + $(pss_kib "$pid"))); done
  union=$(union_kib "${pids[@]}")
}

# Ends the running savers with SIGTERM one after the other; adds each time in ms
# to `times`.
times=""
end_hosted() {
  local pid start end
  for pid in "${pids[@]}"; do
    start=$(date +%s%N)
    kill -TERM "$pid"
    wait "$pid" || true
    end=$(date +%s%N)
    times+=" $(( (end - start) / 1000000 ))"
  done
  pids=()
}

run_hosted 1
one=$measured
one_union=$union
end_hosted
run_hosted 2
two=$measured
two_union=$union
end_hosted
for _ in $(seq "$rounds"); do
  run_hosted 1
  end_hosted
done

# The full-screen saver while its automatic wallpaper change runs and fails; ends
# each run with SIGTERM `after` seconds in, adds the time in ms to `wallpaper_times`.
wallpaper_times=""
end_during_wallpaper() {
  local after=$1 pid start end
  local conf=$work/config/Velmora/zandoro-saver.conf
  # The change is due again: no stamp in its section.
  awk '/^\[/ { section = $0 } !(section == "[CPropertyPageWallpaper]" && /^strLastUpdate=/)' "$conf" > "$conf.new"
  mv "$conf.new" "$conf"
  XDG_CURRENT_DESKTOP=KDE "$saver" -s > /dev/null 2>&1 &
  pid=$!
  pids=("$pid")
  sleep "$after"
  start=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" || true
  end=$(date +%s%N)
  pids=()
  wallpaper_times+=" $(( (end - start) / 1000000 ))"
}
cat >> "$work/config/Velmora/zandoro-saver.conf" <<CONF

[CPropertyPageWallpaper]
bAutoCycleWallpaper=1

[CWallpaperHelper]
BestFit=1
CONF
for _ in $(seq "$rounds"); do
  end_during_wallpaper 1
  end_during_wallpaper 4
done

echo "memory (Pss), one hosted saver:  $((one / 1024)) MiB"
echo "memory (Pss), two hosted savers: $((two / 1024)) MiB ($(awk "BEGIN { printf \"%.2f\", $two / $one }") x one)"
if [ -n "$one_union" ]; then
  echo "memory (pages counted once), one hosted saver:  $((one_union / 1024)) MiB"
  echo "memory (pages counted once), two hosted savers: $((two_union / 1024)) MiB ($(awk "BEGIN { printf \"%.2f\", $two_union / $one_union }") x one)"
fi
echo "SIGTERM to exit, ms:$times"
echo "SIGTERM to exit during a failing wallpaper change (1 s in, 4 s in, alternating), ms:$wallpaper_times"
