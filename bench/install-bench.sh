#!/usr/bin/env bash
# Install runs of the Windows build under Wine against a plain copy of the same bytes, in the same
# run: a 256 MiB payload of 4 files and 2,000 files of 1-64 KiB into one terminal folder, and the
# peak memory of each run against that of an empty package.
#   BUILD=build/win32 ROUNDS=3 bash bench/install-bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/win32}
ROUNDS=${ROUNDS:-3}
EXE=$BUILD/bench/bench_install_win.exe
[ -f "$EXE" ] || { echo "no $EXE: build the Windows preset first" >&2; exit 1; }
. scripts/wine-env.sh

DIR=$(cd "$BUILD" && pwd)/install-bench
mkdir -p "$DIR"
win() { echo "Z:$1" | tr / '\\'; }
if [ ! -f "$DIR/small.exe" ]; then
  echo "building the installers in $DIR ..."
  wine "$EXE" build "$(win "$DIR")" </dev/null
fi

RESULTS=$DIR/results.txt
: >"$RESULTS"
for round in $(seq "$ROUNDS"); do
  for case in empty large small; do
    # alternate which goes first, so that neither always meets a warmer cache
    modes="copy install"
    [ $((round % 2)) -eq 0 ] && modes="install copy"
    for mode in $modes; do
      rm -rf "$DIR/run"
      sync
      line=$(wine "$EXE" "$mode" "$(win "$DIR/$case.exe")" "$(win "$DIR/run/MT4")" </dev/null | tr -d '\r' | grep '^RESULT')
      echo "$case $line" | tee -a "$RESULTS"
    done
  done
done
rm -rf "$DIR/run"

python3 - "$RESULTS" <<'PY'
import sys
best, peak = {}, {}
for line in open(sys.argv[1]):
    case, _, mode, seconds, size, ws, pf = line.split()
    key = (case, mode)
    best[key] = min(best.get(key, 1e9), float(seconds))
    peak[key] = max(peak.get(key, (0, 0)), (int(ws), int(pf)))

MiB = 1 << 20
size = {'large': 4 * 64 * MiB}
print()
print("best of rounds         copy s   install s   install/copy time")
for case in ('empty', 'large', 'small'):
    c, i = best[(case, 'copy')], best[(case, 'install')]
    print(f"{case:8s}            {c:8.3f}   {i:9.3f}   {i / c:6.2f}")
c, i = best[('large', 'copy')], best[('large', 'install')]
print(f"large payload: copy {size['large'] / MiB / c:.0f} MiB/s, install {size['large'] / MiB / i:.0f} MiB/s, "
      f"throughput ratio {c / i:.2f} (goal >= 0.5)")
print(f"small files: install/copy time {best[('small', 'install')] / best[('small', 'copy')]:.2f} (goal <= 1.25)")
ews, epf = peak[('empty', 'install')]
for case in ('large', 'small'):
    ws, pf = peak[(case, 'install')]
    print(f"peak memory of install {case}: working set {ws / MiB:.1f} MiB (+{(ws - ews) / MiB:.1f} over empty), "
          f"pagefile {pf / MiB:.1f} MiB (+{(pf - epf) / MiB:.1f}) (goal <= +16 MiB)")
print(f"peak memory of install empty: working set {ews / MiB:.1f} MiB, pagefile {epf / MiB:.1f} MiB")
PY
