#!/usr/bin/env bash
# A batch asked for more files at once than its open-file limit holds runs
# fewer at once instead of failing files with "Too many open files": forty
# small JPEG files under ulimit -n 64 with --jobs 300 must all be written,
# each reported once, in the order given, with status 0.
#
#   descriptor_limit_test.sh UNVEIL_CLI
set -euo pipefail

cli=$1
files=40

fail() {
  echo "descriptor_limit: $*" >&2
  exit 1
}

command -v cjpeg >/dev/null || fail "cjpeg is missing (scripts/install-deps.sh installs it)"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/in" "$folder/out"

# A 64 × 64 picture within 40 … 219, as binary PPM.
{
  printf 'P6\n64 64\n255\n'
  for ((y = 0; y < 64; y++)); do
    escapes=''
    for ((x = 0; x < 64; x++)); do
      printf -v escapes '%s\\%03o\\%03o\\%03o' "$escapes" $((40 + (x * 3) % 180)) \
        $((40 + (y * 5) % 180)) $((40 + (x * y) % 180))
    done
    printf "$escapes"
  done
} >"$folder/picture.ppm"
cjpeg -quality 90 "$folder/picture.ppm" >"$folder/picture.jpg"
inputs=()
for ((i = 1; i <= files; i++)); do
  cp "$folder/picture.jpg" "$folder/in/$i.jpg"
  inputs+=("$folder/in/$i.jpg")
done

status=0
(
  ulimit -n 64
  exec "$cli" additive --jobs 300 --out-dir "$folder/out" "${inputs[@]}"
) >"$folder/report.txt" 2>"$folder/errors.txt" || status=$?

[ "$status" -eq 0 ] || fail "status $status; $(grep -c . "$folder/errors.txt") lines on standard error, the first: $(head -1 "$folder/errors.txt")"
[ ! -s "$folder/errors.txt" ] || fail "standard error: $(head -3 "$folder/errors.txt")"
written=$(find "$folder/out" -name '*.jpg' | wc -l)
[ "$written" -eq "$files" ] || fail "$written of $files outputs written"
[ -z "$(find "$folder/out" -name '.*')" ] || fail "temporary files left: $(ls -A "$folder/out" | grep '^\.')"
mapfile -t reported < <(sed 's/ -> .*//' "$folder/report.txt")
[ "${#reported[@]}" -eq "$files" ] || fail "${#reported[@]} report lines for $files files"
for ((i = 0; i < files; i++)); do
  [ "${reported[i]}" = "${inputs[i]}" ] || fail "report line $((i + 1)) is for ${reported[i]}, not ${inputs[i]}"
done
