#!/usr/bin/env bash
# Long run of the saver: `zandoro-saver -s` under Xvfb (with openbox) at the
# shortest picture period (10 s), news and weather from the reference content
# server, on the photographs of mate-backgrounds. Samples the saver's resident
# memory (Rss), proportional set size (Pss) and CPU time every few seconds, then
# reports the memory after the first minute and at the end, the growth per hour
# after the first minutes (least squares over the samples from then on), and the
# average CPU use.
#
#   scripts/bench-long-run.sh SECONDS [WIDTHxHEIGHT] [SAMPLE_SECONDS]
#       (default 1920x1080, a sample every 5 s)
#
# ZANDORO_BUILD_DIR names another build folder (default build). The samples stay
# in <build>/long-run-WIDTHxHEIGHT/samples.csv: seconds, Rss KiB, Pss KiB, CPU
# seconds (user + system). Several runs at once (other sizes) each have their
# own X server, content server and folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/bench-long-run.sh SECONDS [WIDTHxHEIGHT] [SAMPLE_SECONDS]"
duration=${1:?$usage}
size=${2:-1920x1080}
every=${3:-5}
[[ "$duration" =~ ^[0-9]+$ && "$size" =~ ^[0-9]+x[0-9]+$ && "$every" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
build=${ZANDORO_BUILD_DIR:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
saver=$build/src/startup/zandoro-saver
photos=/usr/share/backgrounds/mate/nature
[ -x "$saver" ] || { echo "bench-long-run: build $saver first (cmake --build $build --target zandoro-saver)" >&2; exit 1; }
[ -d "$photos" ] || { echo "bench-long-run: needs the photographs of mate-backgrounds ($photos)" >&2; exit 1; }

work=$build/long-run-$size
# shellcheck source=scripts/saver-run.sh
source "$root/scripts/saver-run.sh"
saver_run_prepare
saver_run_catalogue
saver_run_settings
saver_run_xvfb -screen 0 "${size}x24"

"$saver" -s > "$work/saver.log" 2>&1 &
saverpid=$!
ticks=$(getconf CLK_TCK)
cpu_seconds() { awk -v t="$ticks" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / t }' "/proc/$1/stat"; }
kib() { awk -v k="$2" '$1 == k":" { print $2 }' "$1"; }

echo "seconds,rss_kib,pss_kib,cpu_seconds" > "$work/samples.csv"
start=$(date +%s.%N)
elapsed=0
while awk -v e="$elapsed" -v d="$duration" 'BEGIN { exit !(e < d) }'; do
  sleep "$every"
  kill -0 "$saverpid" 2> /dev/null || { echo "bench-long-run: the saver ended early (see $work/saver.log)" >&2; exit 1; }
  elapsed=$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%.1f", n - s }')
  echo "$elapsed,$(kib "/proc/$saverpid/status" VmRSS),$(kib "/proc/$saverpid/smaps_rollup" Pss),$(cpu_seconds "$saverpid")" \
    >> "$work/samples.csv"
done

# Memory after the first minute and at the end; the growth per hour is fitted
# from the settled part (from min(5 min, a fifth of the run) on); CPU over the
# whole run and over the settled part.
awk -F, -v size="$size" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'NR > 1 {
    n++; t[n] = $1; rss[n] = $2; pss[n] = $3; cpu[n] = $4
  }
  END {
    if (n < 3) { print "bench-long-run: too few samples"; exit 1 }
    settle = t[n] / 5 < 300 ? t[n] / 5 : 300
    for (i = 1; i <= n && t[i] < 60; i++) ;
    first = i <= n ? i : n
    for (i = 1; i < n && t[i] < settle; i++) ;
    s = i
    for (i = s; i <= n; i++) { m++; sx += t[i]; sy += rss[i]; sxx += t[i] * t[i]; sxy += t[i] * rss[i]; sp += pss[i]; spx += t[i] * pss[i] }
    d = m * sxx - sx * sx
    slope = d > 0 ? (m * sxy - sx * sy) / d : 0
    pslope = d > 0 ? (m * spx - sx * sp) / d : 0
    printf "size %s, %d samples over %.0f s, load average at the end %s\n", size, n, t[n], load
    printf "Rss after the first minute %.1f MB, at the end %.1f MB, highest %.1f MB\n", rss[first] / 1024, rss[n] / 1024, max(rss) / 1024
    printf "Pss after the first minute %.1f MB, at the end %.1f MB\n", pss[first] / 1024, pss[n] / 1024
    printf "growth from %.0f s on: Rss %.2f MB/h, Pss %.2f MB/h\n", t[s], slope * 3600 / 1024, pslope * 3600 / 1024
    printf "CPU: %.1f %% of one core over the run, %.1f %% from %.0f s on\n", 100 * cpu[n] / t[n], 100 * (cpu[n] - cpu[s]) / (t[n] - t[s]), t[s]
  }
  function max(a,   i, v) { for (i in a) if (a[i] > v) v = a[i]; return v }' "$work/samples.csv" | tee "$work/summary.txt"
