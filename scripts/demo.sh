#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: set everything up, build, pack the sample product into
# an installer, show what it holds, extract it, then run its installer under Wine and drive it
# through a whole installation into two terminal folders and the uninstallation, saving a
# screenshot of every page under build/. With a display (and not under CI) the wizard shows on it;
# otherwise it runs on a headless X server.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}
OUT=$ROOT/build/demo

bash scripts/setup.sh
echo "=== building (the Windows installer program and its driver, then the native tools)"
cmake --preset win32 >/dev/null && cmake --build --preset win32 -j"$JOBS" --target eapack-stub eapack eapack_e2e_win
cmake --preset native >/dev/null && cmake --build --preset native -j"$JOBS" --target eapack

rm -rf "$OUT" && mkdir -p "$OUT"
EAPACK=$ROOT/build/native/tools/eapack/eapack
echo "=== packing examples/sample-ea"
"$EAPACK" build examples/sample-ea/eapack.toml -o "$OUT/SampleEA-setup.exe"
echo "=== inspecting"
"$EAPACK" inspect "$OUT/SampleEA-setup.exe"
echo "=== extracting to build/demo/extracted"
"$EAPACK" extract "$OUT/SampleEA-setup.exe" "$OUT/extracted"
find "$OUT/extracted" -type f | sed "s|$OUT/||" | sort

echo "=== installing and uninstalling the sample under Wine"
BUILD=build/win32
SHOTS=$ROOT/$BUILD/e2e-shots
rm -rf "$SHOTS"
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  export WINE_VISIBLE=1
  echo "(on your display $DISPLAY)"
fi
WINE_ROOT=$BUILD
. scripts/wine-env.sh
E2E=$(find "$BUILD/tests" -name eapack_e2e_win.exe | head -1)
# The whole cycle, then every page at 200 % and in the dark theme, and in Russian and Chinese.
wine "$E2E" --gtest_filter='InstallCycle.*:WizardLayout.*:UnicodeNames.TheWizard*' </dev/null
echo "=== screenshots"
find "$SHOTS" -name '*.png' | sort
echo "=== done: build/demo/SampleEA-setup.exe"
