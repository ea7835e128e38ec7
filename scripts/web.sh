#!/usr/bin/env bash
# Builds Pellani for the browser into build-web/: a page, its script, its WebAssembly and its
# packed assets. Sets up, once, in the cache folder: an emscripten toolchain assembled from
# Debian 13's packages (unpacked privately, the host's packages untouched) and SDL3,
# SDL3_ttf, SDL3_image, Ogg and Vorbis built with it, twice: without threads and with them
# (for the page a cross-origin isolated host serves). A run with all of that cached
# downloads nothing and only builds what changed.
#
#   bash scripts/web.sh           set up and build
#   bash scripts/web.sh --serve   build, then serve build-web/ on 127.0.0.1 (PELLANI_WEB_PORT)
#   bash scripts/web.sh --serve --isolated   the same with the cross-origin isolation headers,
#                                 under which the page loads its build with threads
#   bash scripts/web.sh --test    build, then run the tests: rules and saves under node, and
#                                 the page in headless Chromium
#   bash scripts/web.sh --setup        only the set-up: the toolchain and the libraries
#   bash scripts/web.sh --test-build   the first half of --test: set up, build with the tests
#   bash scripts/web.sh --test-run     the second half: run the tests of that build
#
# Messages go to stderr. Exit status 77: the toolchain cannot be set up on this machine (not
# amd64, too little disk, no answer from Debian's mirror); the last line says why.
# Environment: PELLANI_CACHE and PELLANI_JOBS as in setup.sh;
# PELLANI_WEB_PORT  port for --serve (default 8031);
# PELLANI_NATIVE_BUILT=1  build/ is built and current: its assets are taken as they are.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${PELLANI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellani}
jobs=${PELLANI_JOBS:-$(nproc 2>/dev/null || echo 2)}
mode=${1:-build}

# Debian 13's emscripten and the LLVM and binaryen releases it expects.
TOOLCHAIN_SUITE=trixie
TOOLCHAIN_PACKAGES=(emscripten clang-19 lld-19 llvm-19 binaryen)
TOOLCHAIN_KEY=emscripten-3.1.69
# The libraries' Debian 13 source packages (the SDL ones in setup.sh's versions).
LIB_SOURCES=(libsdl3 libsdl3-ttf libsdl3-image zlib freetype harfbuzz libogg libvorbis cjson googletest)
# What the host needs beyond the desktop build: patchelf for the toolchain's programs,
# node to run the tests, pngquant and Pillow for the page's smaller pictures, fontTools and
# DejaVu for its letters font, chromium for the page's test.
HOST_PACKAGES=(patchelf nodejs dpkg-dev pngquant python3-pil python3-fonttools fonts-dejavu-core)
TEST_PACKAGES=(chromium python3)

web=$cache/web
tc=$web/$TOOLCHAIN_KEY
libs=$web/libs-$TOOLCHAIN_KEY
build=$root/build-web
# The page for cross-origin isolated hosts, with threads: the libraries built again with
# them, and the game built into a folder of its own, whose script, WebAssembly and assets
# go to build-web/threads.
libs_threads=$web/libs-$TOOLCHAIN_KEY-threads
build_threads=$root/build-web-threads

say() { printf 'web: %s\n' "$*" >&2; }
# Not a fault of the page: this machine cannot have the toolchain. One line, status 77.
unavailable() {
    printf 'web: cannot set up the browser toolchain here: %s\n' "$1" >&2
    exit 77
}
fail() {
    printf 'web: FAILED: %s\n' "$1" >&2
    shift
    for line in "$@"; do printf '     %s\n' "$line" >&2; done
    exit 1
}

log=""
lib_extra=() # options lib_cmake adds to every library's configure
run_logged() {
    # Runs a step with its output in the log; on failure shows the log's tail.
    local what=$1
    shift
    if ! "$@" >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        fail "$what" "the whole log is $log" "finished parts are kept: run this again once mended"
    fi
}
# A download: when it fails, the mirror is out of reach and the set-up cannot go on.
run_fetched() {
    local what=$1
    shift
    if ! "$@" >>"$log" 2>&1; then
        tail -n 5 "$log" >&2
        unavailable "$what failed (the whole log is $log)"
    fi
}

