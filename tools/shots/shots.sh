#!/usr/bin/env bash
# The screenshot list: a fixed set of scripted screenshot runs that together show every
# screen and state a player meets, one PNG each, and the sha256 of each PNG in sums.txt.
# A change that must not alter the pictures is checked by comparing two such folders.
#
#   shots.sh run PELLANI OUT [NAME...]  runs the list (or the entries named) with the binary
#                                       PELLANI into folder OUT
#   shots.sh compare A B                A and B each a folder of a run, or a binary to run
#                                       now; prints the entries whose pictures differ, exit
#                                       1 if any
#   shots.sh list                       prints the entries, one "name: arguments" a line
#
# Every run gets its own temporary data folder (under TMPDIR), prepared with saves where the
# entry needs them, and the headless SDL drivers. Every entry fixes the side to move and
# the throws, so that no picture hangs on a lot drawn at random, and every run believes it
# has the same free memory (64 GB, enough for every table), so that no picture hangs on the
# machine's: the Perfect play rows say "Compute" wherever they are taken.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
corpus="$here/../../tests/fuzz/corpus/save"
games="$here/games"
jobs=${PELLANI_SHOT_JOBS:-$(nproc 2>/dev/null || echo 4)}

# name | data folder | arguments. Data folders: - empty, autosave an unfinished game to
# continue, saves four named saves, bar the win-chance bar on, tutor the tutor on mistakes,
# review-KEY a finished game of that rule set as the autosave (games/, Ann at Medium against
# Hard). Clicks at canvas points are commented where they land: a turn on the review's chart
# (@530,300) or its fourth row (@1500,632), the result's Review (@780,713).
read -r -d '' ENTRIES <<'EOF'
title|-|--screen title
title-continue|autosave|--screen title
setup|-|--screen setup
setup-editing|-|--screen setup --clicks '@480,246'
load-empty|-|--screen saves
load-rows|saves|--screen saves
load-delete|saves|--screen saves --clicks '@1560,188'
settings|-|--screen settings
settings-perfect|-|--screen settings --clicks '@713,106'
settings-coach|-|--screen settings --clicks '@530,106'
rules|-|--screen rules
play-before-throw|-|--players hh --light '5 10' --dark '6' --rolls 3 --first 0 --screen play
play-dice|-|--players hh --light '5 10' --dark '6' --rolls 3 --first 0 --clicks t --anim 150
play-hint|-|--players hh --light '5 10' --dark '6' --rolls 3 --first 0 --clicks t
play-hint-pointer|-|--players hh --light '5 10' --dark '6' --rolls 3 --first 0 --clicks t --mouse 191,538
play-keys-ring|-|--players hh --light '6 3 10' --rolls 2 --first 0 --mouse 1725,766 --clicks 't kr kr kr' --anim 1000
play-slide|-|--players hh --light '5 10' --dark '6' --rolls 3 --first 0 --clicks 't 10' --anim 250
play-capture|-|--light 5 --dark 7 --rolls 2 --first 0 --clicks 't 5' --anim 540
play-captured|-|--light 5 --dark 7 --rolls 2 --first 0 --clicks 't 5'
play-hint-before-throw|-|--players hh --light '5 10' --dark '6' --rolls 3 --first 0 --clicks h
play-hint-moves|-|--players hh --light '5 10' --dark '6' --rolls 3 --first 0 --clicks 't h'
play-win-chance|bar|--players hh --light '5 10' --dark '6' --rolls 32 --first 0 --clicks 't 10'
play-win-chance-computer|bar|--light '5 10' --dark '6' --rolls 32 --first 0 --clicks 't 10' --anim 1500
play-tutor|tutor|--players hh --light '5 10' --dark '6' --rolls 3 --first 0 --clicks 't 0'
play-tutor-show-best|tutor|--players hh --light '5 10' --dark '6' --rolls 3 --first 0 --clicks 't 0 @750,174'
play-stuck|-|--players hh --rolls 0 --first 0 --clicks t --anim 1000
play-thinking|-|--light '13 10' --rolls 22 --first 0 --clicks 't 13' --anim 1000
play-two-computers|-|--demo 1 --first 0 --rolls 2132 --screen play
play-two-computers-later|-|--demo 1 --first 0 --rolls 2132 --screen play --wait 0 --clicks '@1,1 @1,1' --anim 400
masters|-|--variant masters --players hh --light '17 11 5' --dark '14 3' --first 0 --rolls 31 --clicks t
twenty|-|--variant twenty --players hh --light '4 9' --dark '7' --first 1 --rolls 2 --clicks t
masters-hint|-|--variant masters --players hh --light '17 11 5' --dark '14 3' --first 0 --rolls 31 --clicks 't h'
twenty-hint|-|--variant twenty --players hh --light '4 9' --dark '7' --first 1 --rolls 2 --clicks 't h'
twenty-hint-before-throw|-|--variant twenty --players hh --light '4 9' --dark '7' --first 1 --rolls 2 --clicks h
masters-tutor-show-best|tutor|--variant masters --players hh --light '17 11 5' --dark '14 3' --first 0 --rolls 31 --clicks 't 0 @750,174'
menu|-|--players hh --light '5 10' --rolls 3 --first 0 --screen menu
result|-|--light '15 15 15 15 15 15 13' --rolls 2 --first 0 --clicks 't 13'
result-view-board|-|--light '15 15 15 15 15 15 13' --rolls 2 --first 0 --clicks 't 13 @880,633'
tutorial|-|--lesson 1
tutorial-thrown|-|--lesson 3 --clicks t
tutorial-not-quite|-|--lesson 3 --clicks 't 5' --anim 500
tutorial-hint|-|--lesson 3 --clicks 't 5 t t'
tutorial-well-done|-|--lesson 3 --clicks 't 2'
tutorial-from-title|-|--screen title --clicks '@1625,349'
review-royal|review-royal|--screen review
review-masters|review-masters|--screen review --clicks '@530,300'
review-twenty|review-twenty|--screen review --clicks '@1500,632'
review-from-result|-|--light '15 15 15 15 15 15 13' --rolls 2 --first 0 --clicks 't 13 @780,713'
EOF

