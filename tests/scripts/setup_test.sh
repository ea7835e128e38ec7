#!/usr/bin/env bash
# The set-up script on a pretend fresh machine: apt, the Debian source index, the builds,
# sudo and the npm registry are stubs on PATH, so nothing is downloaded or built. The index
# is the saved listing trixie-sources.txt beside this file.
# Argument: the set-up script.
setup=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
bin=$tmp/bin calls=$tmp/calls.log
mkdir -p "$bin" "$tmp/home"
failed=0

stub() { # stub NAME BODY: a command that logs its arguments, then runs BODY
    printf '#!/bin/sh\necho "%s $*" >>"$CALLS"\n%s\n' "$1" "$2" >"$bin/$1"
    chmod +x "$bin/$1"
}
stub apt-get 'for a; do last=$a; done
case " $* " in *" source "*) name=${last%%=*} v=${last#*=}; : >"${name}_${v#*:}.dsc" ;; esac'
stub apt-cache 'for a; do last=$a; done
awk -v n="$last" '"'"'BEGIN { RS = ""; ORS = "\n\n" } $2 == n'"'"' "$INDEX"'
stub dpkg-source 'for a; do last=$a; done; mkdir -p "$last"'
stub cmake ''
stub ninja ''
stub cc ''
stub pkg-config 'exit 1'
# The registry serves, for any release asked for, a well-formed font package that is not
# the real one, with its own correct sha512: only a pinned sum can tell.
mkdir -p "$tmp/pkg/package/700Bold" "$tmp/pkg/package/600SemiBold"
echo "not a font" >"$tmp/pkg/package/700Bold/Nunito_700Bold.ttf"
echo "not a font" >"$tmp/pkg/package/600SemiBold/Fredoka_600SemiBold.ttf"
echo "licence" >"$tmp/pkg/package/LICENSE_FONT"
tar -czf "$tmp/fake.tgz" -C "$tmp/pkg" package
hex=$(sha512sum "$tmp/fake.tgz" | cut -d ' ' -f 1)
fake_sum=sha512-$(printf "$(printf '%s' "$hex" | sed 's/../\\x&/g')" | base64 -w 0)
stub curl 'out=""; prev=""; for a; do [ "$prev" = -o ] && out=$a; prev=$a; url=$a; done
case $url in
*.tgz) cp "$FAKE" "$out" ;;
*) name=${url%/*}; name=${name##*/}
   printf "{\"dist\": {\"integrity\": \"%s\", \"tarball\": \"https://registry.test/-/%s-1.0.0.tgz\"}}" "$FAKE_SUM" "$name" ;;
esac'

# run [VAR=VALUE...]: the set-up with the stubs, a clean environment and the cache in $tmp;
# stdout, stderr and exit code in $tmp/out, $tmp/err and $code.
run() {
    : >"$calls"
    env -i PATH="$bin:/usr/bin:/bin" HOME="$tmp/home" PELLANI_CACHE="$cache" PELLANI_NO_APT=1 \
        PELLANI_NPM_REGISTRY=https://registry.test CALLS="$calls" INDEX="$here/trixie-sources.txt" \
        FAKE="$tmp/fake.tgz" FAKE_SUM="$fake_sum" "$@" bash "$setup" --print-env >"$tmp/out" 2>"$tmp/err"
    code=$?
}
# check WHAT FILE PATTERN: the file must have a line matching the pattern (grep -E).
check() {
    grep -Eq -- "$3" "$2" && return
    echo "FAILED: $1: no /$3/ in $(basename "$2")"
    failed=1
}
check_not() {
    grep -Eq -- "$3" "$2" || return
    echo "FAILED: $1: /$3/ in $(basename "$2")"
    failed=1
}
expect_code() {
    [ "$code" = "$2" ] && return
    echo "FAILED: $1: exit $code, wanted $2"
    sed 's/^/    /' "$tmp/err"
    failed=1
}

