#!/usr/bin/env bash
# The disk runs full in the middle of a large file, under Wine, in two ways: a small tmpfs mounted and
# mapped as a Wine drive holds the terminal folder (where the machine allows mounting), and the
# installer's file size is limited from outside (ulimit -f), with SIGXFSZ ignored so that a write past
# the limit fails as it does on a full disk instead of killing the process (killed, it is the crash
# case of FaultTest.cpp). Each time the file keeps its earlier version, no partial file is left, the
# run goes on to its end and exits with 4.
#   bash disk-full.sh EAPACK_EXE STUB_EXE
# Run by ctest in the Windows build, in the Wine prefix and display of scripts/wine-test.sh.
set -euo pipefail
: "${WINEPREFIX:?run it through scripts/wine-test.sh}"
eapack=$1
stub=$2
product=eapack-e2e-disk-full
work=$(mktemp -d "${TMPDIR:-/tmp}/$product.XXXXXX")
windows() { echo "Z:${1//\//\\}"; }

drive=
cleanup() {
  if [ -n "$drive" ]; then
    rm -f "$WINEPREFIX/dosdevices/$drive"
    umount "$work/drive" 2>/dev/null || true
  fi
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

mkdir -p "$work/source"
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

# Runs the installer into TERMINAL (a Linux path, WINDOWS_TERMINAL as Wine names it) with the file
# size limited to LIMIT KiB ("unlimited" for none) and checks the outcome.
install_until_full() {
  local how=$1 terminal=$2 windows_terminal=$3 limit=$4
  mkdir -p "$terminal/MQL4/Files"
  echo "the earlier version" >"$terminal/MQL4/Files/big.bin"
  rm -f "$work/install.log"
  set +e
  (
    trap '' XFSZ
    ulimit -f "$limit"
    exec timeout 120 wine "$work/setup.exe" /S "/TERMINAL=$windows_terminal" "/LOG=$(windows "$work/install.log")"
  ) </dev/null >"$work/run.out" 2>&1
  local code=$?
  set -e

  [ "$code" = 4 ] || fail "$how: exit code $code instead of 4 (done, with warnings)"
  local big="$windows_terminal\\MQL4\\Files\\big.bin"
  grep -qxF "WARNING: Unable to overwrite $big ..." <(tr -d '\r' <"$work/install.log") ||
    fail "$how: no warning for $big"
  [ "$(tail -n 1 "$work/install.log" | tr -d '\r')" = "Outcome: done with warnings (exit code 4)" ] ||
    fail "$how: the run did not go on to its end"
  [ "$(cat "$terminal/MQL4/Files/big.bin")" = "the earlier version" ] ||
    fail "$how: the earlier version of big.bin is gone"
  cmp -s "$work/source/first.txt" "$terminal/MQL4/Files/first.txt" || fail "$how: the file before it is not installed"
  cmp -s "$work/source/last.txt" "$terminal/MQL4/Files/last.txt" || fail "$how: the file after it is not installed"
  local partial
  partial=$(find "$terminal" -name '*.eapack-partial')
  [ -z "$partial" ] || fail "$how: partial files left: $partial"
  echo "disk full ($how): warned, the earlier version kept, the other files installed, exit code 4"
}

# A 6 MiB drive: the small files fit, the 8 MiB file does not.
mkdir -p "$work/drive"
if mount -t tmpfs -o size=6m eapack-disk-full "$work/drive" 2>/dev/null; then
  for letter in t u v w x y; do
    if [ ! -e "$WINEPREFIX/dosdevices/$letter:" ]; then
      drive=$letter:
      break
    fi
  done
  [ -n "$drive" ] || { umount "$work/drive"; fail "no free drive letter for the tmpfs"; }
  ln -s "$work/drive" "$WINEPREFIX/dosdevices/$drive"
  install_until_full "a full drive" "$work/drive/terminal" "${drive^^}\\terminal" unlimited
else
  echo "disk full: mounting a tmpfs is not allowed here; only the file-size limit is tried"
fi

# 4 MiB per file: the uninstaller and the log fit, the 8 MiB file does not.
install_until_full "a file-size limit" "$work/terminal" "$(windows "$work/terminal")" 4096