# The toolchain is Debian's amd64 build, some 4 GB unpacked (the packages' 390 MB beside it
# while unpacking): checked before anything is downloaded.
SETUP_FREE_GB=5
check_machine() {
    local arch
    arch=$(dpkg --print-architecture 2>/dev/null || uname -m)
    case $arch in
    amd64 | x86_64) ;;
    *) unavailable "its emscripten is Debian's amd64 build and this machine is $arch" ;;
    esac
    [ -f "$tc/.complete" ] && return
    mkdir -p "$web" || unavailable "cannot create $web"
    local free
    free=$(df -Pk "$web" | awk 'NR == 2 { print int($4 / 1048576) }')
    [ "${free:-0}" -ge $SETUP_FREE_GB ] ||
        unavailable "${free:-0} GB free in $web, the toolchain wants $SETUP_FREE_GB GB"
}

# A private apt configuration for Debian 13: its own sources, lists, cache and an empty
# status file, so that apt resolves the whole toolchain without looking at the host.
apt_opts=()
private_apt() {
    [ ${#apt_opts[@]} -gt 0 ] && return
    local dir=$web/apt uri=http://deb.debian.org/debian key=/usr/share/keyrings/debian-archive-keyring.gpg
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        uri=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
    fi
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
    printf 'deb [signed-by=%s] %s %s main\ndeb-src [signed-by=%s] %s %s main\n' \
        "$key" "$uri" "$TOOLCHAIN_SUITE" "$key" "$uri" "$TOOLCHAIN_SUITE" >"$dir/sources.list"
    : >"$dir/status"
    apt_opts=(-o "Dir::Etc::sourcelist=$dir/sources.list" -o Dir::Etc::sourceparts=-
        -o "Dir::State::Lists=$dir/lists" -o "Dir::State::status=$dir/status"
        -o "Dir::Cache=$dir/cache" -o APT::Sandbox::User=root
        -o APT::Architecture=amd64 -o APT::Architectures::=amd64)
    if [ "$(id -u)" != 0 ]; then apt_opts+=(-o Debug::NoLocking=1); fi
    say "reading Debian $TOOLCHAIN_SUITE's index ($uri)"
    run_fetched "reading Debian $TOOLCHAIN_SUITE's index from $uri" apt-get "${apt_opts[@]}" update
    # apt-get only warns of an index it could not fetch.
    compgen -G "$dir/lists/*_dists_${TOOLCHAIN_SUITE}_main_binary-amd64_Packages*" >/dev/null ||
        unavailable "no index of Debian $TOOLCHAIN_SUITE came from $uri (log: $log)"
}

# Is FILE an ELF object?
is_elf() { [ "$(head -c 4 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 7f454c46 ]; }

toolchain() {
    [ -f "$tc/.complete" ] && return
    local start=$SECONDS
    mkdir -p "$web"
    log=$web/toolchain.log
    : >"$log"
    private_apt
    say "downloading emscripten and its LLVM from Debian $TOOLCHAIN_SUITE (about 390 MB, once)"
    run_fetched "downloading the toolchain's packages" apt-get "${apt_opts[@]}" -y -q \
        --download-only --no-install-recommends install "${TOOLCHAIN_PACKAGES[@]}"
    rm -rf "$tc"
    mkdir -p "$tc/root"
    local deb glibc=$tc/glibc-files
    : >"$glibc"
    say "unpacking the toolchain into $tc"
    for deb in "$web"/apt/cache/archives/*.deb; do
        run_logged "unpacking $deb" dpkg-deb -x "$deb" "$tc/root"
        # glibc's own files keep their loader and paths.
        case ${deb##*/} in libc6_* | libc-bin_*) dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./||' >>"$glibc" ;; esac
    done
    local r=$tc/root loader=$tc/root/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2
    [ -e "$loader" ] || fail "the toolchain's packages have no loader at $loader"
    local rpath=$r/usr/lib/x86_64-linux-gnu:$r/usr/lib/llvm-19/lib:$r/lib/x86_64-linux-gnu
    say "pointing the toolchain's programs at its own libraries"
    local f rel
    while IFS= read -r -d '' f; do
        rel=${f#"$r"/}
        grep -qxF "$rel" "$glibc" && continue
        is_elf "$f" || continue
        if patchelf --print-interpreter "$f" >/dev/null 2>&1; then
            run_logged "patching $f" patchelf --set-interpreter "$loader" --set-rpath "$rpath" "$f"
        elif patchelf --print-soname "$f" >/dev/null 2>&1; then
            run_logged "patching $f" patchelf --set-rpath "$rpath" "$f"
        fi
    done < <(find "$r/usr/bin" "$r/usr/lib" -type f \( -perm -u+x -o -name '*.so*' \) -print0)
    # Node finds Debian's acorn and the other modules emscripten loads.
    ln -sfn ../nodejs "$r/usr/share/emscripten/node_modules"
    # emscripten writes into its system-library cache; Debian's is read-only at heart.
    mkdir -p "$tc/cache"
    cp -a "$r/usr/share/emscripten/cache/." "$tc/cache/" 2>/dev/null ||
        cp -a "$r/var/cache/emscripten/." "$tc/cache/" 2>/dev/null || true
    cat >"$tc/config.py" <<EOF
LLVM_ROOT = '$r/usr/lib/llvm-19/bin'
BINARYEN_ROOT = '$r/usr'
NODE_JS = '$(command -v node)'
CACHE = '$tc/cache'
FROZEN_CACHE = False
EOF
    run_logged "a first emcc run" "$r/usr/share/emscripten/emcc" --version
    rm -f "$web"/apt/cache/archives/*.deb # unpacked: 390 MB that a new set-up fetches again
    date -u '+%Y-%m-%dT%H:%M:%SZ' >"$tc/.complete"
    say "toolchain ready in $((SECONDS - start)) s"
}

# The toolchain's commands, for the steps below.
# EM_CONFIG is exported: the build tools call emcc again, without the wrapper.
export EM_CONFIG=$tc/config.py
em() { "$tc/root/usr/share/emscripten/$1" "${@:2}"; }

# source_of NAME -> prints the unpacked folder of Debian 13's source package NAME.
source_of() {
    local name=$1 src=$libs-work/src
    mkdir -p "$src"
    local dir
    dir=$(find "$src" -maxdepth 1 -type d -name "$name-[0-9]*" | head -n 1)
    if [ -z "$dir" ]; then
        private_apt
        rm -rf "$src/$name.part" && mkdir -p "$src/$name.part"
        (cd "$src/$name.part" && run_fetched "downloading the source of $name" \
            apt-get "${apt_opts[@]}" source --download-only "$name")
        local dsc
        dsc=$(ls "$src/$name.part"/*.dsc | head -n 1)
        local version=${dsc##*_}
        version=${version%.dsc}
        version=${version#*:}
        run_logged "unpacking $dsc" dpkg-source --no-check -x "$dsc" "$src/$name-${version%%-*}"
        rm -rf "$src/$name.part"
        dir=$src/$name-${version%%-*}
    fi
    printf '%s\n' "$dir"
}

# lib_cmake NAME SOURCE OPTIONS...: an emscripten CMake build installed into the prefix.
lib_cmake() {
    local name=$1 src=$2
    shift 2
    [ -f "$libs/.done-$name" ] && return
    say "building $name for the browser (log: $log)"
    rm -rf "$libs-work/build-$name"
    run_logged "configuring $name" em emcmake cmake -S "$src" -B "$libs-work/build-$name" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$libs" -DCMAKE_INSTALL_LIBDIR=lib \
        -DCMAKE_PREFIX_PATH="$libs" -DCMAKE_FIND_ROOT_PATH="$libs" -DBUILD_SHARED_LIBS=OFF "$@" \
        "${lib_extra[@]}"
    run_logged "building $name" cmake --build "$libs-work/build-$name" -j "$jobs"
    run_logged "installing $name" cmake --install "$libs-work/build-$name"
    touch "$libs/.done-$name"
}

# libraries [threads]: the page's libraries into `libs`; with "threads", all but the tests'
# framework again with -pthread into libs_threads, for the threaded page (an object built
# without it forbids at the link the shared memory that threads need), SDL3 with its threads.
libraries() {
    local threaded=${1:-} libs=$libs sources=("${LIB_SOURCES[@]}") sdl_threads=()
    lib_extra=()
    if [ -n "$threaded" ]; then
        libs=$libs_threads
        sources=("${LIB_SOURCES[@]:0:${#LIB_SOURCES[@]}-1}") # googletest is the last
        sdl_threads=(-DSDL_PTHREADS=ON)
        lib_extra=(-DCMAKE_C_FLAGS=-pthread -DCMAKE_CXX_FLAGS=-pthread)
    fi
    # .complete names the sources built: a list grown since builds the new ones.
    [ "$(cat "$libs/.complete" 2>/dev/null)" = "${sources[*]}" ] && return
    local start=$SECONDS
    mkdir -p "$libs" "$libs-work"
    log=$libs-work/build.log
    : >"$log"
    local src
    for src in "${sources[@]}"; do source_of "$src" >/dev/null; done
    if [ ! -f "$libs/.done-zlib" ]; then
        # Debian's zlib source lacks a file its CMake build wants; its configure is enough.
        say "building zlib for the browser (log: $log)"
        src=$(source_of zlib)
        (cd "$src" && if [ -n "$threaded" ]; then export CFLAGS="-O3 -pthread"; fi &&
            run_logged "configuring zlib" em emconfigure ./configure --static --prefix="$libs" &&
            run_logged "building zlib" em emmake make -j "$jobs" libz.a &&
            run_logged "installing zlib" make install prefix="$libs")
        touch "$libs/.done-zlib"
    fi
    # Only the subsystems the game opens (video and its renderer, audio, gamepads): no GPU
    # API, camera, haptics, HIDAPI, power, sensors, dialogs or disk audio.
    lib_cmake sdl3 "$(source_of libsdl3)" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TESTS=OFF \
        -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_GPU=OFF \
        -DSDL_CAMERA=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF \
        -DSDL_DIALOG=OFF -DSDL_DISKAUDIO=OFF "${sdl_threads[@]}"
    lib_cmake freetype "$(source_of freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_ROOT="$libs"
    # Without threads: with them its package would put -pthread on the page's link.
    lib_cmake harfbuzz "$(source_of harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF \
        -DHB_BUILD_TESTS=OFF -DHB_BUILD_UTILS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON
    # FreeType's zlib is not in its CMake package: named for the samples-free link by hand.
    lib_cmake ttf "$(source_of libsdl3-ttf)" -DSDLTTF_VENDORED=OFF -DSDLTTF_HARFBUZZ=ON \
        -DSDLTTF_PLUTOSVG=OFF -DSDLTTF_SAMPLES=OFF -DCMAKE_EXE_LINKER_FLAGS="$libs/lib/libz.a"
    lib_cmake image "$(source_of libsdl3-image)" -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_BACKEND_STB=ON \
        -DSDLIMAGE_SAMPLES=OFF -DSDLIMAGE_TESTS=OFF -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_JXL=OFF \
        -DSDLIMAGE_TIF=OFF -DSDLIMAGE_WEBP=OFF
    lib_cmake ogg "$(source_of libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
    lib_cmake vorbis "$(source_of libvorbis)" -DBUILD_TESTING=OFF
    lib_cmake cjson "$(source_of cjson)" -DENABLE_CJSON_TEST=OFF -DENABLE_CJSON_UTILS=OFF \
        -DENABLE_CUSTOM_COMPILER_FLAGS=OFF
    # The tests' framework, without threads (the tests run in the build without them); no
    # test uses gmock.
    [ -n "$threaded" ] ||
        lib_cmake googletest "$(source_of googletest)" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON
    printf '%s\n' "${sources[*]}" >"$libs/.complete"
    cat "$log" >>"$libs/build.log"
    rm -rf "$libs-work"
    say "browser libraries${threaded:+ with threads} ready in $libs ($((SECONDS - start)) s)"
}

# The pictures, sounds and fonts come from the desktop build's folder: its own tools make
# them (build/ as scripts/build.sh sets it up; only its assets are built here).
native_assets() {
    source "$root/scripts/configure.sh"
    pellani_configure web "$root/build" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$root/build" -j "$jobs" --target assets >&2 ||
        fail "making the assets in $root/build (the messages are above)"
}

# The page's own copy of the assets: the pictures drawn again from the desktop build's
# drawings at the sizes a browser window shows (boards 1600 pixels wide, not 3000; pieces 256,
# dice 160, the table 1280), a download of half the size. Made again when a drawing changes.
web_assets() {
    local from=$root/build/assets svg=$root/build/art-svg out=$build/assets parts=(fonts sfx icons boards pieces locale)
    if [ -f "$out/.made" ] && [ -z "$(cd "$from" && find "${parts[@]}" "$svg" "$root/scripts/web.sh" -newer "$out/.made" -print -quit)" ]; then
        return
    fi
    say "drawing the page's pictures into $out"
    rm -rf "$out.part"
    mkdir -p "$out.part"
    local part
    for part in "${parts[@]}"; do cp -r "$from/$part" "$out.part/"; done
    local key name
    for key in royal masters twenty; do
        rsvg-convert -w 1600 -o "$out.part/boards/$key.png" "$svg/$key.svg"
    done
    # The table is opaque noise: as JPEG a tenth of its PNG, the same on screen (the
    # loader looks for table.jpg in the browser build). Debian's own Python has Pillow.
    rsvg-convert -w 1280 -o "$out.part/table.png" "$svg/table.svg"
    rm -f "$out.part/boards/table.png"
    /usr/bin/python3 -c 'import sys; from PIL import Image
Image.open(sys.argv[1]).convert("RGB").save(sys.argv[2], quality=90, optimize=True, progressive=True)' \
        "$out.part/table.png" "$out.part/boards/table.jpg"
    rm "$out.part/table.png"
    # The boards keep their rounded corners' alpha: a palette of 256 colours, dithered,
    # is a third of the size and looks the same at the canvas's sizes.
    for key in royal masters twenty; do
        for name in "$key" "${key}_small"; do
            pngquant --speed 1 --quality 80-95 --force --output "$out.part/boards/$name.png" \
                "$out.part/boards/$name.png"
        done
    done
    for name in light_1 light_2 light_3 light_4 dark_1 dark_2 dark_3 dark_4; do
        rsvg-convert -w 256 -o "$out.part/pieces/$name.png" "$svg/$name.svg"
    done
    for name in die_down_1 die_down_2 die_up_1 die_up_2; do
        rsvg-convert -w 160 -o "$out.part/pieces/$name.png" "$svg/$name.svg"
    done
    # The page has no system font: the letters the game's texts use and its two faces lack
    # (the arrows of the key hints and moves) come from a cut of the font fontconfig gives
    # the desktop build on Debian, so they look the same.
    local dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    /usr/bin/python3 -m fontTools.subset "$dejavu" --unicodes=U+2190-2193 \
        --output-file="$out.part/fonts/DejaVuSans-Bold-letters.ttf" 2>/dev/null
    cp /usr/share/doc/fonts-dejavu-core/copyright "$out.part/fonts/DejaVuSans-Bold-letters-LICENSE.txt"
    rm -rf "$out"
    mv "$out.part" "$out"
    date -u '+%Y-%m-%dT%H:%M:%SZ' >"$out/.made" # the page's link depends on it
}

build_page() {
    local tests=OFF
    case $mode in --test | --test-build) tests=ON ;; esac
    mkdir -p "$build"
    log=$build/configure.log
    : >"$log"
    # FreeType's zlib is not named by its CMake package, nor vorbisfile's own libraries by
    # its pkg-config file's shared-library view: they go on every link (wasm-ld takes
    # archives in any order).
    local link="$libs/lib/libz.a $libs/lib/libvorbis.a $libs/lib/libogg.a"
    run_logged "configuring $build" em emcmake cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$libs" -DCMAKE_FIND_ROOT_PATH="$libs" \
        -DPELLANI_WEB_ASSETS="$build/assets" -DBUILD_TESTING=$tests -DCMAKE_EXE_LINKER_FLAGS="$link"
    say "building the page in $build"
    cmake --build "$build" -j "$jobs" >&2 || fail "compiling for the browser (the messages are above)"
    # The threaded page: the same game with -pthread and the libraries built with it.
    local start=$SECONDS
    link=${link//$libs\//$libs_threads/}
    run_logged "configuring $build_threads" em emcmake cmake -S "$root" -B "$build_threads" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$libs_threads" \
        -DCMAKE_FIND_ROOT_PATH="$libs_threads" -DPELLANI_WEB_ASSETS="$build/assets" \
        -DBUILD_TESTING=OFF -DPELLANI_WEB_THREADS=ON -DCMAKE_EXE_LINKER_FLAGS="$link"
    say "building the page with threads in $build_threads"
    cmake --build "$build_threads" -j "$jobs" --target pellani >&2 ||
        fail "compiling for the browser with threads (the messages are above)"
    mkdir -p "$build/threads"
    local f
    for f in index.js index.wasm index.data; do
        cmp -s "$build_threads/$f" "$build/threads/$f" || cp "$build_threads/$f" "$build/threads/$f"
    done
    say "the page with threads built in $((SECONDS - start)) s"
    local total=0 threaded=0 size
    for f in index.html index.js index.wasm index.data; do
        size=$(gzip -9c "$build/$f" | wc -c)
        total=$((total + size))
        [ "$f" = index.html ] || size=$(gzip -9c "$build/threads/$f" | wc -c)
        threaded=$((threaded + size))
    done
    say "page ready in $build: $((total / 1024)) KB to download, compressed;" \
        "$((threaded / 1024)) KB where the host isolates it (with threads)"
}

# serve PORT [--isolated]: build-web/ on 127.0.0.1 until stopped; the server prints its
# address. --isolated sends the headers under which the page loads its build with threads.
serve() {
    say "serving $build${2:+ cross-origin isolated (the page with threads)} (Ctrl-C stops it)"
    exec python3 "$root/web/serve.py" "$build" "$@"
}

# The rules, computer player and save tests under node, then the page in headless Chromium
# from a server of its own on a free port; each folder they write is a temporary one.
run_tests() {
    local start=$SECONDS
    say "the tests under node"
    (cd "$build" && ctest -j "$jobs" --output-on-failure) || fail "the tests under node (above)"
    local shots server_log port="" isolated_log isolated_port=""
    shots=$(mktemp -d)
    server_log=$(mktemp)
    isolated_log=$(mktemp)
    python3 "$root/web/serve.py" "$build" 0 >"$server_log" 2>&1 &
    web_server=$!
    # A second server sends the isolation headers: that page loads its build with threads.
    python3 "$root/web/serve.py" "$build" 0 --isolated >"$isolated_log" 2>&1 &
    isolated_server=$!
    web_server_logs="$server_log $isolated_log"
    trap 'kill "$web_server" "$isolated_server" 2>/dev/null || true; rm -f $web_server_logs' EXIT
    local i
    for i in $(seq 100); do
        port=$(sed -n 's|^http://127.0.0.1:\([0-9]*\)/$|\1|p' "$server_log")
        isolated_port=$(sed -n 's|^http://127.0.0.1:\([0-9]*\)/$|\1|p' "$isolated_log")
        [ -n "$port" ] && [ -n "$isolated_port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || fail "the page's server did not start: $(cat "$server_log")"
    [ -n "$isolated_port" ] || fail "the isolated page's server did not start: $(cat "$isolated_log")"
    say "the page in headless Chromium (its pictures go to $shots)"
    node "$root/web/browser_test.mjs" "http://127.0.0.1:$port/" "$shots" \
        "http://127.0.0.1:$isolated_port/" ||
        fail "the page's test in Chromium (above; its pictures are in $shots)"
    say "tests passed in $((SECONDS - start)) s"
}

case $mode in
build | --serve | --test | --setup | --test-build) ;;
--test-run)
    [ -f "$build/CTestTestfile.cmake" ] ||
        fail "no page built with its tests in $build" "run scripts/web.sh --test-build first"
    run_tests
    exit 0
    ;;
*) fail "unknown mode $mode" "use no argument, --serve, --test, --setup, --test-build or --test-run" ;;
esac
isolated=""
case ${2:-} in
"") ;;
--isolated) [ "$mode" = --serve ] && isolated=1 || fail "--isolated goes with --serve" ;;
*) fail "unknown option $2" "--serve takes --isolated" ;;
esac

check_machine
packages=("${HOST_PACKAGES[@]}")
case $mode in --test | --setup | --test-build) packages+=("${TEST_PACKAGES[@]}") ;; esac
bash "$root/scripts/setup.sh" --packages "${packages[@]}" ||
    unavailable "the host's packages (${packages[*]}) could not be installed"
toolchain
libraries
libraries threads
[ "$mode" != --setup ] || exit 0
# scripts/test.sh builds the page beside the desktop tests, which run in build/ as it was
# just built: its assets are current, and configuring it again under them is not wanted.
[ "${PELLANI_NATIVE_BUILT:-0}" = 1 ] || native_assets
mkdir -p "$build"
web_assets
build_page
case $mode in
--serve) serve "${PELLANI_WEB_PORT:-8031}" ${isolated:+--isolated} ;;
--test) run_tests ;;
esac
