#!/usr/bin/env bash
# The installer stub's size and start-up under Wine against NSIS installers built in the same run:
#   BUILD=build/win32 ROUNDS=15 bash bench/startup-bench.sh
#   BASELINE_STUB=old-stub.exe ...   also an installer packed with another stub (say, an earlier
#                                    commit's), measured by turns with the others
#   DPI=192 ...                      the screen at another scale (LogPixels; 96 is 100 %)
# Every installer holds the same small file. NSIS stores it uncompressed (SetCompress off), with an
# uninstaller, once with its plain pages (directory, progress) and once with Modern UI's wizard pages
# (welcome, directory, progress, finish). Size: each installer's bytes less the file's. Start-up: from
# starting the program to its window shown with the first page (ours: the wizard's welcome page), as
# bench_startup_win measures it; the installers run by turns, in an order that rotates every round,
# after one unmeasured run each. Needs makensis (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/win32}
ROUNDS=${ROUNDS:-15}
STUB=$BUILD/tools/eapack/eapack-stub.exe
TOOL=$BUILD/tools/eapack/eapack.exe
PROBE=$BUILD/bench/bench_startup_win.exe
for f in "$STUB" "$TOOL" "$PROBE"; do
  [ -f "$f" ] || { echo "no $f: build the Windows preset first" >&2; exit 1; }
done
command -v makensis >/dev/null || { echo "no makensis: run scripts/setup.sh" >&2; exit 1; }
. scripts/wine-env.sh
# The prefix is the build's, which the tests share: the scale is set for this run and taken back.
scale() {
  if [ -n "${1:-}" ]; then
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
  else
    wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f </dev/null >/dev/null 2>&1 || true
  fi
}
scale "${DPI:-}"

DIR=$(cd "$BUILD" && pwd)/startup-bench
rm -rf "$DIR"
mkdir -p "$DIR/product"
win() { echo "Z:$1" | tr / '\\'; }
seq 1000 >"$DIR/product/Alpha.ex4" # the small file: 3,893 bytes
FILE_BYTES=$(stat -c %s "$DIR/product/Alpha.ex4")

cat >"$DIR/product/eapack.toml" <<'EOF'
[product]
name = "Alpha"
version = "1.0"

[[file]]
source = "Alpha.ex4"
target = '{mt4data}\MQL4\Experts\Alpha.ex4'
EOF
wine "$TOOL" build "$(win "$DIR/product/eapack.toml")" -o "$(win "$DIR/ours.exe")" \
  --key 000102030405060708090a0b0c0d0e0f </dev/null >/dev/null

if [ -n "${BASELINE_STUB:-}" ]; then
  wine "$TOOL" build "$(win "$DIR/product/eapack.toml")" -o "$(win "$DIR/baseline.exe")" \
    --stub "$(win "$(realpath "$BASELINE_STUB")")" --key 000102030405060708090a0b0c0d0e0f </dev/null >/dev/null
fi

for ui in plain mui; do
  {
    echo 'Unicode true'
    echo 'SetCompress off'
    echo 'Name "Alpha 1.0"'
    echo "OutFile \"$DIR/nsis-$ui.exe\""
    echo 'InstallDir "$PROGRAMFILES\Alpha"'
    echo 'RequestExecutionLevel admin'
    if [ "$ui" = mui ]; then
      echo '!include "MUI2.nsh"'
      echo '!insertmacro MUI_PAGE_WELCOME'
      echo '!insertmacro MUI_PAGE_DIRECTORY'
      echo '!insertmacro MUI_PAGE_INSTFILES'
      echo '!insertmacro MUI_PAGE_FINISH'
      echo '!insertmacro MUI_UNPAGE_CONFIRM'
      echo '!insertmacro MUI_UNPAGE_INSTFILES'
      echo '!insertmacro MUI_LANGUAGE "English"'
    else
      echo 'Page directory'
      echo 'Page instfiles'
      echo 'UninstPage uninstConfirm'
      echo 'UninstPage instfiles'
    fi
    echo 'Section'
    echo '  SetOutPath "$INSTDIR"'
    echo "  File \"$DIR/product/Alpha.ex4\""
    echo '  WriteUninstaller "$INSTDIR\Uninstall.exe"'
    echo 'SectionEnd'
    echo 'Section "Uninstall"'
    echo '  Delete "$INSTDIR\Alpha.ex4"'
    echo '  Delete "$INSTDIR\Uninstall.exe"'
    echo '  RMDir "$INSTDIR"'
    echo 'SectionEnd'
  } >"$DIR/nsis-$ui.nsi"
  makensis -V2 "$DIR/nsis-$ui.nsi" >"$DIR/nsis-$ui.log"
