#!/usr/bin/env bash
# Sets up the machine (scripts/setup.sh), then configures and builds Pellani in build/
# (Release, Ninja). scripts/run.sh and scripts/test.sh start with this.
# Environment: PELLANI_JOBS  parallel jobs (default: all cores); the rest as in setup.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/configure.sh"
build=$root/build

# build/ belongs to these scripts; a folder configured for another generator is set anew.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
    echo "build: $build was configured with another generator; configuring it anew" >&2
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi

pellani_configure build "$build" -DCMAKE_BUILD_TYPE=Release
log=$build/configure.log
# Keep CMake's warnings (missing fonts, say) in sight; the rest of its chatter is in the log.
grep -A 6 '^CMake Warning' "$log" >&2 || true
if ! cmake --build "$build" -j "$jobs"; then
    echo "build: FAILED: compiling (the compiler's messages are above)" >&2
    exit 1
fi
