#!/usr/bin/env bash
# The recipe for archives too large for one machine, run as docs/batches.md
# writes it: its one local GNU parallel command line is read from the
# document and run in a temporary folder over a few small JPEG files, then
# again with a text file named .jpg among them. It must give one JSON line
# per input, write every result, report the bad file with "error" and make
# parallel's exit status count the one failed call.
#
#   parallel_recipe_test.sh UNVEIL_CLI docs/batches.md
set -euo pipefail

cli=$1
document=$2

fail() {
  echo "parallel_recipe: $*" >&2
  exit 1
}

for tool in parallel cjpeg; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# The document's command: the one indented line that pipes find into parallel
# unveil-cli.
mapfile -t commands < <(sed -n "s/^    \(find photos .* | parallel unveil-cli .*\)$/\1/p" "$document")
[ "${#commands[@]}" -eq 1 ] ||
  fail "$document should hold one local parallel command line, not ${#commands[@]}"
recipe=${commands[0]}
case "$recipe" in
  *' > results.jsonl') ;;
  *) fail "the document's command should write results.jsonl: $recipe" ;;
esac

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/bin" "$folder/parallel-home"
ln -s "$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")" "$folder/bin/unveil-cli"
export PATH="$folder/bin:$PATH"
# parallel also takes options from $PARALLEL and from files in its home
# folder; the user's must not change the run.
unset PARALLEL
export PARALLEL_HOME="$folder/parallel-home"

# A 16 × 8 picture whose three channels vary differently with the seed,
# within 40 … 219 (a veiled picture, whose found points leave a layer to
# remove), as binary PPM.
picture() {
  local seed=$1 x y escapes=''
  for ((y = 0; y < 8; y++)); do
    for ((x = 0; x < 16; x++)); do
      printf -v escapes '%s\\%03o\\%03o\\%03o' "$escapes" $((40 + (x * 13 + seed) % 180)) \
        $((40 + (y * 29 + seed * 3) % 180)) $((40 + (x * y + 60 + seed) % 180))
    done
  done
  printf 'P6\n16 8\n255\n'
  printf "$escapes"
}

# photos/a.jpg, photos/b.jpg and photos/more/c.jpg, in a fresh run folder.
make_photos() {
  local run=$1 seed=0 name
  mkdir -p "$run/photos/more"
  for name in a b more/c; do
    seed=$((seed + 40))
    picture "$seed" >"$folder/picture.ppm"
    cjpeg -quality 90 "$folder/picture.ppm" >"$run/photos/$name.jpg"
  done
}

# Runs the recipe in the folder; its status.
run_recipe() {
  local status=0
  (cd "$1" && bash -c "$recipe") 2>"$1/stderr.txt" || status=$?
  echo "$status"
}

# The one line of results.jsonl for the input, or a failure.
line_of() {
  local results=$1 input=$2 found
  found=$(grep -cF "{\"input\":\"$input\"," "$results" || true)
  [ "$found" -eq 1 ] || fail "$found lines for $input in results.jsonl:
$(cat "$results")"
  grep -F "{\"input\":\"$input\"," "$results"
}

check_success() {
  local run=$1 input=$2 name line
  name=$(basename "$input")
  line=$(line_of "$run/results.jsonl" "$input")
  case "$line" in
    *'"error"'*) fail "$input failed: $line" ;;
    *"\"output\":\"out/$name\",\"op\":\"additive\""*'"transparency":'*) ;;
    *) fail "unexpected line for $input: $line" ;;
  esac
  [ -s "$run/out/$name" ] || fail "no result out/$name"
  [ "$(head -c 2 "$run/out/$name" | od -An -tx1 | tr -d ' ')" = ffd8 ] ||
    fail "out/$name is no JPEG file"
}

# Every file a picture: status 0, one line per input, every result written.
good="$folder/good"
make_photos "$good"
status=$(run_recipe "$good")
[ "$status" -eq 0 ] || fail "status $status for pictures only: $(cat "$good/stderr.txt")"
[ "$(wc -l <"$good/results.jsonl")" -eq 3 ] ||
  fail "3 inputs but these lines: $(cat "$good/results.jsonl")"
for input in photos/a.jpg photos/b.jpg photos/more/c.jpg; do
  check_success "$good" "$input"
done

# One text file named .jpg among them: its line has "error", the others
# still succeed, and parallel's status is the number of failed calls.
mixed="$folder/mixed"
make_photos "$mixed"
echo "not a picture" >"$mixed/photos/bad.jpg"
status=$(run_recipe "$mixed")
[ "$status" -eq 1 ] || fail "status $status with one bad file, not 1"
[ "$(wc -l <"$mixed/results.jsonl")" -eq 4 ] ||
  fail "4 inputs but these lines: $(cat "$mixed/results.jsonl")"
for input in photos/a.jpg photos/b.jpg photos/more/c.jpg; do
  check_success "$mixed" "$input"
done
bad=$(line_of "$mixed/results.jsonl" photos/bad.jpg)
case "$bad" in
  '{"input":"photos/bad.jpg","output":"out/bad.jpg","error":"'*) ;;
  *) fail "the bad file's line has no error: $bad" ;;
esac
[ "$(grep -c '"error":' "$mixed/results.jsonl")" -eq 1 ] ||
  fail "the document's grep should find the one failed file"
[ ! -e "$mixed/out/bad.jpg" ] || fail "a result was written for the bad file"
grep -qF "unveil-cli: photos/bad.jpg: " "$mixed/stderr.txt" ||
  fail "no message on standard error for the bad file: $(cat "$mixed/stderr.txt")"

echo "parallel_recipe: the documented command works as described"
