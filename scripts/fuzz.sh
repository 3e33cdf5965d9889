#!/usr/bin/env bash
# Fuzzes one reader of outside data with libFuzzer for a while:
#   scripts/fuzz.sh fuzz_bmp|fuzz_jpeg|fuzz_xml [SECONDS]   (default 60)
# Builds in build-fuzz with clang, AddressSanitizer and UndefinedBehaviorSanitizer.
# Starts from the target's seed corpus (tests/image/corpus or tests/util/corpus);
# new inputs collect in build-fuzz/corpus-TARGET, findings (crash-*, leak-*,
# oom-*) in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/fuzz.sh fuzz_bmp|fuzz_jpeg|fuzz_xml [SECONDS]"
target=${1:?$usage}
seconds=${2:-60}
case "$target" in
  fuzz_bmp|fuzz_jpeg) folder=tests/image ;;
  fuzz_xml) folder=tests/util ;;
  *) echo "unknown target $target; $usage" >&2; exit 2 ;;
esac

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
install() {
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@"
}

scripts/deps.sh
# The fuzzing compiler and its runtime are needed here only. The runtime package
# carries clang's major version, so it is found from the compiler installed.
command -v clang++ >/dev/null || install clang
fuzzer_runtime() {
  echo "$(clang++ --print-runtime-dir)/libclang_rt.fuzzer-$(uname -m).a"
}
if [ ! -f "$(fuzzer_runtime)" ]; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  install "libclang-rt-$major-dev"
fi
if [ ! -f "$(fuzzer_runtime)" ]; then
  echo "clang's fuzzer runtime $(fuzzer_runtime) is missing" >&2
  exit 1
fi

cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDORO_FUZZ=ON -DZANDORO_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake --build build-fuzz --target "$target"

corpus=build-fuzz/corpus-$target
mkdir -p "$corpus"
cd build-fuzz
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$folder/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  "corpus-$target" "../$folder/corpus"
