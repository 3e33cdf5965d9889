#!/usr/bin/env bash
# Shows the saver on a folder of real photographs.
#
#   scripts/demo.sh            full screen on your display; move the mouse to end it
#   scripts/demo.sh --xvfb     headless: under Xvfb until the panels show news and weather,
#                              screenshot to demo.png
#
# Without a display it takes the headless way by itself. It installs and builds what
# is missing, fills a demo image folder with the photographs of the Debian package
# mate-backgrounds and a catalogue describing them, and runs the saver with settings
# of its own (in build/demo/), so your own settings and pictures stay untouched.
# ZANDORO_BUILD_DIR names another build folder; ZANDORO_DEMO_SECONDS how long the
# headless run waits at most for the news and weather panels (default 40).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

headless=0
if [ "${1:-}" = "--xvfb" ]; then
  headless=1
fi

build=${ZANDORO_BUILD_DIR:-build}
# A relative build folder is taken from the source tree; an absolute one as given.
case "$build" in
  /*) ;;
  *) build=$root/$build ;;
esac
demo=$build/demo
pictures=$demo/pictures
photos=/usr/share/backgrounds/mate/nature

# 1. What the program needs, the photographs, and the program itself.
scripts/deps.sh
if [ ! -d "$photos" ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: mate-backgrounds (the demo's photographs)"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends mate-backgrounds \
    || { "${sudo[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
           --no-install-recommends mate-backgrounds; }
fi
cmake -S . -B "$build" -G Ninja > /dev/null
cmake --build "$build" --target zandoro-saver
saver=$build/src/startup/zandoro-saver

# 2. The reference content server with the demo's news, weather and photographs
# on offer, and a fresh image folder with half of the photographs and their
# catalogue, so the saver downloads the other half while it runs. The catalogue
# lists every file (the saver shows only the pictures its catalogue names) oldest
# first, each under the address the server offers it at.
scripts/content-server.sh stop --prefix "$demo/server"
rm -rf "$demo"
mkdir -p "$pictures" "$demo/config/Velmora" "$demo/cache" "$demo/runtime"
chmod 700 "$demo/runtime"
server=$(scripts/content-server.sh start --prefix "$demo/server")
stop_server() {
  scripts/content-server.sh stop --prefix "$demo/server"
}
trap stop_server EXIT

# The description of photograph $1, from the demo content's list.
describe() {
  awk -F'\t' -v name="$1" '$1 == name { print $2; found = 1 } END { if (!found) print name }' \
    "$root/scripts/demo-content/pictures.txt"
}

# shellcheck source=scripts/xml-escape.sh
source "$root/scripts/xml-escape.sh"

now=$(date +%s)
shopt -s nullglob
files=("$photos"/*.jpg)
files=("${files[@]:0:$(( (${#files[@]} + 1) / 2 ))}")
if [ ${#files[@]} -eq 0 ]; then
  echo "demo: no photographs in $photos" >&2
  exit 1
fi
entries=""
count=${#files[@]}
for i in "${!files[@]}"; do
  source=${files[$i]}
  name=$(basename "$source" .jpg)
  target=$pictures/$name.jpg
  cp "$source" "$target"
  size=$(stat -c %s "$target")
  published=$((now - (count - i) * 3600))
  entries+="<ENTRY d=\"$(xml_escape "$(describe "$name")")\" f=\"$size\" ft=\"$published\""
  entries+=" l=\"$server/bss/nature/$(xml_escape "$name").jpg\" n=\"$(xml_escape "$target")\"/>"
done
printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<DATABASE>%s</DATABASE>' "$entries" > "$pictures/pic_info.xml"

# Settings of the demo's own: its image folder, a picture every 10 seconds, and
# the reference content server.
ini_quote() {
  local s=${1//\\/\\\\}
  printf '"%s"' "${s//\"/\\\"}"
}
cat > "$demo/config/Velmora/zandoro-saver.conf" <<EOF
[CZandoroPVApp]
DatabaseFolderPath=$(ini_quote "$pictures")

[CPropertyPageScreenZandoroPV]
iDisplayPeriod=10

[CContentServer]
strContentServer=$server
strPictureServer=$server/bss/
EOF

export XDG_CONFIG_HOME=$demo/config
export XDG_CACHE_HOME=$demo/cache
export XDG_RUNTIME_DIR=$demo/runtime
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=$demo/runtime/no-bus}

# 3. Run it.
if [ $headless -eq 0 ] && [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry > /dev/null 2>&1; then
  echo "Starting the saver on $DISPLAY: move the mouse or press a key to end it."
  "$saver" -s
  exit
fi

# Headless: a 1920 x 1080 X server of our own (a wide screen, so the background
# continues beside the 1440 x 1080 canvas), a screenshot, then the mouse ends the saver.
displayfile=$demo/runtime/display
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5> "$displayfile" > "$demo/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2> /dev/null || true
  wait "$xvfb" 2> /dev/null || true
  stop_server
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
if [ ! -s "$displayfile" ]; then
  echo "demo: Xvfb did not start (see $demo/xvfb.log)" >&2
  exit 1
fi
export DISPLAY=:$(head -n1 "$displayfile")
export QT_QPA_PLATFORM=xcb

# The pointer rests in a corner before the saver starts, so only our move ends it.
xdotool mousemove 5 5
"$saver" -s > "$demo/saver.log" 2>&1 &
saverpid=$!
# The news and weather panels fade in and out at random moments: the screenshot
# is taken once both show text (or when the demo's time is up). The areas are the
# panels' text on the canvas, which starts 240 pixels from the left.
bright() { # fraction of bright pixels in the screenshot's area $1 (WxH+X+Y)
  convert "$root/demo.png" -crop "$1" -colorspace Gray -threshold 70% -format '%[fx:mean]' info:
}
sleep 3
for _ in $(seq "${ZANDORO_DEMO_SECONDS:-40}"); do
  import -window root "$root/demo.png"
  awk -v news="$(bright 800x190+60+990)" -v weather="$(bright 630x190+930+990)" \
    'BEGIN { exit !(news > 0.002 && weather > 0.002) }' && break
  sleep 1
done
echo "Screenshot: demo.png"
xdotool mousemove 960 540
sleep 0.2
xdotool mousemove 980 580
for _ in $(seq 50); do
  kill -0 "$saverpid" 2> /dev/null || break
  sleep 0.1
done
if kill -0 "$saverpid" 2> /dev/null; then
  echo "demo: the saver did not end on mouse movement; stopping it" >&2
  kill "$saverpid"
fi
status=0
wait "$saverpid" || status=$?
echo "The saver ended with status $status."
