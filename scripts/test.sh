#!/usr/bin/env bash
# Sets up, builds, and runs every test headless (no window, no sound device, no real
# player's files: the tests make their own temporary folders; the whole-table checks a
# solved table, cached), then the browser build's tests (as scripts/web.sh --test), the
# computer player's worker under ThreadSanitizer, the suite under ASan and UBSan with a
# leak-checked screenshot of every screen, and 12 s of fuzzing each reader of outside input.
# Arguments go to ctest; with any, only ctest runs (a chosen subset, such as -R Dice, is for
# a quick look).
# Environment: PELLANI_WEB=0 leaves the browser build out; where its toolchain cannot be
# set up (not amd64, too little disk, no answer from Debian's mirror) it is left out with a
# line that says why. The rest as in setup.sh.
#
# What goes at a game's own pace (the whole games in a window, the page in Chromium) runs
# beside work that keeps the cores busy: the browser build's set-up and page build go on,
# at a lower priority, while the desktop build and ctest run; the two whole window games
# and the monkey run beside the rest of ctest; ThreadSanitizer's build and run, at a lower
# priority, beside the page's test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${PELLANI_JOBS:-$(nproc 2>/dev/null || echo 2)}
say() { printf 'test: %s\n' "$*" >&2; }

# Jobs in the background, each in a process group of its own: stopped if this script stops.
pids=()
stop_all() {
    local pid
    for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
# background LOG COMMAND...: starts it; its pid is in $last.
background() {
    local log=$1
    shift
    setsid -w "$@" >"$log" 2>&1 &
    last=$!
    pids+=("$last")
}
# finish PID: its exit status (0 when it passed).
finish() {
    local status=0
    wait "$1" || status=$?
    local pid kept=()
    for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    pids=("${kept[@]}")
    return $status
}

web=0
logs=$root/build/test-logs
if [ $# -eq 0 ]; then
    if [ "${PELLANI_WEB:-1}" = 0 ]; then
        say "the browser build is left out (PELLANI_WEB=0)"
    else
        web=1
        # The machine's packages first: the browser set-up installs its own beside the build.
        bash "$root/scripts/setup.sh"
        mkdir -p "$logs"
        rm -f "$logs/native-built"
        # Its page takes the pictures from build/: it waits for the desktop build.
        background "$logs/web-build.log" nice -n 10 bash -c '
            bash "$1/scripts/web.sh" --setup || exit
            while [ ! -f "$2/native-built" ]; do sleep 1; done
            PELLANI_NATIVE_BUILT=1 exec bash "$1/scripts/web.sh" --test-build' _ "$root" "$logs"
        web_build=$last
    fi
fi

"$root/scripts/build.sh"
cd "$root/build"
# The whole-table checks read a solved table; a chosen subset runs without one (they skip),
# and so do the sanitizers' runs below.
table=
[ $# -ne 0 ] || table=$(bash "$root/scripts/solved_table.sh" "$root/build")
export PELLANI_SOLVE_TABLE=$table SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy
if [ $# -ne 0 ]; then
    exec ctest --output-on-failure --timeout 900 -j "$jobs" "$@"
fi
mkdir -p "$logs"
touch "$logs/native-built"

# The three longest tests (some five minutes each), from the start in a ctest of their own:
# the whole window games at the game's own pace, and the monkey, which on a fresh clone
# (no timings yet) ctest would start last.
long='^(window_demo|window_keys|Monkey\..*)$'
background "$logs/long-tests.log" ctest --output-on-failure --timeout 900 -j 3 -R "$long"
long_tests=$last
ctest --output-on-failure --timeout 900 -j "$jobs" -E "$long"
if finish "$long_tests"; then
    grep -E '^ *[0-9]+/[0-9]+ Test|tests passed' "$logs/long-tests.log" >&2 || true
else
    cat "$logs/long-tests.log" >&2
    say "FAILED: the longest tests (above)"
    exit 1
fi

tsan=""
if [ $web = 1 ]; then
    status=0
    finish "$web_build" || status=$?
    case $status in
    0)
        grep '^web:' "$logs/web-build.log" >&2 || true
        background "$logs/tsan.log" nice -n 10 bash "$root/scripts/tsan.sh"
        tsan=$last
        bash "$root/scripts/web.sh" --test-run
        ;;
    77) say "the browser build is left out: $(sed -n 's/^web: cannot set up/cannot set up/p' "$logs/web-build.log" | tail -n 1)" ;;
    *)
        cat "$logs/web-build.log" >&2
        say "FAILED: the browser build (above; its log is $logs/web-build.log)"
        exit 1
        ;;
    esac
fi
if [ -n "$tsan" ]; then
    if finish "$tsan"; then
        tail -n 3 "$logs/tsan.log" >&2
    else
        cat "$logs/tsan.log" >&2
        say "FAILED: ThreadSanitizer (above)"
        exit 1
    fi
else
    bash "$root/scripts/tsan.sh"
fi
bash "$root/scripts/sanitize.sh"
bash "$root/scripts/fuzz.sh" 12
