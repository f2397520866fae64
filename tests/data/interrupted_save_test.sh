#!/usr/bin/env bash
# A run ended by SIGTERM or SIGHUP while it writes its output, where the new
# file is hidden under a name (as on a file system without unnamed files,
# which UNVEIL_NO_UNNAMED_FILES imitates), removes that file on its way out
# and ends by the signal; the earlier output stays as it was.
#
# The signal must come while the hidden file exists: the run is stopped
# (SIGSTOP) once the file is seen and, if it is still there, signalled. A
# run that finishes before its file is seen is tried again on a larger
# picture; after three, the test is skipped (77).
#
#   interrupted_save_test.sh UNVEIL_CLI
set -euo pipefail

cli=$1

fail() {
  echo "interrupted_save: $*" >&2
  exit 1
}

command -v cjpeg >/dev/null || fail "cjpeg is missing (scripts/install-deps.sh installs it)"

folder=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
mkdir "$folder/out"

# Noise of side × side pixels as JPEG.
make_input() {
  local side=$1
  { printf 'P6\n%d %d\n255\n' "$side" "$side"; head -c $((side * side * 3)) /dev/urandom; } |
    cjpeg -quality 95 >"$folder/in.jpg"
}

# The hidden files beside the output, one a line.
hidden() {
  find "$folder/out" -mindepth 1 -name '.*'
}

# Runs the batch and signals it mid-write; 0 when it was caught writing.
try_signal() {
  local signal=$1 status=0
  printf 'earlier' >"$folder/out/result.tif"
  UNVEIL_NO_UNNAMED_FILES=1 "$cli" additive --depth 16 "$folder/in.jpg" "$folder/out/result.tif" \
    >/dev/null 2>"$folder/errors.txt" &
  pid=$!
  while [ -z "$(hidden)" ] && kill -0 "$pid" 2>/dev/null; do :; done
  kill -STOP "$pid" 2>/dev/null || true
  if [ -z "$(hidden)" ]; then
    kill -CONT "$pid" 2>/dev/null || true
    wait "$pid" || fail "the run failed: $(cat "$folder/errors.txt")"
    pid=
    return 1
  fi
  kill "-$signal" "$pid"
  kill -CONT "$pid"
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
    fail "SIG$signal: status $status, not the signal's; $(cat "$folder/errors.txt")"
  [ -z "$(hidden)" ] || fail "SIG$signal left $(hidden)"
  [ "$(cat "$folder/out/result.tif")" = earlier ] || fail "SIG$signal changed the earlier output"
}

side=1000
make_input "$side"
for signal in TERM HUP; do
  until try_signal "$signal"; do
    side=$((side * 2))
    if [ "$side" -gt 4000 ]; then
      echo "interrupted_save: every run finished before its file was seen" >&2
      exit 77
    fi
    make_input "$side"
  done
done
