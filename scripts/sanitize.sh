#!/usr/bin/env bash
# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer, then a screenshot
# run of every screen under LeakSanitizer. Both use one build in build-sanitize/ (-O1, only
# the test programs, the game and its assets). Any report fails the run.
# Leaks inside the system's graphics and audio libraries are suppressed by the list in
# tests/sanitize/lsan.supp; a leak in our own code is never suppressed.
# Usage: scripts/sanitize.sh [ctest arguments...]
# Environment: PELLANI_JOBS as in build.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/configure.sh"
build=$root/build-sanitize
pellani_configure sanitize "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" \
    -DPELLANI_SANITIZE=ON
# Every test program (whatever tests/ registers), the game and its assets; not the tools.
mapfile -t TEST_TARGETS < <(cmake --build "$build" --target help | awk -F: '/^test_[a-z0-9_]*: / { print $1 }')
cmake --build "$build" -j "$jobs" --target "${TEST_TARGETS[@]}" pellani assets

export SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
# The suite checks memory errors; leaks are the screenshot runs' business below, where
# the program starts and shuts down as a player's does.
export ASAN_OPTIONS="detect_leaks=0 abort_on_error=1 detect_stack_use_after_return=1"
# A frame costs several times as much here: the monkey runs a shorter walk of each seed, and
# still gives every screen its share of it.
export PELLANI_MONKEY_FRAMES=${PELLANI_MONKEY_FRAMES:-800}
cd "$build"
echo "sanitize: the test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# Not the build, set-up and install checks, the desktop files' check (of files this build
# leaves out), the tools and the real-window runs: those test
# no code of ours that the suite's programs do not, and want the whole build.
ctest --output-on-failure --timeout 1200 -j "$jobs" \
    -E '^(build_without_tests|setup_script|web_setup_script|install|install_deb|desktop_texts|window_.*|ai_tools|solve_tool)$' "$@"

echo "sanitize: a screenshot run of every screen under LeakSanitizer"
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=1"
# The dummy video driver draws in memory as the offscreen one does, without loading Mesa's
# EGL: Mesa leaks at start-up and SDL unloads it before the leak check, which then cannot
# even name the library to suppress.
export SDL_VIDEODRIVER=dummy
export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp print_suppressions=1"
out=$(mktemp -d "${TMPDIR:-/tmp}/pellani-lsan-XXXXXX")
trap 'rm -rf "$out"' EXIT
# Every screen, the play screen with a game in its course (and its autosave's review), and a
# tutorial lesson; one data folder for all, so that the load screen lists the games the runs
# before it saved.
mkdir -p "$out/data"
# Names in Cyrillic and Greek, so the load screen opens the fallback fonts too.
sed -e 's/"Ana"/"Ирина"/' -e 's/"B"/"Αθηνά"/' "$root/tests/fuzz/corpus/save/position" >"$out/data/save-names.json"
RUNS=(play computers menu title setup saves review settings rules tutorial)
status=0
for name in "${RUNS[@]}"; do
    case $name in
    play) args=(--players hc --light "13 10" --dark 5 --rolls 3 --first 0 --clicks "t 0") ;;
    computers) args=(--demo 1 --wait 1500) ;;
    menu) args=(--players cc --screen menu) ;;
    tutorial) args=(--lesson 2) ;;
    *) args=(--screen "$name") ;;
    esac
    if ./pellani --saves "$out/data" --shot "$out/$name.png" "${args[@]}" >"$out/$name.log" 2>&1; then
        echo "sanitize: $name: no leak"
    else
        cat "$out/$name.log" >&2
        echo "sanitize: $name: FAILED" >&2
        status=1
    fi
done
exit $status
