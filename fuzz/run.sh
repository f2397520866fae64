#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds, as many side by side as there
# are cores (FUZZ_JOBS, default nproc), each on one core over its seeds
# (made afresh by make_fuzz_seeds) and the corpus kept in
# BUILD_DIR/corpus/<target> from earlier runs. Fails when any target finds
# a crash, leak, sanitizer report, timeout or memory blow-up; the input that
# caused it is left in BUILD_DIR/findings/<target>/, to be added to
# fuzz/regressions/<target>/ once fixed.
#
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
set -euo pipefail
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -gt 0 ]; then
  targets=("$@")
else
  # shellcheck disable=SC2207
  targets=($(sed -n 's/^set(UNVEIL_FUZZ_TARGETS \(.*\))$/\1/p' "$here/targets.cmake"))
fi
jobs=${FUZZ_JOBS:-$(nproc)}

rm -rf "$build/seeds"
"$build/make_fuzz_seeds" "$build/seeds"

# One target, its log in BUILD_DIR/findings/<target>.log; its status.
fuzz() {
  local target=$1
  local corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings" "$build/seeds/$target"
  local regressions=()
  if [ -d "$here/regressions/$target" ]; then regressions=("$here/regressions/$target"); fi
  # -timeout: one input may take at most 10 s; -rss_limit_mb: 2 GiB.
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$build/seeds/$target" "${regressions[@]}" >"$build/findings/$target.log" 2>&1
}

# What a finished target found, in the order the targets are listed.
report() {
  local target=$1 status=$2 log="$build/findings/$1.log"
  echo "== fuzz_$target for $seconds s"
  grep -E '^stat::number_of_executed_units' "$log" || true
  [ "$status" -eq 0 ] && return 0
  grep -E '^(==[0-9]+==|SUMMARY|[A-Za-z/._-]+:[0-9]+:[0-9]+: runtime error|artifact_prefix|Test unit written)' "$log" || tail -20 "$log"
  echo "fuzz_$target found a fault (status $status); the input is in $build/findings/$target/, the log $log"
  return 1
}

failed=0
for ((first = 0; first < ${#targets[@]}; first += jobs)); do
  round=("${targets[@]:first:jobs}")
  pids=()
  for target in "${round[@]}"; do
    fuzz "$target" &
    pids+=($!)
  done
  for index in "${!round[@]}"; do
    status=0
    wait "${pids[$index]}" || status=$?
    report "${round[$index]}" "$status" || failed=1
  done
done
exit "$failed"
