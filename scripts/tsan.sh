#!/usr/bin/env bash
# ThreadSanitizer over the program's threads: builds only test_play, test_ai and test_board in
# build-tsan/ with -fsanitize=thread and runs the turn tests that start, answer through and
# stop the worker (a computer against a person, two computers, an answer taken once the menu
# closes, undo after the computer's reply and during an Expert search, a new game during an
# Expert search, Expert on the setting's threads under a CPU mask; every menu entry with a
# search running, undo at each moment of the computer's turn, two computers paused and undone);
# Expert's helper threads (every thread count at fixed depths against one thread, and
# cancelling them); the pictures decoded on threads at start-up; and a perfect-play table
# computed, cancelled and shut down on its own thread; the coach's jobs (a position and a
# review answered, a review dropped mid-way, the same in slices on a fiber beside a thread's)
# and its estimate on two searchers; the play
# screen's asks of the coach (hints, the tutor, the bar, each dropped as its position goes); the
# search in slices on a fiber of the main thread (the same move as on a thread, a deep search,
# undo and a new game during it), the search's hook and the fibers themselves. Any race
# report fails the
# run, and so does a test named below that no longer exists. The tests draw with the fallback
# font and shapes: no assets are built.
# Under the sanitizer a frame costs ten times as much, so the test that plays a whole game
# frame by frame is left to the plain build.
# Environment: PELLANI_JOBS as in build.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/configure.sh"
build=$root/build-tsan
pellani_configure tsan "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLANI_SANITIZE=thread
WORKER_TESTS=(
    AComputerAgainstAHuman*
    TwoComputersWithoutDelay*
    AnAnswerThatArrivesWhileTheMenuIsOpen*
    UndoAgainstTheComputer*
    UndoDuringAnExpertSearch*
    ANewGameDuringAnExpertSearch*
    TheComputerThinksOnTheSettingsThreads*
)
PLAY_WORKER_TESTS=Menu.EveryEntry*:UndoMoments.*:Pause.TwoComputersUndo*:Pause.WhilePaused*:CoachPlayTest.*
PLAY_WORKER_TESTS+=:Slices.TheSameMove*:Slices.ADeepSearch*:Slices.UndoOrANewGame*
# A test binary on a filter of ':'-separated patterns. A pattern that names no test fails the
# step: gtest runs a filter that matches nothing and passes, so a renamed test would drop out
# of this check unseen.
run_filtered() {
    local binary=$1 filter=$2 pattern listed
    local -a patterns
    IFS=: read -ra patterns <<<"$filter"
    for pattern in "${patterns[@]}"; do
        [[ -n $pattern ]] || continue
        listed=$("$binary" --gtest_list_tests --gtest_filter="$pattern")
        if ! grep -q '^  ' <<<"$listed"; then
            echo "tsan.sh: no test of ${binary##*/} matches '$pattern'" >&2
            return 1
        fi
    done
    # halt_on_error: the first report fails the run rather than scrolling past.
    SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy \
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        "$binary" --gtest_filter="$filter"
}
cmake --build "$build" -j "$jobs" --target test_play test_ai test_board test_tables \
    test_coach test_fiber
cd "$build"
run_filtered ./tests/test_play "$(printf 'Turns.%s:' "${WORKER_TESTS[@]}")$PLAY_WORKER_TESTS"
run_filtered ./tests/test_ai 'Threads.*:Search.CancelEndsAtTheNextCheckedNode:Yield.*'
run_filtered ./tests/test_fiber 'Fiber.*'
run_filtered ./tests/test_board 'Objects.*'
run_filtered ./tests/test_tables 'GameTables.*'
run_filtered ./tests/test_coach 'CoachJob.*:CoachSlices.*:Review.ClassesThePlantedBlunderAndBestMove'