usage() {
    sed -n '5,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

# fill_data KIND FOLDER: the saves an entry's data folder starts with.
fill_data() {
    case "$1" in
    autosave) cp "$corpus/position" "$2/autosave.json" ;;
    bar) echo "win_chance 1" >"$2/settings.txt" ;;
    tutor) echo "tutor 1" >"$2/settings.txt" ;;
    review-*) cp "$games/${1#review-}.json" "$2/autosave.json" ;;
    saves)
        cp "$corpus/empty" "$2/save-20260102-030400.json"
        cp "$corpus/masters" "$2/save-20260103-101500.json"
        cp "$corpus/position" "$2/save-20260104-181200.json"
        cp "$corpus/pending-throw" "$2/save-20260105-070000.json"
        ;;
    esac
}

# shoot PELLANI OUT LINE: one entry; its log goes beside the picture.
shoot() {
    local pellani=$1 out=$2 line=$3
    local name=${line%%|*} rest=${line#*|}
    local data=${rest%%|*} arguments=${rest#*|}
    local saves
    saves=$(mktemp -d "${TMPDIR:-/tmp}/pellani-shot.XXXXXX") || return 1
    fill_data "$data" "$saves"
    eval "set -- $arguments"
    SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy \
        HOME="$saves" PELLANI_MEMINFO="$out/meminfo" "$pellani" --saves "$saves" "$@" \
        --shot "$out/$name.png" >"$out/$name.log" 2>&1
    local status=$?
    rm -rf "$saves"
    if [ $status -ne 0 ] || [ ! -s "$out/$name.png" ]; then
        echo "shots: $name failed (exit $status), see $out/$name.log" >&2
        : >"$out/$name.failed"
        return 1
    fi
}

# run PELLANI OUT [NAME...]: every entry, or those named, a few at a time, then the sums in
# list order.
run() {
    local pellani=$1 out=$2
    shift 2
    [ -x "$pellani" ] || { echo "shots: $pellani is not a program" >&2; exit 2; }
    mkdir -p "$out" || exit 2
    rm -f "$out"/*.failed
    out=$(cd "$out" && pwd) # the programs read the memory file from here
    local entries=$ENTRIES wanted
    if [ $# -gt 0 ]; then
        entries=$(for wanted in "$@"; do grep "^$wanted|" <<<"$ENTRIES" ||
            { echo "shots: no entry $wanted" >&2; exit 2; }; done) || exit 2
    fi
    echo "MemAvailable: $((64 << 20)) kB" >"$out/meminfo"
    # A few at a time; each entry leaves NAME.failed when it fails, since a finished job's
    # status is not always still there for wait -n.
    local failed=0 running=0 line
    while IFS= read -r line; do
        shoot "$pellani" "$out" "$line" &
        running=$((running + 1))
        if [ $running -ge "$jobs" ]; then
            wait -n 2>/dev/null
            running=$((running - 1))
        fi
    done <<<"$entries"
    wait
    : >"$out/sums.txt"
    while IFS= read -r line; do
        local name=${line%%|*}
        [ -e "$out/$name.failed" ] && failed=1
        (cd "$out" && sha256sum "$name.png" 2>/dev/null || echo "missing  $name.png") \
            >>"$out/sums.txt"
    done <<<"$entries"
    return $failed
}

made=() # folders of pictures made here from binaries: removed when all pictures agree

# folder_of A: a folder of pictures, made now when A is a binary.
folder_of() {
    if [ -d "$1" ]; then
        echo "$1"
        return
    fi
    local out
    out=$(mktemp -d "${TMPDIR:-/tmp}/pellani-shots.XXXXXX") || exit 2
    run "$1" "$out" >&2 || echo "shots: some entries of $1 failed" >&2
    echo "$out"
}

compare() {
    local a b
    a=$(folder_of "$1")
    [ "$a" = "$1" ] || made+=("$a")
    b=$(folder_of "$2")
    [ "$b" = "$2" ] || made+=("$b")
    [ -f "$a/sums.txt" ] && [ -f "$b/sums.txt" ] || { echo "shots: no sums.txt" >&2; exit 2; }
    local differ=0 line
    while IFS= read -r line; do
        local name=${line%%|*} sa sb
        sa=$(grep " $name.png\$" "$a/sums.txt" | cut -d' ' -f1)
        sb=$(grep " $name.png\$" "$b/sums.txt" | cut -d' ' -f1)
        if [ -z "$sa" ] || [ "$sa" = missing ] || [ "$sa" != "$sb" ]; then
            echo "differs: $name"
            differ=1
        fi
    done <<<"$ENTRIES"
    if [ $differ -eq 0 ]; then
        echo "all $(wc -l <<<"$ENTRIES") pictures identical"
        [ ${#made[@]} -eq 0 ] || rm -rf "${made[@]}"
    elif [ ${#made[@]} -gt 0 ]; then
        echo "pictures kept in ${made[*]}"
    fi
    return $differ
}

case "${1:-}" in
run) [ $# -ge 3 ] || usage; shift; run "$@" ;;
compare) [ $# -eq 3 ] || usage; compare "$2" "$3" ;;
list) while IFS= read -r line; do echo "${line%%|*}: ${line#*|*|}"; done <<<"$ENTRIES" ;;
*) usage ;;
esac
