#!/usr/bin/env bash
# The installed program: the desktop files validate, `cmake --install` into a temporary
# prefix lays out the program, its assets, icons, metainfo and manual page, and the
# installed program, started from another working folder, draws with the installed artwork.
# Arguments: the source folder, the build folder, cmake.
set -u
src=$1 build=$2 cmake=$3
id=org.pellani.Pellani
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# ---- The desktop entry, the metainfo, the manual page ----
for tool in desktop-file-validate appstreamcli; do
    command -v $tool >/dev/null || { echo "FAILED: no $tool (scripts/setup.sh installs it)"; exit 1; }
done
desktop-file-validate "$src/dist/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$src/dist/$id.metainfo.xml" >"$tmp/appstream.log" 2>&1 ||
    { cat "$tmp/appstream.log"; fail "appstreamcli validate"; }
# Every option the program reads is documented.
for option in $(grep -o '"--[a-z]*"' "$src/src/app/options.cpp" | tr -d '"' | sort -u); do
    grep -q -- "^\.BI* ${option//-/\\\\-}\b" "$src/dist/pellani.6" || fail "pellani.6 lacks $option"
done
if command -v groff >/dev/null; then
    warnings=$(groff -man -ww -z "$src/dist/pellani.6" 2>&1)
    [ -z "$warnings" ] || fail "groff warns about pellani.6: $warnings"
fi

# ---- The install ----
prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; echo "FAILED: cmake --install"; exit 1; }
for file in bin/pellani share/pellani/assets/icons/pellani.png share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/man/man6/pellani.6.gz share/icons/hicolor/scalable/apps/$id.svg; do
    [ -e "$prefix/$file" ] || fail "no $file in the install"
done
# The desktop entry starts the installed program and names the installed icon.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/share/applications/$id.desktop")
[ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which is not installed"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not launch $id.desktop"
art=1
[ -f "$build/assets/boards/table.png" ] || art=0
if [ $art = 1 ]; then
    for size in 16 24 32 48 64 128 256 512; do
        png=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
        # A PNG's width and height stand at bytes 16 to 23.
        dims=$(od -An -tx1 -j16 -N8 "$png" 2>/dev/null | tr -d ' \n')
        [ "$dims" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "$png is not ${size}x$size"
    done
fi

# ---- The installed program from another folder ----
shot() { # shot PROGRAM NAME: a screenshot run of the how-to-play screen in a folder of its own
    mkdir -p "$tmp/run-$2"
    (cd "$tmp/run-$2" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
        SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy HOME="$tmp/run-$2/home" \
        "$1" --saves "$tmp/run-$2/saves" --screen rules --shot "$tmp/$2.png" >"$tmp/$2.log" 2>&1) ||
        { cat "$tmp/$2.log"; fail "$1 --shot exited with $?"; }
}
shot "$prefix/bin/pellani" installed
# Moved under a folder too long for its asset root, the program is refused before it makes
# anything: one line naming the limit, exit 2 (cut, the root would name another folder).
deep=$tmp/deep
for part in 1 2 3 4; do deep=$deep/$(printf 'p%.0s' $(seq 220)); done
mkdir -p "$deep"
cp -a "$prefix/bin" "$deep/"
[ -d "$prefix/lib" ] && cp -a "$prefix/lib" "$deep/"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software \
    SDL_AUDIO_DRIVER=dummy HOME="$tmp/deep-home" "$deep/bin/pellani" --saves "$tmp/deep-saves" \
    --shot "$tmp/deep.png" >"$tmp/deep.log" 2>&1
code=$?
[ $code = 2 ] || fail "the program under a folder too long for its assets exited with $code"
[ "$(cat "$tmp/deep.log")" = "pellani: the folder of the program's assets must be at most 899 bytes long" ] ||
    { cat "$tmp/deep.log"; fail "the refusal is not the one line naming the limit"; }
for made in deep-saves deep-home deep.png; do
    [ ! -e "$tmp/$made" ] || fail "the refused run made $made"
done
if [ $art = 0 ]; then
    echo "the build has no artwork (no rsvg-convert): the picture is not checked"
    [ $failed = 0 ] && exit 77
    exit 1
fi
python3 "$src/tests/install/png_check.py" "$tmp/installed.png" || fail "the installed program's picture"
# The same picture as the program in the build tree, so the fonts were found too...
shot "$build/pellani" built
cmp -s "$tmp/installed.png" "$tmp/built.png" || fail "the installed program draws another picture than the built one"
# ...and it came from the installed assets: the same program without them draws stand-ins.
mkdir -p "$tmp/bare"
cp -a "$prefix/bin" "$tmp/bare/"
[ -d "$prefix/lib" ] && cp -a "$prefix/lib" "$tmp/bare/"
shot "$tmp/bare/bin/pellani" bare
if python3 "$src/tests/install/png_check.py" "$tmp/bare.png" >/dev/null; then
    fail "without share/pellani the installed program still found artwork: the check proves nothing"
fi
[ $failed = 0 ] && echo "install: all checks passed"
exit $failed
