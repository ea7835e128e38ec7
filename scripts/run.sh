#!/usr/bin/env bash
# Sets up, builds and starts Pellani. Arguments go to the program (see README.md).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
game=$root/build/pellani
[ -x "$game" ] || { echo "run: FAILED: the build made no $game" >&2; exit 1; }

shot=0
for arg in "$@"; do [ "$arg" = --shot ] && shot=1; done
if [ $shot = 1 ]; then
    # A screenshot run draws into a hidden window: it needs no screen.
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        exec env SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy "$game" "$@"
    fi
    exec "$game" "$@"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MSG
run: Pellani is built, but this session has no display (neither DISPLAY nor WAYLAND_DISPLAY
     is set), so no window can open. Start it from a desktop session:
         $game
     or under a virtual X server (Debian's xvfb, installed by the set-up):
         xvfb-run -a $game
MSG
    exit 2
fi
echo "run: starting $game" >&2
exec "$game" "$@"
