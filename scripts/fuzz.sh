#!/usr/bin/env bash
# Fuzzes the readers of outside data with libFuzzer:
#   scripts/fuzz.sh TARGET [SECONDS]   one target (default 60 s)
#   scripts/fuzz.sh --all SECONDS      every target in turn, stopping at the first finding
#   scripts/fuzz.sh --list             the targets
# Builds in build-fuzz with clang, AddressSanitizer and UndefinedBehaviorSanitizer.
# Each target starts from its committed seed corpus; new inputs collect in
# build-fuzz/corpus-TARGET, findings (crash-*, leak-*, oom-*, timeout-*) in
# build-fuzz/findings-TARGET. Exits non-zero when a target finds something.
set -euo pipefail
cd "$(dirname "$0")/.."

# target:seed corpus, one per reader of outside data.
targets=(
  fuzz_bmp:tests/image/corpus
  fuzz_jpeg:tests/image/corpus
  fuzz_xml:tests/util/corpus
  fuzz_ticker:tests/online/fuzz/corpus-ticker
  fuzz_offered:tests/online/fuzz/corpus-offered
  fuzz_settings:tests/app/fuzz/corpus-settings
)
names() { for entry in "${targets[@]}"; do echo "${entry%%:*}"; done; }
seeds_of() {
  for entry in "${targets[@]}"; do
    [ "${entry%%:*}" = "$1" ] && { echo "${entry#*:}"; return 0; }
  done
  return 1
}
usage() {
  echo "usage: scripts/fuzz.sh TARGET [SECONDS] | --all SECONDS | --list" >&2
  echo "targets: $(names | tr '\n' ' ')" >&2
  exit 2
}

case "${1:-}" in
  ""|-h|--help) usage ;;
  --list) names; exit 0 ;;
  --all) [ $# -eq 2 ] || usage; selected=($(names)); seconds=$2 ;;
  *) seeds_of "$1" >/dev/null || { echo "unknown target $1" >&2; usage; }
     selected=("$1"); seconds=${2:-60} ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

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

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDORO_FUZZ=ON -DZANDORO_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake --build build-fuzz --target "${selected[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The targets that keep files (the ticker cache, the settings file) make a private
# folder under TMPDIR; a memory file system spares the disk their flushes.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
root=$PWD
for target in "${selected[@]}"; do
  program=$(find build-fuzz/tests -type f -name "$target" -perm -u+x | head -n 1)
  corpus=$root/build-fuzz/corpus-$target
  findings=$root/build-fuzz/findings-$target
  mkdir -p "$corpus" "$findings"
  echo "== $target for $seconds s"
  "$program" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$root/$(seeds_of "$target")"
done
