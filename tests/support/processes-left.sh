#!/usr/bin/env bash
# The last test of a run: fails, naming them, when processes started by the tests
# are still there. Every test carries ZANDORO_TEST_RUN=<mark> in its environment
# (tests/CMakeLists.txt), and so does every server, daemon or program it starts
# (nginx on its command line, scripts/content-server.sh).
# Processes on their way out get up to a generous limit to go; those still there
# then are named and ended by their process id, so that the next run starts clean.
#   processes-left.sh MARK [LIMIT_SECONDS]
set -u
mark=$1
limit=${2:-120}
# This script and what it starts must not carry the mark themselves.
unset ZANDORO_TEST_RUN

# This process and its ancestors (ctest, a shell that ran it): never reported.
declare -A own=()
pid=$$
while [ -n "$pid" ] && [ "$pid" != 0 ]; do
  own[$pid]=1
  pid=$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2> /dev/null)
done

marked() {
  local dir pid
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ -n "${own[$pid]:-}" ] && continue
    # Unreadable (another user's) and finished processes have no environment here.
    if { tr '\0' '\n' < "$dir/environ"; } 2> /dev/null | grep -qxF "ZANDORO_TEST_RUN=$mark"; then
      echo "$pid"
    # A program that writes its title over its environment (nginx) carries the
    # mark on its command line.
    elif { tr '\0' ' ' < "$dir/cmdline"; } 2> /dev/null | grep -qwF "ZANDORO_TEST_RUN=$mark"; then
      echo "$pid"
    fi
  done
}

deadline=$((SECONDS + limit))
left=$(marked)
while [ -n "$left" ] && [ $SECONDS -lt $deadline ]; do
  sleep 0.2
  left=$(marked)
done
[ -z "$left" ] && exit 0

echo "processes left behind by the tests:"
for pid in $left; do
  echo "  $pid: $({ tr '\0' ' ' < "/proc/$pid/cmdline"; } 2> /dev/null)"
done
for pid in $left; do
  kill -TERM "$pid" 2> /dev/null
done
exit 1
