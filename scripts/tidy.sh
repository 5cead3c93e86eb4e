#!/usr/bin/env bash
# clang-tidy over the portable code, with the checks of .clang-tidy, on the native build's
# compile commands.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/native/compile_commands.json ] || cmake --preset native >/dev/null
files=$(git ls-files 'src/core/*.cpp' 'src/package/*.cpp' 'src/texts/*.cpp' 'src/linklabel/*.cpp' \
                     'src/uninstall/*.cpp' 'src/install/*.cpp' | grep -v -e 'Win\.cpp$')
# shellcheck disable=SC2086
clang-tidy -p build/native --quiet --extra-arg=-Wno-unknown-warning-option $files
