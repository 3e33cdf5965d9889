#!/usr/bin/env bash
# The one test command: installs what is missing, configures, builds and runs
# every test. --sanitize builds and tests in build-sanitize with AddressSanitizer
# and UndefinedBehaviorSanitizer. Extra arguments after the options go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build=build-sanitize
  cmake_args+=(-DZANDORO_SANITIZE=ON -DZANDORO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi

scripts/deps.sh
cmake -S . -B "$build" -G Ninja "${cmake_args[@]}"
cmake --build "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure -j2 "$@"
