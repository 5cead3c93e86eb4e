#!/usr/bin/env bash
# Whole silent installs and uninstalls of the same payloads by eapack installers and by NSIS
# installers, under Wine, in one run:
#   bash bench/race.sh [-p "empty ea-small many big"] [-R ROUNDS] [-o OUT]
# Options:
#   -p LIST  payloads (default all four): empty (1 file of 0 bytes), ea-small (12 files, about
#            5 MB, an MQL4-like tree), many (2,000 files of 1-64 KiB in 40 folders), big (4 files,
#            256 MiB); generated from a fixed seed by bench/race/payload.py
#   -R N     rounds (default 6); every round runs each installer once (5 times for payloads under
#            16 MiB) with the order of the two rotated, so that bursts of load from other work hit
#            both alike; the first round adds one warm-up run each
#   -o DIR   results (default build/race/results/<date-time>)
# Per payload: an NSIS installer (stored, no compression, Modern UI pages, an uninstaller and an
# uninstall registry entry; run as `setup.exe /S /D=<folder>`) and an eapack installer of a manifest
# with every file as {metatrader}\<path> (packed by the native eapack onto the Windows stub; run as
# `setup.exe /S /TERMINAL=<folder>`). Both run in this script's own Wine prefix under build/race and
# on an X display of its own, timed as whole processes by hyperfine; a --prepare removes what the
# previous run installed, so that every run installs fresh. One untimed install and uninstall of
# each is checked first, and the trees the timed runs leave are compared with the payload byte for
# byte. Uninstalls are timed the same way after an untimed install in --prepare: NSIS's as
# `Uninstall.exe /S _?=<folder>` (it waits, and leaves itself behind), ours as `Uninstall.exe /S`
# (the process only: the batch that removes the uninstaller afterwards is waited for before the
# next run). Peak memory: 3 more installs of each, under bench/race/peakmem.py.
# Needs hyperfine and makensis (scripts/setup.sh), build/native/tools/eapack/eapack and
# build/win32/tools/eapack/eapack-stub.exe (EAPACK_TOOL and EAPACK_STUB name others, such as the
# stub of an earlier commit).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
PAYLOADS="empty ea-small many big"
ROUNDS=6
SMALL_RUNS=5
OUT=""
while [ $# -gt 0 ]; do
  case $1 in
    -p) PAYLOADS=$2; shift ;;
    -R) ROUNDS=$2; shift ;;
    -o) OUT=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d'; exit 0 ;;
    *) echo "unknown option $1 (-h lists them)" >&2; exit 2 ;;
  esac
  shift
done
TOOL=${EAPACK_TOOL:-$ROOT/build/native/tools/eapack/eapack}
STUB=${EAPACK_STUB:-$ROOT/build/win32/tools/eapack/eapack-stub.exe}
for f in "$TOOL" "$STUB"; do
  [ -f "$f" ] || { echo "no $f: build the native and win32 presets first" >&2; exit 1; }
done
for c in hyperfine makensis python3 /usr/bin/time; do
  command -v "$c" >/dev/null || { echo "no $c: run scripts/setup.sh" >&2; exit 1; }
done

RACE=$ROOT/build/race
HELP=$ROOT/bench/race
OUT=${OUT:-$RACE/results/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$OUT" "$RACE/payloads" "$RACE/installers"
OUT=$(cd "$OUT" && pwd)
rm -f "$OUT"/install-*.json "$OUT"/uninstall-*.json "$OUT"/mem.jsonl "$OUT"/hyperfine.txt "$OUT"/log.txt # of an earlier run
WINE_ROOT=$RACE . scripts/wine-env.sh

log() { echo "[$(date +%T)] $*" | tee -a "$OUT/log.txt" >&2; }
q() { printf '%q' "$1"; }
check() { tee -a "$OUT/checks.txt"; }
# The wineserver of this prefix: its working folder is server-<device>-<inode> of the prefix.
wineserver_pid() {
  local tag p
  tag=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
  for p in $(pgrep -x wineserver64; pgrep -x wineserver32; pgrep -x wineserver); do
    case $(readlink "/proc/$p/cwd" 2>/dev/null) in *"/$tag") echo "$p"; return 0 ;; esac
  done
  return 0
}
# Whether HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NAME exists (32-bit view).
has_uninstall_key() {
  wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" /reg:32 \
    >/dev/null 2>&1 </dev/null
}
WS=$(wineserver_pid)
{
  echo "date: $(date -Is)"
  echo "host: $(uname -srm), $(nproc) cores; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "$(wine --version), makensis $(makensis -VERSION), $(hyperfine --version)"
  echo "eapack: $(git describe --always --dirty 2>/dev/null), stub $(stat -c '%s bytes, %y' "$STUB")"
  echo "payloads: $PAYLOADS; rounds: $ROUNDS (x$SMALL_RUNS runs each under 16 MiB), one warm-up"
} >"$OUT/env.txt"
: >"$OUT/checks.txt"

