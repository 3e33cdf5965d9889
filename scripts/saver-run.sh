# shellcheck shell=bash
# Sourced by the scripts that run the full-screen saver on the photographs of
# mate-backgrounds with the reference content server: the work folder, the
# catalogue, the settings, the X server. The caller sets root (the repository),
# work (a folder of its own, emptied here), photos (the photographs' folder) and
# saverpid once the saver runs; everything started here ends when the script does.

: "${root:?}" "${work:?}" "${photos:?}"
# shellcheck source=scripts/xml-escape.sh
source "$root/scripts/xml-escape.sh"

xvfb="" wm="" saverpid=""
saver_run_cleanup() {
  for pid in $saverpid $wm $xvfb; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  "$root/scripts/content-server.sh" stop --prefix "$work/server" > /dev/null 2>&1 || true
}

# Empties $work, starts the content server (sets server) and makes the folders:
# pictures (sets pictures), settings, cache, runtime.
saver_run_prepare() {
  "$root/scripts/content-server.sh" stop --prefix "$work/server" > /dev/null 2>&1 || true
  rm -rf "$work"
  mkdir -p "$work/pictures" "$work/config/Velmora" "$work/cache" "$work/runtime"
  chmod 700 "$work/runtime"
  pictures=$work/pictures
  trap saver_run_cleanup EXIT
  server=$("$root/scripts/content-server.sh" start --prefix "$work/server")
}

# Every photograph in the catalogue under the address the server offers it at, so
# the run downloads nothing and shows all of them in turn. With 12mp each is
# enlarged to 4000 x 3000 first.
saver_run_catalogue() {
  local size=${1:-} now entries="" i=0 source name
  now=$(date +%s)
  for source in "$photos"/*.jpg; do
    name=$(basename "$source" .jpg)
    if [ "$size" = 12mp ]; then
      convert "$source" -resize '4000x3000!' -quality 90 "$pictures/$name.jpg"
    else
      cp "$source" "$pictures/$name.jpg"
    fi
    entries+="<ENTRY d=\"$(xml_escape "$name")\" f=\"$(stat -c %s "$pictures/$name.jpg")\" ft=\"$((now - 86400 + i * 60))\""
    entries+=" l=\"$server/bss/nature/$(xml_escape "$name").jpg\" n=\"$(xml_escape "$pictures/$name.jpg")\"/>"
    i=$((i + 1))
  done
  printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<DATABASE>%s</DATABASE>' "$entries" > "$pictures/pic_info.xml"
}

# The settings: the picture folder, a picture every 10 s, the content server, and
# the lines of the screen page given as arguments (key=value); then the
# environment that keeps the saver to $work.
saver_run_settings() {
  {
    printf '[CZandoroPVApp]\nDatabaseFolderPath="%s"\n\n' "$pictures"
    printf '[CPropertyPageScreenZandoroPV]\niDisplayPeriod=10\n'
    local line
    for line in "$@"; do printf '%s\n' "$line"; done
    printf '\n[CContentServer]\nstrContentServer=%s\nstrPictureServer=%s/bss/\n' "$server" "$server"
  } > "$work/config/Velmora/zandoro-saver.conf"
  export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/runtime/no-bus QT_QPA_PLATFORM=xcb
  unset XSCREENSAVER_WINDOW
}

# Starts Xvfb with the given screen arguments (-screen N WxHxD ...) and openbox;
# sets display (:N) and DISPLAY (its first screen).
saver_run_xvfb() {
  Xvfb -displayfd 5 "$@" -nolisten tcp 5> "$work/display" 2> "$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start (see $work/xvfb.log)" >&2; exit 1; }
  display=:$(head -n1 "$work/display")
  export DISPLAY=$display.0
  openbox --sm-disable > "$work/openbox.log" 2>&1 &
  wm=$!
}
