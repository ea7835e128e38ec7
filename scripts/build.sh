#!/usr/bin/env bash
# Sets up the machine (scripts/setup.sh), then configures and builds Pellani in build/
# (Release, Ninja). scripts/run.sh and scripts/test.sh start with this.
# Environment: PELLANI_JOBS  parallel jobs (default: all cores); the rest as in setup.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
jobs=${PELLANI_JOBS:-$(nproc 2>/dev/null || echo 2)}

settings=$("$root/scripts/setup.sh" --print-env) || exit 1
eval "$settings"

# build/ belongs to these scripts; a folder configured for another generator is set anew.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
    echo "build: $build was configured with another generator; configuring it anew" >&2
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi

configure=(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    "-DPELLANI_FONT_DIR=${PELLANI_FONT_DIR:-$root/build/no-fonts}")
if [ -n "$PELLANI_SDL_PREFIX" ]; then configure+=("-DCMAKE_PREFIX_PATH=$PELLANI_SDL_PREFIX"); fi
mkdir -p "$build"
log=$build/configure.log
if ! "${configure[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    echo "build: FAILED: configuring with CMake (output above, also in $log)" >&2
    exit 1
fi
# Keep CMake's warnings (missing fonts, say) in sight; the rest of its chatter is in the log.
grep -A 6 '^CMake Warning' "$log" >&2 || true
if ! cmake --build "$build" -j "$jobs"; then
    echo "build: FAILED: compiling (the compiler's messages are above)" >&2
    exit 1
fi
