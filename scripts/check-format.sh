#!/usr/bin/env bash
# Fails when a project source file is not formatted as .clang-format says.
cd "$(dirname "$0")/.."
files=$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
                     'fuzz/*.cpp' 'bench/*.cpp')
[ -n "$files" ] || exit 0
# shellcheck disable=SC2086
clang-format --dry-run -Werror $files && echo "format: $(wc -w <<<"$files") files ok"
