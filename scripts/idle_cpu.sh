#!/usr/bin/env bash
# The program's CPU (every thread, the GL rasteriser's included) in a real window under an
# X server of its own, over a few seconds of each state a player leaves it in:
#   scripts/idle_cpu.sh [PELLANI] [SECONDS]
# prints one line per state: its name and the share of one core. Each run has a temporary
# data folder and home; nothing of a player's is read or written. Needs Xvfb.
set -euo pipefail
program=${1:-build/pellani}
seconds=${2:-10}
settle=4 # past the start-up and the first toast
tick=$(getconf CLK_TCK)

command -v Xvfb >/dev/null || { echo "no Xvfb" >&2; exit 77; }
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=:$(head -n1 "$work/display")

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() { # name, settings text, arguments...
    local name=$1 settings=$2
    shift 2
    local saves="$work/$name"
    mkdir -p "$saves/home"
    printf '%s' "$settings" >"$saves/settings.txt"
    DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIO_DRIVER=dummy HOME="$saves/home" \
        "$program" --saves "$saves" "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "$settle"
    local before after
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v t=$((after - before)) -v hz="$tick" -v s="$seconds" \
        'BEGIN { printf "%-28s %6.1f %% of a core\n", n, 100 * t / hz / s }'
}

measure title "" --screen title
measure play-waiting-for-a-throw "" --screen play --players pp
measure two-computers-no-delay "ai_delay 0
" --screen play --players cc
