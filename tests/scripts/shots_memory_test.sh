#!/usr/bin/env bash
# The screenshot list's pictures do not hang on the machine's free memory: the Perfect play
# rows of Settings say "Too little memory" or "Compute" by it, so the list pins what its
# programs believe. Here the program is made to believe 1 MB, then 64 GB, free
# (PELLANI_MEMINFO): run alone, its Perfect play picture differs between the two (so the
# belief reaches it); through the list, the same entry's pictures are the same.
# Arguments: the program, shots.sh.
set -u
pellani=$1 shots=$2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
echo "MemAvailable: 1024 kB" >"$dir/low"
echo "MemAvailable: $((64 << 20)) kB" >"$dir/high"
entry=settings-perfect
arguments=$(bash "$shots" list | sed -n "s/^$entry: //p")
[ -n "$arguments" ] || { echo "FAILED: no entry $entry in the list"; exit 1; }

failed=0
for memory in low high; do
    mkdir -p "$dir/data-$memory"
    eval "set -- $arguments"
    SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy \
        HOME="$dir/data-$memory" PELLANI_MEMINFO="$dir/$memory" "$pellani" \
        --saves "$dir/data-$memory" "$@" --shot "$dir/alone-$memory.png" >"$dir/alone-$memory.log" 2>&1 ||
        { echo "FAILED: the program alone with $memory memory:"; cat "$dir/alone-$memory.log"; failed=1; }
    PELLANI_MEMINFO="$dir/$memory" bash "$shots" run "$pellani" "$dir/list-$memory" "$entry" ||
        { echo "FAILED: the list's $entry with $memory memory"; failed=1; }
done
[ $failed -eq 0 ] || exit 1
if cmp -s "$dir/alone-low.png" "$dir/alone-high.png"; then
    echo "FAILED: the program alone draws the same rows with 1 MB and 64 GB free"
    failed=1
fi
if ! cmp -s "$dir/list-low/$entry.png" "$dir/list-high/$entry.png"; then
    echo "FAILED: the list's $entry differs with 1 MB and 64 GB free on the machine"
    failed=1
fi
[ $failed -eq 0 ] && echo "the list's $entry is the same with 1 MB and 64 GB free"
exit $failed
