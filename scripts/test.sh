#!/usr/bin/env bash
# Sets up, builds, and runs every test headless (no window, no sound device, no real
# player's files: the tests make their own temporary folders).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
jobs=${PELLANI_JOBS:-$(nproc 2>/dev/null || echo 2)}
cd "$root/build"
SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy \
    ctest --output-on-failure --timeout 600 -j "$jobs" "$@"
