#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: BUILD=build/win32 bash scripts/wine-test.sh [ctest args]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build/win32}
. scripts/wine-env.sh
ctest --test-dir "$BUILD" --output-on-failure "$@"
