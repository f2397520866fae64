#!/usr/bin/env bash
# unveil-cli under a small address space (ulimit -v) on a 16-bit picture
# whose presses fail for every value: each run ends with status 0 or 1 and,
# for 1, the out-of-memory failure or the press's own, never an abort
# (status 134) from memory running out while a failure is being kept.
#
#   address_space_limit_test.sh UNVEIL_CLI
set -euo pipefail

cli=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

fail() {
  echo "address_space_limit: $*" >&2
  exit 1
}

command -v cjpeg >/dev/null || fail "cjpeg is missing (scripts/install-deps.sh installs it)"

# A 600 × 400 picture of one grey, as 16-bit TIFF.
{
  printf 'P6\n600 400\n255\n'
  head -c $((600 * 400 * 3)) /dev/zero | tr '\0' '\141'
} >"$folder/grey.ppm"
cjpeg -quality 90 "$folder/grey.ppm" >"$folder/grey.jpg"
"$cli" additive --depth 16 --format tiff "$folder/grey.jpg" "$folder/deep.tif" >/dev/null ||
  fail "the 16-bit input could not be written"

out_of_memory='メモリが足りないため処理を中止しました'
# The press's failures: division by zero, invalid operation, overflow.
arithmetic='浮動小数点数'
for limit in 20000 30000 40000 60000 100000; do
  for jobs in 1 2; do
    status=0
    (
      ulimit -v "$limit"
      exec "$cli" multiplicative --jobs "$jobs" --white 0,255,255 "$folder/deep.tif" \
        "$folder/out.png"
    ) >/dev/null 2>"$folder/err.txt" || status=$?
    case $status in
      0) ;;
      1)
        grep -q -e "$out_of_memory" -e "$arithmetic" "$folder/err.txt" ||
          fail "ulimit -v $limit, --jobs $jobs: status 1 with $(cat "$folder/err.txt")"
        ;;
      *) fail "ulimit -v $limit, --jobs $jobs: status $status: $(head -c 300 "$folder/err.txt")" ;;
    esac
  done
done
echo "address_space_limit: every run ended with status 0 or 1"
