#!/usr/bin/env bash
# Runs every operation of unveil-cli over a fixed set of inputs and prints a
# record of what each run gave: its exit status, standard output and error,
# and the SHA-256 of every file it wrote. The inputs are made here from the
# sample picture with libjpeg-turbo's own tools, so the record depends only on
# the program and the installed codecs.
#
#   output_record.sh UNVEIL_CLI [EXPECTED_RECORD]
#
# With EXPECTED_RECORD, compares the new record with it and fails on any
# difference (the test that pins unveil-cli's outputs); without, prints it.
set -euo pipefail
cli=$(realpath "$1")
expected=${2:+$(realpath "$2")}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

make_inputs() {
  local bmp="$source_dir/assets/sample_picture.bmp"
  cjpeg -quality 90 "$bmp" >sample.jpg
  cjpeg -quality 75 -grayscale "$bmp" >grey.jpg
  cjpeg -quality 80 -progressive -sample 1x1 "$bmp" >progressive.jpg
  # A comment stands for the metadata a camera file carries.
  wrjpgcom -comment "Flowers behind blue glass" sample.jpg >commented.jpg
  # The PNG inputs are made by the program itself; their hashes are recorded.
  "$cli" additive --white 255,255,255 --black 1,1,1 sample.jpg colour.png >/dev/null
  "$cli" additive --white 255,255,255 --black 1,1,1 grey.jpg grey.png >/dev/null
  printf 'not a picture\n' >text.txt
}

# record NAME COMMAND...: runs the command in a fresh folder beside the inputs.
run=0
record() {
  local name=$1 status=0
  shift
  run=$((run + 1))
  mkdir "run$run"
  (cd "run$run" && "$@" >../out.txt 2>../err.txt) || status=$?
  echo "== $name"
  echo "status $status"
  sed 's/^/out: /' out.txt
  sed 's/^/err: /' err.txt
  find "run$run" -type f | sort | while read -r file; do
    echo "file ${file#run$run/} $(sha256sum <"$file" | cut -d' ' -f1)"
  done
}

make_record() {
  make_inputs
  local inputs=(sample.jpg grey.jpg progressive.jpg colour.png grey.png)
  for input in "${inputs[@]}" commented.jpg; do
    echo "input $input $(sha256sum <"$input" | cut -d' ' -f1)"
  done
  local in=("${inputs[@]/#/../}")
  record "find" "$cli" find "${in[@]}"
  record "find json" "$cli" find --json "${in[@]}"
  for input in "${inputs[@]}"; do
    for op in additive multiplicative; do
      for curve in srgb measured; do
        for ext in jpg png; do
          record "$op $curve $input -> $ext, points found" \
            "$cli" "$op" --curve "$curve" --json "../$input" "result.$ext"
        done
      done
    done
  done
  record "additive, points given, two passes" \
    "$cli" additive --white 181,128,193 --black 5,72,179 --passes 2 ../sample.jpg given.jpg
  record "multiplicative measured, every row typed" \
    "$cli" multiplicative --curve measured --white 200,\$C0,0x90 --black 0,0,0 \
    --gamma 2.2,1.8,2.4 --max-luminance 100,80,1e1 ../sample.jpg typed.png
  record "additive readable, black given" "$cli" additive --black 10,20,30 ../grey.jpg out.jpg
  record "failing press" "$cli" multiplicative --white 0,255,255 ../sample.jpg failed.jpg
  record "failing field" "$cli" additive --white 1.5,2,3 ../sample.jpg failed.jpg
  record "not a picture" "$cli" find ../text.txt
  record "metadata kept" "$cli" additive --json ../commented.jpg kept.jpg
  record "metadata stripped" "$cli" additive --json --strip-metadata ../commented.jpg stripped.jpg
  record "no profile for --curve profile" "$cli" additive --json --curve profile ../sample.jpg none.jpg
  record "out-dir" bash -c 'mkdir out && "$0" additive --out-dir out ../colour.png ../grey.png' "$cli"
  record "out-dir, --format names the outputs" \
    "$cli" additive --format png --quality 90 --out-dir out ../sample.jpg ../grey.jpg
  record "typed white above 8 bits" "$cli" additive --json --white 300,255,255 ../sample.jpg failed.jpg
}

if [ -z "$expected" ]; then
  make_record
else
  make_record >record.txt
  diff -u "$expected" record.txt
fi