# The pins are offered: they are built, the newest Debian revision of each.
cache=$tmp/cache-pins
run
expect_code "pins offered" 0
check "pins offered" "$tmp/out" "^PELLANI_SDL_PREFIX=$cache/sdl3-3\.2\.10_ttf-3\.2\.2_image-3\.2\.4\$"
check "pins offered" "$calls" "source --download-only libsdl3=3\.2\.10\+ds-1\$"
check "pins offered" "$calls" "source --download-only libsdl3-image=3\.2\.4\+ds-1\+deb13u1\$"
check "pins offered" "$tmp/err" "ready in .*: SDL3 3\.2\.10, SDL3_ttf 3\.2\.2 and SDL3_image 3\.2\.4\$"
check_not "pins offered" "$tmp/err" "no longer offers"
[ -f "$cache/sdl3-3.2.10_ttf-3.2.2_image-3.2.4/.complete" ] || { echo "FAILED: pins offered: no finished build"; failed=1; }

# Fonts: the pinned release is asked for, and a tarball that is not it is refused though the
# registry vouches for it; the game then builds without fonts.
check "fonts" "$calls" "^curl .*https://registry\.test/@expo-google-fonts/nunito/0\.4\.2\$"
check_not "fonts" "$calls" "/latest"
check "fonts" "$tmp/err" "does not match the sha512 pinned for @expo-google-fonts/nunito 0\.4\.2"
check "fonts" "$tmp/out" "^PELLANI_FONT_DIR=\$"
[ -e "$cache/fonts/Nunito-Bold.ttf" ] && { echo "FAILED: fonts: an unpinned font was installed"; failed=1; }

# A pin that Debian replaced: the newest of its series is built (not 3.4, not the older
# 3.2.9), under its own name, and said so.
cache=$tmp/cache-moved
run PELLANI_TEST_PIN_SDL=3.2.8
expect_code "pin replaced" 0
check "pin replaced" "$tmp/err" "no longer offers libsdl3 3\.2\.8: taking 3\.2\.14"
check "pin replaced" "$tmp/out" "^PELLANI_SDL_PREFIX=$cache/sdl3-3\.2\.14_ttf-3\.2\.2_image-3\.2\.4\$"
check "pin replaced" "$calls" "source --download-only libsdl3=3\.2\.14\+ds-1\$"
check "pin replaced" "$tmp/err" "ready in .*: SDL3 3\.2\.14, SDL3_ttf 3\.2\.2 and SDL3_image 3\.2\.4\$"
check "pin replaced" "$cache/sdl-prefix" "sdl3-3\.2\.14_ttf"
# Run again, that build is found without asking the index.
run PELLANI_TEST_PIN_SDL=3.2.8
expect_code "pin replaced, again" 0
check "pin replaced, again" "$tmp/out" "^PELLANI_SDL_PREFIX=$cache/sdl3-3\.2\.14_ttf-3\.2\.2_image-3\.2\.4\$"
check_not "pin replaced, again" "$calls" "^apt-(get|cache) "

# A series that Debian no longer has at all: stop and say what to do.
cache=$tmp/cache-gone
run PELLANI_TEST_PIN_TTF=3.9.1
expect_code "series gone" 1
check "series gone" "$tmp/err" "offers no libsdl3-ttf of the 3\.9 series"
check "series gone" "$tmp/err" "install SDL3, SDL3_ttf and SDL3_image 3\.2 or newer yourself"

# Not root, missing packages and a sudo that wants a password: it is never waited for;
# the one line to run by hand is given.
stub id 'echo 1000'
stub dpkg-query ''
stub sudo 'if [ "$1" = -n ]; then echo "sudo: a password is required" >&2; else echo "[sudo] password:" >&2; fi; exit 1'
cache=$tmp/cache-sudo
run PELLANI_NO_APT=0
expect_code "sudo refused" 1
check "sudo refused" "$tmp/err" "^ +sudo apt-get install -y --no-install-recommends build-essential cmake .*xauth\$"
check "sudo refused" "$calls" "^sudo -n "
check_not "sudo refused" "$calls" "^sudo [^-]"

exit $failed
