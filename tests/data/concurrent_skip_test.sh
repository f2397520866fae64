#!/usr/bin/env bash
# Two runs with --skip-existing given the same output at once write it once:
# both look for the output before reading their inputs, which come from
# pipes opened only after both have looked, so both find it free and both
# write; the second to finish finds the name taken as it commits, reports
# the file skipped and leaves the first one's output as it was.
#
#   concurrent_skip_test.sh UNVEIL_CLI
set -euo pipefail

cli=$1

fail() {
  echo "concurrent_skip: $*" >&2
  exit 1
}

command -v cjpeg >/dev/null || fail "cjpeg is missing (scripts/install-deps.sh installs it)"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/out"
{ printf 'P6\n32 32\n255\n'; head -c $((32 * 32 * 3)) /dev/urandom; } |
  cjpeg -quality 90 >"$folder/picture.jpg"
mkfifo "$folder/first" "$folder/second"

for run in first second; do
  "$cli" additive --skip-existing "$folder/$run" "$folder/out/result.png" \
    >"$folder/$run.txt" 2>&1 &
done
# Each opens once its run has looked for the output and opened its input.
exec 3>"$folder/first" 4>"$folder/second"
cat "$folder/picture.jpg" >&3
cat "$folder/picture.jpg" >&4
exec 3>&- 4>&-
wait -n || fail "a run failed: $(cat "$folder/first.txt" "$folder/second.txt")"
wait -n || fail "a run failed: $(cat "$folder/first.txt" "$folder/second.txt")"

skipped=$(cat "$folder/first.txt" "$folder/second.txt" | grep -c ': skipped, the output exists$' || true)
[ "$skipped" -eq 1 ] ||
  fail "$skipped runs of 2 skipped the output: $(cat "$folder/first.txt" "$folder/second.txt")"
[ "$(ls -A "$folder/out")" = result.png ] || fail "the output folder holds $(ls -A "$folder/out")"
