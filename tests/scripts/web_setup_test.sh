#!/usr/bin/env bash
# The browser build's set-up on machines that cannot have its toolchain: dpkg, df and apt-get
# are stubs on PATH, so nothing is downloaded. Where the machine is the cause (not amd64, too
# little disk, no answer from the mirror) the script stops with status 77 and one line that
# says why, which scripts/test.sh reports and goes on; a fault of the set-up itself still
# fails (status 1).
# Argument: scripts/web.sh.
web=$1
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
bin=$tmp/bin
mkdir -p "$bin" "$tmp/home"
failed=0

stub() { # stub NAME BODY
    printf '#!/bin/sh\n%s\n' "$2" >"$bin/$1"
    chmod +x "$bin/$1"
}
# ARCH, FREE_KB, UPDATE (ok, fail, empty: succeeds without an index) and DOWNLOAD (ok, fail)
# set what the stubs answer.
stub dpkg '[ "$1" = --print-architecture ] && { echo "$ARCH"; exit 0; }; exec /usr/bin/dpkg "$@"'
stub df 'echo "Filesystem 1024-blocks Used Available Capacity Mounted"; echo "/dev/x 1 1 $FREE_KB 1% /"'
stub apt-get 'lists=""; archives=""
for a; do
    case $a in Dir::State::Lists=*) lists=${a#*=} ;; Dir::Cache=*) archives=${a#*=}/archives ;; esac
done
case " $* " in
*" update "*)
    [ "$UPDATE" = fail ] && { echo "E: could not resolve deb.debian.org"; exit 100; }
    [ "$UPDATE" = ok ] && : >"$lists/deb.debian.org_debian_dists_trixie_main_binary-amd64_Packages"
    exit 0 ;;
*" --download-only "*)
    [ "$DOWNLOAD" = fail ] && { echo "E: Failed to fetch emscripten"; exit 100; }
    echo "not a package" >"$archives/emscripten_3.1.69_all.deb"
    exit 0 ;;
esac
exit 1'

# run ARCH FREE_KB UPDATE DOWNLOAD: the set-up with the stubs and a cache in $tmp; its stderr
# in $tmp/err and its status in $code.
run() {
    rm -rf "$tmp/cache"
    env -i PATH="$bin:/usr/bin:/bin" HOME="$tmp/home" PELLANI_CACHE="$tmp/cache" PELLANI_NO_APT=1 \
        ARCH="$1" FREE_KB="$2" UPDATE="$3" DOWNLOAD="$4" \
        bash "$web" --test-build >/dev/null 2>"$tmp/err" </dev/null
    code=$?
}

GB=1048576
# name | arch | free KB | update | download | status | the last line of the messages
CASES=(
    "not amd64|arm64|$((50 * GB))|ok|ok|77|^web: cannot set up the browser toolchain here: .*amd64 build and this machine is arm64\$"
    "too little disk|amd64|$((2 * GB))|ok|ok|77|^web: cannot set up the browser toolchain here: 2 GB free in .*, the toolchain wants 5 GB\$"
    "no mirror|amd64|$((50 * GB))|fail|ok|77|^web: cannot set up the browser toolchain here: reading Debian trixie's index from .* failed"
    "index not fetched|amd64|$((50 * GB))|empty|ok|77|^web: cannot set up the browser toolchain here: no index of Debian trixie came from "
    "download cut|amd64|$((50 * GB))|ok|fail|77|^web: cannot set up the browser toolchain here: downloading the toolchain's packages failed"
    "a broken package|amd64|$((50 * GB))|ok|ok|1|^     finished parts are kept"
)
for case in "${CASES[@]}"; do
    IFS='|' read -r name arch free update download status pattern <<<"$case"
    run "$arch" "$free" "$update" "$download"
    if [ "$code" != "$status" ]; then
        echo "FAILED: $name: exit $code, wanted $status"
        sed 's/^/    /' "$tmp/err"
        failed=1
    elif ! tail -n 1 "$tmp/err" | grep -Eq -- "$pattern"; then
        echo "FAILED: $name: the last line is not /$pattern/:"
        sed 's/^/    /' "$tmp/err"
        failed=1
    fi
done
[ $failed = 0 ] && echo "all cases passed"
exit $failed
