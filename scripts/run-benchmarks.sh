#!/usr/bin/env bash
# Benchmarks, in one run on this machine:
#   1. one press of each inversion through the engine on a 24-megapixel
#      picture, table path against the pixel-by-pixel reference path; and
#      each reader of a band's samples (the finder's extremes and
#      histograms, the area measure, the block means, the mapping, a
#      failing whole press) on every layout;
#   2. the window loading a 24-megapixel JPEG, inverting it and repainting,
#      at actual size and fitted into the window (skipped when the build has
#      no window, UNVEIL_BUILD_APP=OFF);
#   3. unveil-cli additive end to end on a 24-megapixel grainy JPEG (quality
#      95), with the points given and with the points found, against the
#      codec floor `djpeg -dct float | cjpeg -quality 100 -dct float
#      -sample 2x2 -baseline` on the same file; best of three runs each, with
#      peak memory;
#   4. the same file against decoding alone (`djpeg -dct float` to nowhere):
#      JPEG to JPEG with the points given and found, and JPEG to PNG against
#      JPEG to JPEG, every output written to nowhere (a link to /dev/null, so
#      that the disk takes no part); and a batch of copies of it on --jobs 2
#      against --jobs 1; with the encoding of the result alone, in process,
#      and the bounds that it and decoding set on two cores.
#   5. unveil-cli additive on the same picture at 16 bits, a Deflate TIFF
#      written as a Deflate TIFF, with time and peak memory against the
#      144 MiB of its pixels, against the JPEG road, and against its own
#      floor: decoding alone plus encoding alone (bench/codec_timing).
#   6. the 24-megapixel JPEG at --depth 16 into a 16-bit PNG, read at 8 bits
#      and widened against read at its full depth (bench/jpeg_depth_timing).
#
#   scripts/run-benchmarks.sh [BUILD_DIR]      (make bench runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${BENCH_RUNS:-3}

# The window and its benchmark exist only in a build configured with the
# window (UNVEIL_BUILD_APP, on by default).
targets=(unveil-cli engine_benchmarks sample_walk_benchmarks make_bench_inputs codec_timing
  jpeg_depth_timing)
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
echo "== Each reader of a band's samples, on every layout (6000 x 500) =="
"$build/bench/sample_walk_benchmarks"

echo
echo "== The window =="
if $with_window; then
  "$build/bench/window_benchmarks" "$input"
else
  echo "(not built: $build is configured without the window)"
fi

