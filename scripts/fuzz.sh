#!/usr/bin/env bash
# Fuzzes one image decoder with libFuzzer for a while:
#   scripts/fuzz.sh fuzz_bmp|fuzz_jpeg [SECONDS]   (default 60)
# Builds in build-fuzz with clang, AddressSanitizer and UndefinedBehaviorSanitizer.
# Starts from the seed corpus tests/image/corpus; new inputs collect in
# build-fuzz/corpus-TARGET, findings (crash-*, leak-*, oom-*) in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: scripts/fuzz.sh fuzz_bmp|fuzz_jpeg [SECONDS]}
seconds=${2:-60}
case "$target" in
  fuzz_bmp|fuzz_jpeg) ;;
  *) echo "unknown target $target (fuzz_bmp or fuzz_jpeg)" >&2; exit 2 ;;
esac

scripts/deps.sh
# The fuzzing compiler and its runtime are needed here only.
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed'; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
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
"tests/image/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  "corpus-$target" ../tests/image/corpus
