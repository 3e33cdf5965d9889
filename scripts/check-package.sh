#!/usr/bin/env bash
# Builds the Debian package of a configured and built build folder (default
# build) with cpack into a temporary folder and checks it: the control fields,
# the files a distribution asks for, Installed-Size as dpkg counts it, and
# lintian without errors or warnings. Installs lintian when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

scripts/deps.sh lintian

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.log") || { cat "$out/cpack.log"; exit 1; }
deb=$(find "$out" -maxdepth 1 -name '*.deb')
[ "$(printf '%s\n' "$deb" | wc -l)" -eq 1 ] && [ -n "$deb" ] || { echo "expected one package in $out"; exit 1; }

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

field() {
  dpkg-deb --field "$deb" "$1"
}
# The library dependencies come from dpkg-shlibdeps: the C library and Qt besides
# the platform plugins; Qt Multimedia is gone.
depends=$(field Depends)
for needed in libc6 libqt6widgets6 libcanberra0 qt6-qpa-plugins; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$depends" != *multimedia* ]] || fail "Depends still names Qt Multimedia: $depends"
recommends=$(field Recommends)
for wanted in xdg-utils qt6-wayland; do
  [[ "$recommends" == *"$wanted"* ]] || fail "Recommends lacks $wanted: $recommends"
done
[[ "$(field Version)" == *-* ]] || fail "the version has no Debian revision"

# dpkg's rule: a regular file counts its size in KiB rounded up, anything else
# (folder, link) 1 KiB.
listing=$(dpkg-deb --contents "$deb")
expected=$(awk '{ if (substr($1, 1, 1) == "-") kib += int(($3 + 1023) / 1024); else kib += 1 } END { print kib }' <<< "$listing")
[ "$(field Installed-Size)" = "$expected" ] || fail "Installed-Size $(field Installed-Size), dpkg would count $expected"

paths=$(awk '{ print $6 }' <<< "$listing")
for path in ./usr/bin/zandoro-saver ./usr/bin/zandoro-tool ./usr/libexec/xscreensaver/zandoro-saver \
    ./usr/share/doc/zandoro-saver/copyright ./usr/share/doc/zandoro-saver/changelog.Debian.gz \
    ./usr/share/man/man1/zandoro-saver.1.gz ./usr/share/man/man1/zandoro-tool.1.gz; do
  grep -qxF "$path" <<< "$paths" || fail "the package lacks $path"
done
grep -q '^l.* ./usr/libexec/xscreensaver/zandoro-saver -> ../../bin/zandoro-saver$' <<< "$listing" \
  || fail "the xscreensaver hack is not a relative link to the saver"
if grep '^./usr/share/man/' <<< "$paths" | grep -v '/$' | grep -v '\.gz$'; then
  fail "manual pages left uncompressed"
fi

lintian --fail-on error,warning "$deb" || fail "lintian"

if [ "$failures" -ne 0 ]; then
  echo "$failures package checks failed"
  exit 1
fi
echo "package $(basename "$deb"): all checks passed"
