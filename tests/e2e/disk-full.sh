#!/usr/bin/env bash
# The disk runs full in the middle of a large file, under Wine: the installer's file size is limited
# from outside (ulimit -f), with SIGXFSZ ignored so that a write past the limit fails as it does on a
# full disk instead of killing the process (killed, it is the crash case of FaultTest.cpp). The file
# keeps its earlier version, no partial file is left, the run goes on to its end and exits with 4.
#   bash disk-full.sh EAPACK_EXE STUB_EXE
# Run by ctest in the Windows build, in the Wine prefix and display of scripts/wine-test.sh.
set -euo pipefail
: "${WINEPREFIX:?run it through scripts/wine-test.sh}"
eapack=$1
stub=$2
product=eapack-e2e-disk-full
work=$(mktemp -d "${TMPDIR:-/tmp}/$product.XXXXXX")
windows() { echo "Z:${1//\//\\}"; }

cleanup() {
  wine reg delete "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" /f /reg:32 \
    >/dev/null 2>&1 </dev/null || true
  rm -rf "$work" "$WINEPREFIX/drive_c/Program Files (x86)/$product" "$WINEPREFIX/drive_c/Program Files/$product" \
    "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  echo "--- log"
  cat "$work/install.log" 2>/dev/null || true
  exit 1
}

mkdir -p "$work/source" "$work/terminal/MQL4/Files"
echo "first" >"$work/source/first.txt"
head -c $((8 << 20)) /dev/urandom >"$work/source/big.bin"
echo "last" >"$work/source/last.txt"
cat >"$work/eapack.toml" <<EOF
[product]
name = "$product"
version = "1.0"

[[file]]
source = "source/first.txt"
target = '{mt4data}\\MQL4\\Files\\first.txt'

[[file]]
source = "source/big.bin"
target = '{mt4data}\\MQL4\\Files\\big.bin'

[[file]]
source = "source/last.txt"
target = '{mt4data}\\MQL4\\Files\\last.txt'
EOF
wine "$eapack" build "$(windows "$work/eapack.toml")" -o "$(windows "$work/setup.exe")" --stub "$(windows "$stub")" \
  </dev/null >"$work/build.out" 2>&1 || { cat "$work/build.out"; fail "eapack could not build the installer"; }
echo "the earlier version" >"$work/terminal/MQL4/Files/big.bin"

# 4 MiB per file: the uninstaller and the log fit, the 8 MiB file does not.
set +e
(
  trap '' XFSZ
  ulimit -f 4096
  exec timeout 120 wine "$work/setup.exe" /S "/TERMINAL=$(windows "$work/terminal")" \
    "/LOG=$(windows "$work/install.log")"
) </dev/null >"$work/run.out" 2>&1
code=$?
set -e

[ "$code" = 4 ] || fail "exit code $code instead of 4 (done, with warnings)"
big="$(windows "$work/terminal")\\MQL4\\Files\\big.bin"
grep -qxF "WARNING: Unable to overwrite $big ..." <(tr -d '\r' <"$work/install.log") ||
  fail "no warning for $big"
[ "$(tail -n 1 "$work/install.log" | tr -d '\r')" = "Outcome: done with warnings (exit code 4)" ] ||
  fail "the run did not go on to its end"
[ "$(cat "$work/terminal/MQL4/Files/big.bin")" = "the earlier version" ] || fail "the earlier version of big.bin is gone"
cmp -s "$work/source/first.txt" "$work/terminal/MQL4/Files/first.txt" || fail "the file before it is not installed"
cmp -s "$work/source/last.txt" "$work/terminal/MQL4/Files/last.txt" || fail "the file after it is not installed"
partial=$(find "$work/terminal" -name '*.eapack-partial')
[ -z "$partial" ] || fail "partial files left: $partial"
echo "disk full: warned, the earlier version kept, the other files installed, exit code 4"
