#!/usr/bin/env bash
# Image library benchmarks with the side-by-side comparisons of bench/README.md:
#   1. Google Benchmark (bench/image): decoding, fit, Gaussian resize, crop, compose,
#      BMP writing, decode + fit + compose;
#   2. `zandoro-tool decode` against `djpeg -dct float -nosmooth -bmp`, whole
#      processes writing the same picture to a file (and the two files compared);
#   3. the bilinear fit 1600 × 1200 -> 997 × 748 against Pillow's BILINEAR resize;
#   4. the start of the tool (`--help`, `catalogue list` of an empty folder)
#      against `djpeg -version`.
# Installs what it needs: the photographs of mate-backgrounds, python3-pil,
# libjpeg-turbo-progs and, where the distribution has it, hyperfine.
# Usage: scripts/bench-image.sh [extra Google Benchmark arguments]
# The build folder is build-bench, or $ZANDORO_BENCH_BUILD.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
packages=(mate-backgrounds python3-pil libjpeg-turbo-progs hyperfine)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends mate-backgrounds python3-pil libjpeg-turbo-progs
fi

build=${ZANDORO_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZANDORO_BENCH=ON >/dev/null
cmake --build "$build" --target zandoro_image_bench zandoro-tool

pictures=/usr/share/backgrounds/mate/nature
tool=$build/src/tool/zandoro-tool
work=${XDG_CACHE_HOME:-$HOME/.cache}/zandoro-bench
mkdir -p "$work"

echo "== Google Benchmark"
ZANDORO_BENCH_PICTURES=$pictures ZANDORO_BENCH_PHOTO=$pictures/FreshFlower.jpg \
  "$build/bench/image/zandoro_image_bench" --benchmark_min_time=0.5 "$@"

echo
echo "== zandoro-tool decode against djpeg -dct float -nosmooth -bmp"
for picture in "$work/detailed-1600x1200.jpg" "$pictures/FreshFlower.jpg" "$pictures/Wood.jpg"; do
  ours=$work/tool.bmp
  theirs=$work/djpeg.bmp
  "$tool" decode "$picture" "$ours" >/dev/null
  djpeg -dct float -nosmooth -bmp -outfile "$theirs" "$picture"
  if cmp -s "$ours" "$theirs"; then same="identical files"; else same="FILES DIFFER"; fi
  echo "-- $(basename "$picture"): $same"
  if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 5 --runs 60 --style basic \
      "$tool decode $picture $ours" \
      "djpeg -dct float -nosmooth -bmp -outfile $theirs $picture"
  else
    for command in "$tool decode $picture $ours" "djpeg -dct float -nosmooth -bmp -outfile $theirs $picture"; do
      start=$(date +%s%N)
      for _ in $(seq 60); do $command >/dev/null; done
      echo "$(( ($(date +%s%N) - start) / 60000 )) us per run: $command"
    done
  fi
done

echo
echo "== Pillow BILINEAR resize 1600 x 1200 -> 997 x 748 (compare with BM_FitBilinear)"
/usr/bin/python3 - "$work/detailed-1600x1200.jpg" <<'PY'
import sys, timeit
from PIL import Image
source = Image.open(sys.argv[1])
source.load()
for mode in ("RGB", "RGBA"):
    picture = source.convert(mode)
    runs = 40
    seconds = min(timeit.repeat(lambda: picture.resize((997, 748), Image.BILINEAR), number=runs, repeat=3)) / runs
    print(f"Pillow {Image.__version__} {mode}: {seconds * 1000:.2f} ms per resize")
PY

echo
echo "== start: zandoro-tool --help and catalogue list against djpeg -version"
mkdir -p "$work/empty-folder"
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 20 --runs 300 --style basic \
    "djpeg -version" "$tool --help" "$tool catalogue list --folder $work/empty-folder"
fi
