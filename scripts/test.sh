#!/usr/bin/env bash
# The whole test suite: setup, format check, native tests (ASan + UBSan), the Windows build's tests
# under Wine, and a short run of every fuzz target. Ends with the test runners' summaries.
#   FUZZ_SECONDS=N   seconds per fuzz target (default 10)
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}
LOGS=$ROOT/build/test-logs
failed_stages=()

bash scripts/setup.sh || { echo "setup failed"; exit 1; }
mkdir -p "$LOGS"

stage() { echo; echo "=== $*"; }

stage "format check"
if ! bash scripts/check-format.sh; then failed_stages+=("format"); fi

run_ctest() { # name, then the ctest command line
  local name=$1; shift
  "$@" 2>&1 | tee "$LOGS/$name.log"
  local rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || failed_stages+=("$name")
}

stage "native build"
if cmake --preset native >"$LOGS/native-configure.log" 2>&1 && cmake --build --preset native -j"$JOBS"; then
  stage "native tests"
  run_ctest native ctest --preset native -j"$JOBS"
else
  tail -30 "$LOGS/native-configure.log"; failed_stages+=("native build")
fi

stage "Windows build"
if cmake --preset win32 >"$LOGS/win32-configure.log" 2>&1 && cmake --build --preset win32 -j"$JOBS"; then
  stage "Windows tests under Wine"
  run_ctest windows env BUILD=build/win32 bash scripts/wine-test.sh
else
  tail -30 "$LOGS/win32-configure.log"; failed_stages+=("Windows build")
fi

stage "fuzz smoke run"
if cmake --preset fuzz -DEAPACK_FUZZ_SECONDS="${FUZZ_SECONDS:-10}" >"$LOGS/fuzz-configure.log" 2>&1 &&
   cmake --build --preset fuzz -j"$JOBS"; then
  run_ctest fuzz ctest --preset fuzz -j"$JOBS"
else
  tail -30 "$LOGS/fuzz-configure.log"; failed_stages+=("fuzz build")
fi

# The runners' summaries, together at the end.
echo
echo "=== summary"
passed=0; failed=0
for name in native windows fuzz; do
  log="$LOGS/$name.log"
  [ -f "$log" ] || continue
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  echo "$name: ${line:-no summary}"
  total=$(sed -nE 's/.*out of ([0-9]+).*/\1/p' <<<"$line")
  bad=$(sed -nE 's/.*, ([0-9]+) tests? failed.*/\1/p' <<<"$line")
  passed=$((passed + ${total:-0} - ${bad:-0})); failed=$((failed + ${bad:-0}))
done
if [ ${#failed_stages[@]} -gt 0 ]; then
  echo "failed stages: ${failed_stages[*]}"
fi
echo "$passed passed, $failed failed"
[ ${#failed_stages[@]} -eq 0 ] && [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