done

# name, window class, program
RUNS=("ours EapackWizardForm $DIR/ours.exe" "nsis-plain #32770 $DIR/nsis-plain.exe"
  "nsis-mui #32770 $DIR/nsis-mui.exe")
[ -z "${BASELINE_STUB:-}" ] || RUNS+=("baseline EapackWizardForm $DIR/baseline.exe")
RESULTS=$DIR/results.txt
: >"$RESULTS"
probe() { # name class program [round]
  local ms
  ms=$(wine "$PROBE" "$2" "$(win "$3")" </dev/null 2>>"$DIR/probe.log" | tr -d '\r' | sed -n 's/^STARTUP //p')
  [ -n "$ms" ] || { echo "$1: no window (see $DIR/probe.log)" >&2; exit 1; }
  [ -z "${4:-}" ] || echo "$1 $ms" >>"$RESULTS"
}
for run in "${RUNS[@]}"; do probe $run; done # warm-up
for round in $(seq "$ROUNDS"); do
  for i in $(seq 0 $((${#RUNS[@]} - 1))); do
    probe ${RUNS[$(((i + round) % ${#RUNS[@]}))]} "$round"
  done
done

python3 - "$RESULTS" "$FILE_BYTES" "$(stat -c %s "$STUB")" "$DIR/ours.exe" "$DIR/nsis-plain.exe" \
  "$DIR/nsis-mui.exe" "${BASELINE_STUB:-}" <<'PY'
import os, statistics, sys
results, file_bytes, stub = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
baseline = sys.argv[7]
over = {name: os.path.getsize(path) - file_bytes
        for name, path in zip(('ours', 'nsis-plain', 'nsis-mui'), sys.argv[4:7])}
times = {}
for line in open(results):
    name, ms = line.split()
    times.setdefault(name, []).append(float(ms))

print(f"size: the stub {stub:,} bytes ({stub / 1024:.0f} KiB; goal at most 450 KB)")
print(f"  installer less its file: ours {over['ours']:,}, NSIS plain {over['nsis-plain']:,}, "
      f"NSIS Modern UI {over['nsis-mui']:,} bytes")
for ref in ('nsis-plain', 'nsis-mui'):
    print(f"  ours / {ref}: {over['ours'] / over[ref]:.2f}")
print(f"start-up to the first page shown, ms ({len(times['ours'])} runs each, by turns):")
med = {}
for name, ms in times.items():
    q = statistics.quantiles(ms, n=4)
    med[name] = statistics.median(ms)
    print(f"  {name:10} median {med[name]:6.1f}  min {min(ms):6.1f}  max {max(ms):6.1f}  "
          f"quartiles {q[0]:.1f}-{q[2]:.1f}")
for ref in ('nsis-plain', 'nsis-mui'):
    print(f"  ours / {ref} (medians): {med['ours'] / med[ref]:.2f} (goal <= 1)")
if baseline:
    print(f"against the baseline stub: size {stub:,} / {os.path.getsize(baseline):,} bytes "
          f"= {stub / os.path.getsize(baseline):.4f}; start-up (medians) {med['ours'] / med['baseline']:.2f}")
PY
scale ""
