#!/usr/bin/env bash
# Sets up, builds, and runs every test headless (no window, no sound device, no real
# player's files: the tests make their own temporary folders; the whole-table checks a
# solved table, cached), then the computer player's worker under ThreadSanitizer, the suite
# under ASan and UBSan with a leak-checked screenshot of every screen, and 12 s of fuzzing
# each reader of outside input. Arguments go to ctest;
# with any, only ctest runs (a chosen subset, such as -R Dice, is for a quick look).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
jobs=${PELLANI_JOBS:-$(nproc 2>/dev/null || echo 2)}
cd "$root/build"
# The whole-table checks read a solved table; a chosen subset runs without one (they skip),
# and so do the sanitizers' runs below.
table=
[ $# -ne 0 ] || table=$(bash "$root/scripts/solved_table.sh" "$root/build")
PELLANI_SOLVE_TABLE=$table SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy \
    ctest --output-on-failure --timeout 900 -j "$jobs" "$@"
[ $# -eq 0 ] || exit 0
bash "$root/scripts/tsan.sh"
bash "$root/scripts/sanitize.sh"
bash "$root/scripts/fuzz.sh" 12