# best_of LABEL COMMAND...: prints "LABEL SECONDS PEAK_KIB CPU_SECONDS", the
# fastest of $runs runs, the largest peak resident memory seen and the least
# processor time (user and system, all threads) of a run. On a machine shared
# with other work the processor time moves much less than the elapsed time.
best_of() {
  local label=$1 best="" peak=0 cpu="" seconds kib user system
  shift
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M %U %S" -o "$data/time.txt" "$@" >/dev/null
    read -r seconds kib user system <"$data/time.txt"
    if [ -z "$best" ] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; fi
    if [ -z "$cpu" ] || awk "BEGIN{exit !($user + $system < $cpu)}"; then
      cpu=$(awk "BEGIN{print $user + $system}")
    fi
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$label $best $peak $cpu"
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

# The outputs "to nowhere": unveil-cli writes through a link to a device
# directly, and the name's extension still chooses the format.
ln -sf /dev/null "$data/nowhere.jpg"
ln -sf /dev/null "$data/nowhere.png"
batch_files=${BENCH_BATCH_FILES:-6}
rm -rf "$data/batch" && mkdir -p "$data/batch/in"
for index in $(seq "$batch_files"); do cp "$input" "$data/batch/in/photo-$index.jpg"; done

# Encoding alone, for the bounds two cores set: the result's pixels (the
# points-given output, decoded) encoded as unveil-cli encodes them, in
# process (bench/codec_timing), so without start-up, files or a PPM parser.
"$build/cli/unveil-cli" additive --white 181,128,193 --black 5,72,179 "$input" "$data/given.jpg" >/dev/null
read -r _ encode_seconds < <("$build/bench/codec_timing" "$data/given.jpg" "$data/nowhere.jpg" "$runs")

echo
echo "== unveil-cli on $input against decoding alone ($runs runs each, best) =="
{
  best_of decode djpeg -dct float -outfile /dev/null "$input"
  best_of given "$build/cli/unveil-cli" additive --white 181,128,193 --black 5,72,179 "$input" "$data/nowhere.jpg"
  best_of found "$build/cli/unveil-cli" additive "$input" "$data/nowhere.jpg"
  best_of png "$build/cli/unveil-cli" additive --white 181,128,193 --black 5,72,179 "$input" "$data/nowhere.png"
  best_of jobs1 bash -c "rm -rf '$data/batch/out' && '$build/cli/unveil-cli' additive --jobs 1 --out-dir '$data/batch/out' '$data'/batch/in/*.jpg"
  best_of jobs2 bash -c "rm -rf '$data/batch/out' && '$build/cli/unveil-cli' additive --jobs 2 --out-dir '$data/batch/out' '$data'/batch/in/*.jpg"
} | awk -v files="$batch_files" -v encode="$encode_seconds" '
  { seconds[$1] = $2; peak[$1] = $3; cpu[$1] = $4 }
  function line(label, key, against, target) {
    printf "%-46s %8.3f %8.2f %9.1f", label, seconds[key], cpu[key], peak[key] / 1024
    if (against != "") printf " %7.2f %7.2f %7s", seconds[key] / seconds[against], cpu[key] / cpu[against], target
    printf "\n"
  }
  END {
    printf "%-46s %8s %8s %9s %7s %7s %7s\n", "run", "seconds", "cpu s", "peak MiB", "ratio", "cpu", "target"
    line("djpeg -dct float to nowhere (decoding alone)", "decode")
    printf "%-46s %8.3f %8s %9s %7.2f\n", "encoding the result alone, in process", encode, "", "", encode / seconds["decode"]
    line("JPEG -> JPEG, points given (x decoding)", "given", "decode", "1.15")
    line("JPEG -> JPEG, points found (x decoding)", "found", "decode", "2.0")
    line("JPEG -> PNG, points given (x JPEG -> JPEG)", "png", "given", "3.0")
    line(files " files, points found, --jobs 1", "jobs1")
    printf "%-46s %8.3f %8.2f %9.1f %7.2f %7s %7s\n", files " files, points found, --jobs 2 (speed-up)", seconds["jobs2"], cpu["jobs2"], peak["jobs2"] / 1024, seconds["jobs1"] / seconds["jobs2"], "", "2.0"
    # What two cores allow, decoding and encoding each being serial: points
    # given overlap the two, points found must decode whole before the first
    # row is encoded, and a batch can at best spread --jobs 1 processor
    # time over both cores.
    printf "bounds on two cores (x decoding): points given %.2f, points found %.2f; --jobs 2 speed-up %.2f\n", \
      (encode > seconds["decode"] ? encode : seconds["decode"]) / seconds["decode"], \
      (seconds["decode"] + encode) / seconds["decode"], seconds["jobs1"] / (cpu["jobs1"] / 2)
  }'
echo "load average at the end: $(cut -d" " -f1-3 /proc/loadavg)"

echo
# The 16-bit road's floor, from the same codec_timing: the input decoded
# alone and the result's samples encoded alone into a file (a TIFF writer
# goes back in its file, so not to nowhere), which run on one thread each;
# the floor is the two one after the other.
"$build/cli/unveil-cli" additive --white 46517,32896,49601 --black 1285,18504,46003 "$deep_input" "$data/given.tif" >/dev/null
read -r deep_decode _ < <("$build/bench/codec_timing" "$deep_input" "$data/floor.tif" "$runs")
read -r _ deep_encode < <("$build/bench/codec_timing" "$data/given.tif" "$data/floor.tif" "$runs")

echo "== unveil-cli on $deep_input, 16-bit TIFF to TIFF ($runs runs each, best) =="
{
  best_of jpeg "$build/cli/unveil-cli" additive --white 181,128,193 --black 5,72,179 "$input" "$data/given.jpg"
  best_of given "$build/cli/unveil-cli" additive --white 46517,32896,49601 --black 1285,18504,46003 "$deep_input" "$data/given.tif"
  best_of found "$build/cli/unveil-cli" additive "$deep_input" "$data/found.tif"
} | awk -v decode="$deep_decode" -v encode="$deep_encode" '
  { seconds[$1] = $2; peak[$1] = $3 }
  END {
    pixels = 6000 * 4000 * 6 / 1048576
    floor = decode + encode
    printf "%-44s %9s %8s %8s %12s %10s\n", "run", "seconds", "x JPEG", "x floor", "peak MiB", "x pixels"
    printf "%-44s %9.3f\n", "16-bit TIFF decoded alone, in process", decode
    printf "%-44s %9.3f\n", "16-bit TIFF result encoded alone, in process", encode
    printf "%-44s %9.3f %8s %8s\n", "floor: decoding + encoding", floor, "", "1.00"
    printf "%-44s %9.3f %8s %8s %12.1f\n", "unveil-cli additive, 8-bit JPEG, given", seconds["jpeg"], "1.00", "", peak["jpeg"] / 1024
    printf "%-44s %9.3f %8.2f %8.2f %12.1f %10.3f\n", "unveil-cli additive, 16-bit TIFF, given", seconds["given"], seconds["given"] / seconds["jpeg"], seconds["given"] / floor, peak["given"] / 1024, peak["given"] / 1024 / pixels
    printf "%-44s %9.3f %8.2f %8.2f %12.1f %10.3f\n", "unveil-cli additive, 16-bit TIFF, found", seconds["found"], seconds["found"] / seconds["jpeg"], seconds["found"] / floor, peak["found"] / 1024, peak["found"] / 1024 / pixels
  }'
echo "load average at the end: $(cut -d" " -f1-3 /proc/loadavg)"

echo
# A JPEG at --depth 16 into a 16-bit PNG: read as its codec stores it (8
# bits, widened) against read at its full depth (its coefficients decoded in
# floating point, chroma guided by luma), both in process
# (bench/jpeg_depth_timing), one after the other in this run.
read -r depth_stored depth_full cpu_stored cpu_full < <("$build/bench/jpeg_depth_timing" "$input" "$data/deep.png" "$runs")
echo "== $input at --depth 16 into a 16-bit PNG, points given ($runs runs each, best) =="
awk -v stored="$depth_stored" -v full="$depth_full" -v cpu_stored="$cpu_stored" -v cpu_full="$cpu_full" 'BEGIN {
  printf "%-32s %9s %8s %8s %8s %7s\n", "road", "seconds", "ratio", "cpu s", "cpu", "target"
  printf "%-32s %9.3f %8s %8.3f %8s\n", "8-bit decode, widened", stored, "1.00", cpu_stored, "1.00"
  printf "%-32s %9.3f %8.2f %8.3f %8.2f %7s\n", "full-depth decode", full, full / stored, cpu_full, cpu_full / cpu_stored, "2.0"
}'
echo "load average at the end: $(cut -d" " -f1-3 /proc/loadavg)"
