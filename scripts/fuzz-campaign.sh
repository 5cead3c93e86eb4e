#!/usr/bin/env bash
# A long fuzzing run: each target in turn runs RUNS executions (default 10 million), seeded by its
# committed corpus (fuzz/corpus/TARGET), and the committed corpus is then replaced by the smallest
# set of inputs that keeps all the coverage of both (libFuzzer's set-cover merge).
#   bash scripts/fuzz-campaign.sh [TARGET...]      all targets when none is named
#   RUNS=N      executions per target
#   MAX_LEN=N   longest input the mutator makes (default: libFuzzer's choice)
#   WORKERS=N   N processes sharing the corpus (libFuzzer's fork mode); RUNS counts them all
# Findings are written to build/fuzz-campaign/TARGET/ as crash-*, leak-*, timeout-*; the run of that
# target then stops and the script goes on with the next. One line per target at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RUNS=${RUNS:-10000000}
WORK=$ROOT/build/fuzz-campaign

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz || exit 1
BIN=$ROOT/build/fuzz/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
extra=()
[ -n "${MAX_LEN:-}" ] && extra+=("-max_len=$MAX_LEN")
fork=()
[ -n "${WORKERS:-}" ] && fork+=("-fork=$WORKERS")

summary=()
for t in "${targets[@]}"; do
  [ -x "$BIN/$t" ] || { echo "no fuzz target $t" >&2; exit 2; }
  dir=$WORK/$t
  mkdir -p "$dir/corpus" "$dir/findings" "fuzz/corpus/$t"
  echo "=== $t: $RUNS executions"
  start=$(date +%s)
  "$BIN/$t" -runs="$RUNS" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "${extra[@]}" "${fork[@]}" \
    -artifact_prefix="$dir/findings/" "$dir/corpus" "fuzz/corpus/$t" >"$dir/run.log" 2>&1
  code=$?
  seconds=$(($(date +%s) - start))
  executed=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$dir/run.log")
  [ -n "$executed" ] || executed=$(sed -nE 's/^INFO: fuzzed for ([0-9]+) iterations.*/\1/p' "$dir/run.log")
  findings=$(find "$dir/findings" -type f | wc -l)

  # Only inputs that add coverage go back into the repository.
  rm -rf "$dir/minimal" && mkdir -p "$dir/minimal"
  if "$BIN/$t" -set_cover_merge=1 "${extra[@]}" "$dir/minimal" "fuzz/corpus/$t" "$dir/corpus" \
    >"$dir/merge.log" 2>&1; then
    rm -f "fuzz/corpus/$t"/* && cp "$dir/minimal"/* "fuzz/corpus/$t/" 2>/dev/null
  else
    echo "$t: the merge failed, the committed corpus is unchanged (see $dir/merge.log)"
  fi
  files=$(find "fuzz/corpus/$t" -type f | wc -l)
  bytes=$(cat "fuzz/corpus/$t"/* 2>/dev/null | wc -c)
  summary+=("$t: ${executed:-?} executions in ${seconds} s (exit $code), $findings findings, corpus $files files / $bytes bytes")
done
echo
printf '%s\n' "${summary[@]}"
