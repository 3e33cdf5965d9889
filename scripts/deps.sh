#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run, and
# nothing else. Idempotent: asks apt only when something is missing. Arguments
# name further packages a script needs besides (photographs, measuring tools).
set -euo pipefail

packages=(
  # compiler, build, tests, benchmarks; dpkg-shlibdeps, which the package's
  # library dependencies come from
  g++ cmake ninja-build pkgconf libgtest-dev libgmock-dev libbenchmark-dev dpkg-dev
  # XML parser, JPEG codec
  libexpat1-dev libjpeg62-turbo-dev
  # windows, painting, widgets, settings; the news chime through the desktop's
  # event-sound library
  qt6-base-dev libcanberra-dev
  # X window queries for the preview host window
  libxcb1-dev
  # fonts the saver draws with (metric-compatible Arial and Times New Roman; DejaVu for Verdana)
  fonts-liberation2 fonts-dejavu-core
  # headless whole runs: X server, screenshots, synthetic mouse input, a
  # window manager where focus and typed keys matter (the configuration dialog),
  # and xrandr, which splits the X screen into two monitors (the other-monitor runs)
  xvfb xauth imagemagick xdotool openbox x11-xserver-utils
  # desktop wallpaper: GSettings and the session bus through GIO, and for the tests
  # the desktops' real settings schemas, the gsettings reader, xfconfd with
  # xfconf-query (its library is only recommended), a bus daemon and
  # dbus-monitor, the MIME database
  libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas mate-desktop-common cinnamon-desktop-data
  xfconf libxfconf-0-3 dbus-daemon dbus-bin shared-mime-info
  # the screen-saver host of the end-to-end run as an xscreensaver hack
  xscreensaver
  # Wayland: Qt's platform plugin; for the whole runs a real compositor (sway,
  # with swaybg for its backgrounds), screenshots (grim) and typed keys (wtype)
  qt6-wayland sway swaybg grim wtype
  # reference JPEG decoder (djpeg) that the decoder's pixels are checked against
  libjpeg-turbo-progs
  # the idle watcher: Wayland client library and the two idle protocols' XML
  # (ext-idle-notify-v1, org_kde_kwin_idle), the X screen-saver extension
  libwayland-dev wayland-protocols plasma-wayland-protocols libxcb-screensaver0-dev
  # HTTP client of the online content; the reference content server
  libcurl4-openssl-dev nginx-light
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
