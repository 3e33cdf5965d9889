#!/usr/bin/env bash
# Online benchmarks of bench/README.md, against the reference content server:
#   1. `zandoro-tool update` of 100 new pictures of about 850 KB into an image folder
#      whose catalogue holds 1,000 entries, through a line of 10 MB/s per connection,
#      against curl fetching the same 100 files in one process (keep-alive);
#   2. the same without the line, where the transfer takes under a millisecond per
#      picture: what is left is the work per picture (check, store, catalogue);
#   3. a list offering 200,000 pictures, cut to three by a count limit;
#   4. the saver under Xvfb: its peak memory during an update of the 100 pictures
#      through the line, and how long it takes to end after a mouse move while a
#      picture download is stalled (a line of one byte a second), and how long the
#      saver under a screen-saver host (--root) takes to end on SIGTERM then.
# Each case runs three times; the peak resident memory of the tool is reported.
# Installs what it needs: the photographs of mate-backgrounds, curl, GNU time.
# Usage: scripts/bench-online.sh   (build folder build-bench, or $ZANDORO_BENCH_BUILD)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/deps.sh mate-backgrounds curl time

build=${ZANDORO_BENCH_BUILD:-build-bench}
case "$build" in /*) ;; *) build=$root/$build ;; esac
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZANDORO_BENCH=ON > /dev/null
cmake --build "$build" --target zandoro-tool zandoro-saver zandoro_throttle_proxy
tool=$build/src/app/tool/zandoro-tool
[ -x "$tool" ] || tool=$build/src/tool/zandoro-tool
proxy=$build/bench/online/zandoro_throttle_proxy
saver=$build/src/app/zandoro-saver
[ -x "$saver" ] || saver=$build/src/startup/zandoro-saver

work=${XDG_CACHE_HOME:-$HOME/.cache}/zandoro-bench-online
rm -rf "$work"
mkdir -p "$work/content/bss/bench" "$work/config/Velmora"
photo=/usr/share/backgrounds/mate/nature/TwoWings.jpg # 881,400 bytes
small=/usr/share/backgrounds/mate/nature/FreshFlower.jpg

# 100 pictures of about 850 KB on offer, newest first.
now=$(date +%s)
list="<PICTURES><ENTRY txt=\"Benchmark\"><DIR dir=\"bench\">"
urls=()
for i in $(seq -w 0 99); do
  cp "$photo" "$work/content/bss/bench/p$i.jpg"
  list+="<JPG n=\"p$i.jpg\" ft=\"$((now - 10#$i))\" f=\"$(stat -c %s "$photo")\"/>"
  urls+=("bss/bench/p$i.jpg")
done
echo "$list</DIR></ENTRY></PICTURES>" > "$work/content/list.xml"

server=$(scripts/content-server.sh start --prefix "$work/server" --content "$work/content")
server_port=${server##*:}
proxy_pid=
xvfb_pid=
cleanup() {
  [ -n "$proxy_pid" ] && kill "$proxy_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  scripts/content-server.sh stop --prefix "$work/server"
}
trap cleanup EXIT

start_proxy() { # bytes per second; sets proxy_pid and proxy_port
  coproc PROXY { exec "$proxy" "$server_port" "$1"; }
  proxy_pid=$PROXY_PID
  read -r proxy_port <&"${PROXY[0]}"
}

# An image folder whose catalogue holds 1,000 entries (one small picture, linked).
reset_folder() {
  local folder=$work/pictures entries="" i
  rm -rf "$folder"
  mkdir -p "$folder"
  for i in $(seq -w 0 999); do
    ln "$small" "$folder/old$i.jpg" 2> /dev/null || cp "$small" "$folder/old$i.jpg"
    entries+="<ENTRY d=\"Old picture $i\" f=\"80905\" ft=\"$((now - 100000 + 10#$i))\" l=\"http://old.example/$i.jpg\" n=\"$folder/old$i.jpg\"/>"
  done
  printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<DATABASE>%s</DATABASE>' "$entries" > "$folder/pic_info.xml"
}

use_server() { # base address the tool and curl go to
  cat > "$work/config/Velmora/zandoro-saver.conf" <<CONF
[CContentServer]
strContentServer=$1
strPictureServer=$1/bss/
CONF
}

millis() { echo $(( $(date +%s%N) / 1000000 )); }

run_tool() {
  reset_folder
  local start end
  start=$(millis)
  XDG_CONFIG_HOME=$work/config /usr/bin/time -f "%U %S %M" -o "$work/usage" "$tool" update --folder "$work/pictures" > "$work/tool.log"
  end=$(millis)
  local user system rss
  read -r user system rss < "$work/usage"
  echo "tool $((end - start)) ms (CPU: user $user s, system $system s), peak RSS $rss KB, $(grep -c . "$work/tool.log") status lines"
}

run_curl() {
  local base=$1 args=() url start end
  for url in "${urls[@]}"; do args+=(-o /dev/null "$base/$url"); done
  start=$(millis)
  curl -s --fail -u jfgyvw:wexlorbi "${args[@]}"
  end=$(millis)
  echo "curl $((end - start)) ms"
}

echo "== 1. 100 pictures of $(stat -c %s "$photo") bytes through a 10 MB/s line, 1,000-entry catalogue"
start_proxy 10485760
use_server "http://127.0.0.1:$proxy_port"
for _ in 1 2 3; do
  run_tool
  run_curl "http://127.0.0.1:$proxy_port"
done
kill "$proxy_pid"
proxy_pid=

echo
echo "== 2. the same without the line: the work per picture"
use_server "$server"
for _ in 1 2 3; do
  run_tool
  run_curl "$server"
done

echo
echo "== 3. a list of 200,000 offered pictures, count limit 3"
python3 - "$work/content/list.xml" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    out.write('<PICTURES><ENTRY txt="Many"><DIR dir="bench">')
    for i in range(200000):
        out.write('<JPG n="p%02d.jpg" ft="%d"/>' % (i % 100, 1000000000 - i))
    out.write('</DIR></ENTRY></PICTURES>')
PY
cat >> "$work/config/Velmora/zandoro-saver.conf" <<CONF

[CPropertyPageImages]
bCheckDatabaseRestricted=1
bCheckDownloadImagesMax=1
iDownloadImagesMax=3
CONF
for _ in 1 2 3; do
  run_tool
done

echo
echo "== 4. the saver under Xvfb"
printf '[CContentServer]\nstrContentServer=%s\nstrPictureServer=%s/bss/\n' "$server" "$server" \
  > "$work/config/Velmora/zandoro-saver.conf"
python3 - "$work/content/list.xml" "$now" <<'PY'
import sys
now = int(sys.argv[2])
with open(sys.argv[1], "w") as out:
    out.write('<PICTURES><ENTRY txt="Benchmark"><DIR dir="bench">')
    for i in range(100):
        out.write('<JPG n="p%02d.jpg" ft="%d" f="881400"/>' % (i, now - i))
    out.write('</DIR></ENTRY></PICTURES>')
PY
Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp 5> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus

run_saver() { # pictures server; then waits for $1 to hold, moves the mouse, reports
  local condition=$1 saverpid start end
  reset_folder
  cat > "$work/config/Velmora/zandoro-saver.conf" <<CONF
[CZandoroPVApp]
DatabaseFolderPath=$work/pictures

[CPropertyPageTicker]
bShowTicker=1

[CContentServer]
strContentServer=$server
strPictureServer=$2/bss/
CONF
  xdotool mousemove 5 5
  /usr/bin/time -f "%M" -o "$work/saver-rss" "$saver" -s > "$work/saver.log" 2>&1 &
  saverpid=$!
  for _ in $(seq 600); do eval "$condition" && break; sleep 0.1; done
  xdotool mousemove 400 300
  sleep 0.2
  start=$(millis)
  xdotool mousemove 600 500
  while kill -0 "$saverpid" 2> /dev/null; do sleep 0.01; done
  end=$(millis)
  wait "$saverpid" || true
  echo "saver ended $((end - start)) ms after the mouse move, peak RSS $(cat "$work/saver-rss") KB"
}

entries() { grep -o '<ENTRY ' "$work/pictures/pic_info.xml" 2> /dev/null | wc -l; }
downloaded() { find "$work/pictures" -name 'bench_p*.jpg' | wc -l; }

start_proxy 10485760
for _ in 1 2 3; do
  # The default limit of 100 pictures keeps the 100 new ones as they arrive.
  run_saver '[ "$(downloaded)" -ge 100 ]' "http://127.0.0.1:$proxy_port"
  echo "  pictures downloaded: $(downloaded), catalogue entries afterwards: $(entries)"
done
kill "$proxy_pid"
start_proxy 1
# Six seconds in, the list is in and the first picture crawls in at a byte a second.
for _ in 1 2 3; do
  run_saver 'sleep 6' "http://127.0.0.1:$proxy_port"
done

# The same stall under a screen-saver host: the hosted saver, ended with SIGTERM.
run_hosted() { # pictures server
  local saverpid start end
  reset_folder
  sed -i "s|^strPictureServer=.*|strPictureServer=$1/bss/|" "$work/config/Velmora/zandoro-saver.conf"
  "$saver" --root > "$work/saver.log" 2>&1 &
  saverpid=$!
  sleep 6
  start=$(millis)
  kill -TERM "$saverpid"
  wait "$saverpid" || true
  end=$(millis)
  echo "hosted saver ended $((end - start)) ms after SIGTERM"
}
for _ in 1 2 3; do
  run_hosted "http://127.0.0.1:$proxy_port"
done
