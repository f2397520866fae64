#!/usr/bin/env bash
# Benchmarks, in one run on this machine:
#   1. one press of each inversion through the engine on a 24-megapixel
#      picture, table path against the pixel-by-pixel reference path;
#   2. the window loading a 24-megapixel JPEG, inverting it and repainting,
#      at actual size and fitted into the window (skipped when the build has
#      no window, UNVEIL_BUILD_APP=OFF);
#   3. unveil-cli additive end to end on a 24-megapixel grainy JPEG (quality
#      95), with the points given and with the points found, against the
#      codec floor `djpeg -dct float | cjpeg -quality 100 -dct float
#      -sample 2x2 -baseline` on the same file; best of three runs each, with
#      peak memory;
#   4. unveil-cli additive on the same picture at 16 bits, a Deflate TIFF
#      written as a Deflate TIFF, with time and peak memory against the
#      144 MiB of its pixels and against the JPEG road of item 3.
#
#   scripts/run-benchmarks.sh [BUILD_DIR]      (make bench runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${BENCH_RUNS:-3}

# The window and its benchmark exist only in a build configured with the
# window (UNVEIL_BUILD_APP, on by default).
targets=(unveil-cli engine_benchmarks make_bench_inputs)
with_window=false
if grep -q '^UNVEIL_BUILD_APP:BOOL=ON$' "$build/CMakeCache.txt"; then
  with_window=true
  targets+=(window_benchmarks)
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null
data="$build/bench-data"
mkdir -p "$data"
input="$data/grainy-24mp.jpg"
deep_input="$data/grainy-24mp-16bit.tif"
[ -f "$input" ] && [ -f "$deep_input" ] || "$build/bench/make_bench_inputs" "$data"

echo "== One press through the engine =="
"$build/bench/engine_benchmarks"

echo
echo "== The window =="
if $with_window; then
  "$build/bench/window_benchmarks" "$input"
else
  echo "(not built: $build is configured without the window)"
fi

# best_of LABEL COMMAND...: prints "LABEL SECONDS PEAK_KIB", the fastest of
# $runs runs and the largest peak resident memory seen.
best_of() {
  local label=$1 best="" peak=0 seconds kib
  shift
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$data/time.txt" "$@" >/dev/null
    read -r seconds kib <"$data/time.txt"
    if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$label $best $peak"
}

echo
echo "== unveil-cli on $input against the codec floor ($runs runs each, best) =="
{
  best_of floor bash -c "djpeg -dct float '$input' | cjpeg -quality 100 -dct float -sample 2x2 -baseline >'$data/floor.jpg'"
  best_of given "$build/cli/unveil-cli" additive --white 181,128,193 --black 5,72,179 "$input" "$data/given.jpg"
  best_of found "$build/cli/unveil-cli" additive "$input" "$data/found.jpg"
} | awk '
  { seconds[$1] = $2; peak[$1] = $3 }
  END {
    printf "%-44s %9s %8s %12s\n", "run", "seconds", "x floor", "peak MiB"
    printf "%-44s %9.3f %8s %12.1f\n", "djpeg | cjpeg (codec floor)", seconds["floor"], "1.00", peak["floor"] / 1024
    printf "%-44s %9.3f %8.2f %12.1f\n", "unveil-cli additive, points given", seconds["given"], seconds["given"] / seconds["floor"], peak["given"] / 1024
    printf "%-44s %9.3f %8.2f %12.1f\n", "unveil-cli additive, points found", seconds["found"], seconds["found"] / seconds["floor"], peak["found"] / 1024
  }'

echo
echo "== unveil-cli on $deep_input, 16-bit TIFF to TIFF ($runs runs each, best) =="
{
  best_of jpeg "$build/cli/unveil-cli" additive --white 181,128,193 --black 5,72,179 "$input" "$data/given.jpg"
  best_of given "$build/cli/unveil-cli" additive --white 46517,32896,49601 --black 1285,18504,46003 "$deep_input" "$data/given.tif"
  best_of found "$build/cli/unveil-cli" additive "$deep_input" "$data/found.tif"
} | awk '
  { seconds[$1] = $2; peak[$1] = $3 }
  END {
    pixels = 6000 * 4000 * 6 / 1048576
    printf "%-44s %9s %8s %12s %10s\n", "run", "seconds", "x JPEG", "peak MiB", "x pixels"
    printf "%-44s %9.3f %8s %12.1f %10s\n", "unveil-cli additive, 8-bit JPEG, given", seconds["jpeg"], "1.00", peak["jpeg"] / 1024, ""
    printf "%-44s %9.3f %8.2f %12.1f %10.3f\n", "unveil-cli additive, 16-bit TIFF, given", seconds["given"], seconds["given"] / seconds["jpeg"], peak["given"] / 1024, peak["given"] / 1024 / pixels
    printf "%-44s %9.3f %8.2f %12.1f %10.3f\n", "unveil-cli additive, 16-bit TIFF, found", seconds["found"], seconds["found"] / seconds["jpeg"], peak["found"] / 1024, peak["found"] / 1024 / pixels
  }'
