#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds, one after another, each over its
# seeds (made afresh by make_fuzz_seeds) and the corpus kept in
# BUILD_DIR/corpus/<target> from earlier runs. Fails on the first crash, leak,
# sanitizer report, timeout or memory blow-up; the input that caused it is
# left in BUILD_DIR/findings/<target>/, to be added to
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

rm -rf "$build/seeds"
"$build/make_fuzz_seeds" "$build/seeds"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings" "$build/seeds/$target"
  regressions=()
  if [ -d "$here/regressions/$target" ]; then regressions=("$here/regressions/$target"); fi
  echo "== fuzz_$target for $seconds s"
  log="$build/findings/$target.log"
  # -timeout: one input may take at most 10 s; -rss_limit_mb: 2 GiB.
  status=0
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$build/seeds/$target" "${regressions[@]}" >"$log" 2>&1 || status=$?
  grep -E '^stat::number_of_executed_units' "$log" || true
  if [ "$status" -ne 0 ]; then
    grep -E '^(==[0-9]+==|SUMMARY|[A-Za-z/._-]+:[0-9]+:[0-9]+: runtime error|artifact_prefix|Test unit written)' "$log" || tail -20 "$log"
    echo "fuzz_$target found a fault (status $status); the input is in $findings/, the log $log"
    exit 1
  fi
done