GEN=$(sha256sum "$HELP/payload.py" | cut -c1-16)
RUN_W='C:\race'
RUN_U=$WINEPREFIX/drive_c/race
mkdir -p "$RUN_U"
# Waits (at most 10 s) for a folder to go: ours' uninstaller is removed by a batch after its end.
wait_gone() { printf 'for i in $(seq 200); do [ -e %q ] || break; sleep 0.05; done' "$1"; }

for name in $PAYLOADS; do
  P=$RACE/payloads/$name
  if [ "$(cat "$P.stamp" 2>/dev/null)" != "$GEN" ]; then
    log "generating payload $name"
    python3 "$HELP/payload.py" make "$RACE/payloads" "$name"
    echo "$GEN" >"$P.stamp"
  fi
  nfiles=$(find "$P" -type f | wc -l)
  pbytes=$(find "$P" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  # Installers, rebuilt when their inputs change.
  NSIS_EXE=$RACE/installers/nsis-$name.exe
  OURS_EXE=$RACE/installers/ours-$name.exe
  PRODUCT=RaceEA-$name
  if [ ! -f "$NSIS_EXE" ] || [ "$P.stamp" -nt "$NSIS_EXE" ] || [ "$HELP/payload.py" -nt "$NSIS_EXE" ]; then
    log "building the NSIS installer of $name"
    python3 "$HELP/payload.py" nsi "$P" "RaceNSIS-$name" "RaceNSIS-$name" "$NSIS_EXE" "$RACE/installers/nsis-$name.nsi"
    makensis -V2 "$RACE/installers/nsis-$name.nsi" >"$OUT/makensis-$name.log" 2>&1 ||
      { cat "$OUT/makensis-$name.log" >&2; exit 1; }
  fi
  OURS_FROM="$TOOL $(stat -c %Y "$TOOL") $STUB $(stat -c %Y "$STUB")"
  if [ ! -f "$OURS_EXE" ] || [ "$P.stamp" -nt "$OURS_EXE" ] || [ "$HELP/payload.py" -nt "$OURS_EXE" ] ||
    [ "$(cat "$OURS_EXE.from" 2>/dev/null)" != "$OURS_FROM" ]; then
    log "packing the eapack installer of $name"
    python3 "$HELP/payload.py" toml "$P" "$PRODUCT" "$RACE/payloads/$name.toml"
    "$TOOL" build "$RACE/payloads/$name.toml" -o "$OURS_EXE" --stub "$STUB" \
      --key 000102030405060708090a0b0c0d0e0f >/dev/null
    echo "$OURS_FROM" >"$OURS_EXE.from"
  fi
  log "== $name: $nfiles files, $pbytes bytes; installers $(stat -c %s "$NSIS_EXE") (NSIS) and $(stat -c %s "$OURS_EXE") (ours) bytes"

  NT_W="$RUN_W\\nsis-$name" NT_U=$RUN_U/nsis-$name # NSIS's install folder
  OT_W="$RUN_W\\ours-$name" OT_U=$RUN_U/ours-$name # ours' terminal folder
  NSIS_INSTALL="wine $(q "$NSIS_EXE") /S /D=$(q "$NT_W")"
  OURS_INSTALL="wine $(q "$OURS_EXE") /S $(q "/TERMINAL=$OT_W")"
  NSIS_UNINSTALL="wine $(q "$NT_W\\Uninstall.exe") /S $(q "_?=$NT_W")"

  # ---- one checked cycle each, untimed; it also finds where ours puts its program folder ----
  rm -rf "$NT_U" "$OT_U"
  mkdir -p "$OT_U"
  echo "--- $name" >>"$OUT/checks.txt"
  bash -c "$NSIS_INSTALL" </dev/null >/dev/null 2>&1 || echo "FAIL: NSIS install of $name: exit $?" | check
  python3 "$HELP/payload.py" verify "$P" "$NT_U" Uninstall.exe | check || true
  has_uninstall_key "RaceNSIS-$name" || echo "FAIL: NSIS's uninstall entry of $name missing" | check
  bash -c "$NSIS_UNINSTALL" </dev/null >/dev/null 2>&1 || echo "FAIL: NSIS uninstall of $name: exit $?" | check
  python3 "$HELP/payload.py" gone "$P" "$NT_U" | check || true
  rc=0
  bash -c "$OURS_INSTALL $(q "/LOG=Z:${OUT//\//\\}\\ours-$name-install.log")" </dev/null >/dev/null 2>&1 || rc=$?
  [ "$rc" = 0 ] || echo "FAIL: our install of $name: exit $rc" | check
  python3 "$HELP/payload.py" verify "$P" "$OT_U" | check || true
  has_uninstall_key "$PRODUCT" || echo "FAIL: our uninstall entry of $name missing" | check
  APP_U=$(find "$WINEPREFIX/drive_c" -maxdepth 3 -path '*/Program Files*' -type d -name "$PRODUCT" | head -1)
  [ -n "$APP_U" ] && [ -f "$APP_U/Uninstall.exe" ] || { echo "FAIL: no Uninstall.exe of $PRODUCT: $name is left out (see ours-$name-install.log)" | check; continue; }
  APP_W="C:${APP_U#"$WINEPREFIX/drive_c"}"
  APP_W=${APP_W//\//\\}
  OURS_UNINSTALL="wine $(q "$APP_W\\Uninstall.exe") /S"
  # Everything of ours a run leaves besides the terminal folder: the program and Start-menu folders.
  OURS_DIRS=""
  while IFS= read -r d; do OURS_DIRS+=" $(q "$d")"; done < <(find "$WINEPREFIX/drive_c" -maxdepth 8 -type d -name "$PRODUCT")
  rc=0
  bash -c "$OURS_UNINSTALL $(q "/LOG=Z:${OUT//\//\\}\\ours-$name-uninstall.log")" </dev/null >/dev/null 2>&1 || rc=$?
  [ "$rc" = 0 ] || echo "FAIL: our uninstall of $name: exit $rc" | check
  bash -c "$(wait_gone "$APP_U")"
  python3 "$HELP/payload.py" gone "$P" "$OT_U" | check || true
  [ ! -e "$APP_U" ] || echo "FAIL: $APP_U still there after our uninstall" | check
  ! has_uninstall_key "$PRODUCT" || echo "FAIL: our uninstall entry of $name still there" | check

  # Before every run the previous run's files go; before an uninstall run also ours' uninstaller
  # of the run before, which its batch removes after the process has ended.
  WAIT=$(wait_gone "$APP_U")
  NSIS_PREP="rm -rf $(q "$NT_U") && sync"
  OURS_PREP="rm -rf $(q "$OT_U")$OURS_DIRS && mkdir -p $(q "$OT_U") && sync"
  NR=1
  [ "$pbytes" -lt $((16 << 20)) ] && NR=$SMALL_RUNS

  # ---- timed: installs, then uninstalls, rounds with the order rotated ----
  for kind in install uninstall; do
    if [ "$kind" = install ]; then
      NAMES=(nsis ours) CMDS=("$NSIS_INSTALL" "$OURS_INSTALL") PREPS=("$NSIS_PREP" "$OURS_PREP")
    else
      bash -c "$OURS_PREP" # the program folder is there only while a batch is on its way
      NAMES=(nsis ours) CMDS=("$NSIS_UNINSTALL" "$OURS_UNINSTALL")
      PREPS=("$WAIT; $NSIS_PREP && $NSIS_INSTALL >/dev/null 2>&1 && sync"
        "$WAIT; $OURS_PREP && $OURS_INSTALL >/dev/null 2>&1 && sync")
    fi
    for r in $(seq "$ROUNDS"); do
      args=()
      for j in 0 1; do
        i=$(((j + r - 1) % 2))
        args+=(-n "${NAMES[$i]}" --prepare "${PREPS[$i]}" "${CMDS[$i]}")
      done
      log "$kind $name: round $r of $ROUNDS"
      hyperfine -S bash -w "$([ "$r" = 1 ] && echo 1 || echo 0)" -r "$NR" --style basic \
        --export-json "$OUT/$kind-$name-r$r.json" "${args[@]}" </dev/null >>"$OUT/hyperfine.txt" 2>&1 ||
        echo "FAIL: hyperfine, $kind $name round $r (see hyperfine.txt)" | check
    done
    if [ "$kind" = install ]; then # the trees of the last timed runs
      python3 "$HELP/payload.py" verify "$P" "$NT_U" Uninstall.exe | check || true
      python3 "$HELP/payload.py" verify "$P" "$OT_U" | check || true
    else
      bash -c "$WAIT"
      python3 "$HELP/payload.py" gone "$P" "$NT_U" | check || true
      python3 "$HELP/payload.py" gone "$P" "$OT_U" | check || true
      [ ! -e "$APP_U" ] || echo "FAIL: $APP_U still there after the timed uninstalls" | check
    fi
  done

  # ---- peak memory of installs, separate runs ----
  log "peak memory $name"
  for label in nsis ours; do
    for _ in 1 2 3; do
      if [ "$label" = nsis ]; then
        bash -c "$NSIS_PREP"
        run=(wine "$NSIS_EXE" /S "/D=$NT_W")
      else
        bash -c "$OURS_PREP"
        run=(wine "$OURS_EXE" /S "/TERMINAL=$OT_W")
      fi
      python3 "$HELP/peakmem.py" ${WS:+--wineserver "$WS"} -- "${run[@]}" </dev/null 2>/dev/null |
        python3 -c 'import json,sys; j=json.load(sys.stdin); j.update(payload=sys.argv[1], label=sys.argv[2]); print(json.dumps(j))' \
          "$name" "$label" >>"$OUT/mem.jsonl" || echo "FAIL: peak memory run of $label, $name" | check
    done
  done
  bash -c "$OURS_PREP; rm -rf $(q "$NT_U") $(q "$OT_U")"
done

echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$OUT/env.txt"
python3 "$HELP/summarize.py" "$OUT" | tee "$OUT/summary.md"
log "results in $OUT"
