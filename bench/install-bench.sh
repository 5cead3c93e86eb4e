#!/usr/bin/env bash
# Install runs of the Windows build under Wine against a plain copy of the same bytes, in the same
# run: a 256 MiB payload of 4 files and 2,000 files of 1-64 KiB into one terminal folder, and the
# peak memory of an install run against that of an empty package.
#   BUILD=build/win32 ROUNDS=5 bash bench/install-bench.sh
# Times: copy and install by turns in one process, best of ROUNDS each. Peaks: one install per
# process (the peak is the process's own).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/win32}
ROUNDS=${ROUNDS:-5}
EXE=$BUILD/bench/bench_install_win.exe
[ -f "$EXE" ] || { echo "no $EXE: build the Windows preset first" >&2; exit 1; }
. scripts/wine-env.sh

DIR=$(cd "$BUILD" && pwd)/install-bench
mkdir -p "$DIR"
win() { echo "Z:$1" | tr / '\\'; }
bench() { wine "$EXE" "$@" </dev/null 2> >(grep -v 'FS volume label' >&2) | tr -d '\r'; }
if [ ! -f "$DIR/small.exe" ]; then
  echo "building the installers in $DIR ..."
  bench build "$(win "$DIR")"
fi

RESULTS=$DIR/results.txt
: >"$RESULTS"
for case in large small; do
  echo "$case: copy and install by turns, $ROUNDS rounds"
  bench alternate "$(win "$DIR/$case.exe")" "$(win "$DIR/run/MT4")" "$ROUNDS" | tee /dev/stderr |
    sed -n "s/^BEST /$case /p" >>"$RESULTS"
done
for case in empty large small; do
  rm -rf "$DIR/run"
  bench install "$(win "$DIR/$case.exe")" "$(win "$DIR/run/MT4")" | sed -n "s/^RESULT /$case /p" >>"$RESULTS"
done
rm -rf "$DIR/run"

python3 - "$RESULTS" <<'PY'
import sys
MiB = 1 << 20
best, peak = {}, {}
for line in open(sys.argv[1]):
    f = line.split()
    if f[1] == 'copy':    # "<case> copy S install S ratio R"
        best[f[0]] = (float(f[2]), float(f[4]))
    else:                 # "<case> install S BYTES WS PF"
        peak[f[0]] = (int(f[4]), int(f[5]))
print()
c, i = best['large']
print(f"large payload (256 MiB, 4 files): copy {c:.3f} s ({256 / c:.0f} MiB/s), install {i:.3f} s "
      f"({256 / i:.0f} MiB/s): throughput ratio {c / i:.2f} (goal >= 0.5)")
c, i = best['small']
print(f"small files (2,000 of 1-64 KiB): copy {c:.3f} s, install {i:.3f} s: time ratio {i / c:.2f} (goal <= 1.25)")
ews, epf = peak['empty']
print(f"peak memory of an install, empty package: working set {ews / MiB:.1f} MiB, pagefile {epf / MiB:.1f} MiB")
for case in ('large', 'small'):
    ws, pf = peak[case]
    print(f"  {case}: working set {ws / MiB:.1f} MiB (+{(ws - ews) / MiB:.1f}), pagefile {pf / MiB:.1f} MiB "
          f"(+{(pf - epf) / MiB:.1f}) (goal: at most +16 MiB)")
PY
