#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: set everything up, build, pack the sample product into
# an installer, show what it holds, extract it, and run the installer under Wine (with a screenshot
# of its window under build/demo/).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}
OUT=$ROOT/build/demo

bash scripts/setup.sh
echo "=== building (Windows stub, then the native tools)"
cmake --preset win32 >/dev/null && cmake --build --preset win32 -j"$JOBS"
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

echo "=== running the installer under Wine"
WINE_ROOT=$OUT/wine
. scripts/wine-env.sh
wine "$OUT/SampleEA-setup.exe" >/dev/null 2>&1 </dev/null &
pid=$!
sleep "${DEMO_WAIT:-6}"
import -window root -display "$DISPLAY" "$OUT/installer.png" && echo "screenshot: build/demo/installer.png"
wineserver -k >/dev/null 2>&1 || true
wait "$pid" 2>/dev/null || true
echo "=== done: build/demo/SampleEA-setup.exe"
