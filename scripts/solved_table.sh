#!/usr/bin/env bash
# Prints the path of a solved Twenty Squares table (floats) for the whole-table checks,
# computing it with the build's pellani-solve when the cache has none for this solver: the
# cache is keyed by the sources the values come from, so an unchanged solver never solves
# again. About a minute on two cores, 165 MB.
#   scripts/solved_table.sh BUILD_FOLDER
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?give the build folder}
cache=${PELLANI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellani}
key=$(cd "$root" && cat src/rules/*.h src/rules/*.cpp src/solve/*.h src/solve/*.cpp \
    tools/solve/main.cpp | sha256sum | cut -c1-16)
table="$cache/tables/$key/perfect-twenty.table"
if [ ! -f "$table" ]; then
    mkdir -p "$(dirname "$table")"
    echo "solving Twenty Squares for the whole-table checks (once for this solver)" >&2
    # The file takes its name only once written whole and verified, with its stamp beside it.
    "$build/tools/solve/pellani-solve" --variant twenty --float --out "$table" >&2
    # Tables of solvers since changed are of no more use.
    find "$cache/tables" -mindepth 1 -maxdepth 1 -type d ! -name "$key" -exec rm -rf {} +
fi
printf '%s\n' "$table"
