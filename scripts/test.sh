#!/usr/bin/env bash
# The one test command: installs what is missing, configures, builds and runs
# every test. Extra arguments after the option go to ctest.
#   --sanitize  builds and tests in build-sanitize with AddressSanitizer and
#               UndefinedBehaviorSanitizer;
#   --tsan      builds in build-tsan with ThreadSanitizer and runs the tests of
#               code that shares data between threads (CTest label "threads").
#               Qt, GLib and GIO are not instrumented: tests/tsan-suppressions.txt
#               keeps their inner workings out of the reports.
# Without an option the Debian package is built and checked afterwards
# (scripts/check-package.sh, lintian included).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
cmake_args=()
build_args=()
ctest_args=()
case "${1:-}" in
  --sanitize)
    shift
    build=build-sanitize
    cmake_args+=(-DZANDORO_SANITIZE=ON -DZANDORO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
    ;;
  --tsan)
    shift
    build=build-tsan
    cmake_args+=(-DZANDORO_TSAN=ON -DZANDORO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
    # The programs that carry tests of the label.
    build_args+=(--target image_row_pipeline_test zandoro_online_tests wallpaper_helper_test
                 wallpaper_desktops_test wallpaper_popup_test config_dialog_test saver_window_test platform_url_test
                 zandoro_translator_threads_test)
    ctest_args+=(-L threads)
    ;;
esac

scripts/deps.sh
# sway refuses to run as root: the Wayland runs start it, and the programs under
# test, as this unprivileged user (tests/support/HeadlessSway).
if [ "$(id -u)" -eq 0 ] && ! getent passwd zandoro-test > /dev/null; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin zandoro-test
fi
cmake -S . -B "$build" -G Ninja "${cmake_args[@]}"
cmake --build "$build" "${build_args[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-suppressions.txt}
cd "$build"
# A test runs once: a failure is a fault to find, never retried. Whole-run tests
# wait for what they need (a window shown, a file written, a process gone) with
# generous limits, so a busy machine makes them slower, not red.
ctest --output-on-failure -j2 "${ctest_args[@]}" "$@"
cd ..
if [ "$build" = build ]; then
  scripts/check-package.sh "$build"
fi
