#!/usr/bin/env bash
# Prepares a machine to build Pellani: installs the Debian packages the build uses, finds
# SDL3, SDL3_ttf and SDL3_image 3.2 or newer (or builds them from Debian source packages
# into a cache outside the clone), and downloads the two fonts.
#
# Messages go to stderr. With --print-env, stdout gets shell assignments for the build
# scripts, read with  eval "$(scripts/setup.sh --print-env)":
# PELLANI_SDL_PREFIX (empty when the system's SDL is used) and PELLANI_FONT_DIR.
# With --packages NAME..., it only installs those Debian packages where missing.
# A plain `cmake -S . -B build` finds both in the cache too, without them.
#
# Environment: PELLANI_CACHE   cache folder (default ${XDG_CACHE_HOME:-$HOME/.cache}/pellani)
#              PELLANI_JOBS    parallel build jobs for the SDL libraries (default: all cores)
#              PELLANI_NO_APT  set to 1 to skip the package check (you install them yourself)
#              PELLANI_NPM_REGISTRY  npm registry for the fonts (default https://registry.npmjs.org)
#              PELLANI_TEST_PIN_SDL, _TTF, _IMAGE  for the set-up's own tests: pin another version
set -euo pipefail

# The versions built when the system has none: Debian 13's own. A stable update of Debian 13
# can replace one; then the newest of the same series that Debian offers is built instead.
SDL_PINS=("${PELLANI_TEST_PIN_SDL:-3.2.10}" "${PELLANI_TEST_PIN_TTF:-3.2.2}"
    "${PELLANI_TEST_PIN_IMAGE:-3.2.4}")
# Debian's source package names, in the same order, and the suite that has them.
SDL_SOURCES=(libsdl3 libsdl3-ttf libsdl3-image)
SOURCE_SUITE=trixie

# Fixed releases, checked against their sha512 here, so that a new release upstream cannot
# change or break the set-up.
FONT_PACKAGES=("@expo-google-fonts/nunito" "@expo-google-fonts/fredoka")
FONT_VERSIONS=("0.4.2" "0.4.1")
FONT_SHA512=(
    "sha512-1KCWphw/I2ugqfs9iRHUCkPTnomNgGPtF4AvqVquoEKxr0EL+mcLNLgeixsslbaSFevRR6/KJAE3sc8g0VaY0Q=="
    "sha512-px3uHDidG1RI7mMAjfKQktK9yZoVn/Uvqgp1G/Zkd6ZN9flXFxhUoPDRZdcCj2knFvkKmlvOx96SD3j4fxq7ig=="
)
FONT_FILES=("700Bold/Nunito_700Bold.ttf" "600SemiBold/Fredoka_600SemiBold.ttf")
FONT_NAMES=("Nunito-Bold" "Fredoka-SemiBold")
NPM_REGISTRY=${PELLANI_NPM_REGISTRY:-https://registry.npmjs.org}

# Everything the build, the tests and the asset recipes use, from a minimal Debian 12.
PACKAGES=(
    # compilers and build tools
    build-essential cmake ninja-build pkg-config git dpkg-dev
    # downloads (SDL sources through apt, fonts from the npm registry)
    curl ca-certificates
    # libraries and test frameworks
    libgtest-dev libgmock-dev libbenchmark-dev libcjson-dev libvorbis-dev
    # asset tool: SVG to PNG
    librsvg2-bin
    # the texts' template and the translations' catalogues: xgettext, msgfmt, msgcmp
    gettext
    # the fuzzers: clang with libFuzzer's runtime
    clang libclang-rt-14-dev
    # the save-file tests check the written JSON with Python's own parser
    python3
    # what SDL3 wants for a real desktop build
    libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxss-dev libxfixes-dev
    libxkbcommon-dev libwayland-dev wayland-protocols libdecor-0-dev libasound2-dev
    libpulse-dev libpipewire-0.3-dev libdrm-dev libgbm-dev libegl-dev libgl-dev libgles-dev
    libdbus-1-dev libudev-dev
    # what SDL3_ttf and SDL3_image want
    libfreetype-dev libharfbuzz-dev libpng-dev
    # letters the game's fonts lack (Greek, say) come from a system font that fontconfig finds
    libfontconfig-dev fonts-dejavu-core
    # the install tests: desktop entry and metainfo checks, a pristine Debian 12 for the package
    desktop-file-utils appstream debootstrap
    # a window without a screen, driven by the real-window tests
    xvfb xdotool xauth
)

say() { printf 'setup: %s\n' "$*" >&2; }
fail() {
    printf 'setup: FAILED: %s\n' "$1" >&2
    shift
    for line in "$@"; do printf '       %s\n' "$line" >&2; done
    exit 1
}

if [ -z "${PELLANI_CACHE:-}${XDG_CACHE_HOME:-}${HOME:-}" ]; then
    fail "no cache folder: HOME is not set" "set PELLANI_CACHE to a folder for the downloads and builds"
fi
cache=${PELLANI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellani}
jobs=${PELLANI_JOBS:-$(nproc 2>/dev/null || echo 2)}
# -n: a run without a terminal (CI, a pipe) must not wait for a password nobody types.
as_root=()
if [ "$(id -u)" != 0 ]; then as_root=(sudo -n); fi
did_work=0

# ---------------------------------------------------------------------------------------
# Debian packages

missing_packages() {
    # One dpkg-query for all: it names the installed ones, the rest are missing.
    local installed
    installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null | awk '$2 == "installed" { print $1 }' || true)
    local p
    for p in "$@"; do
        grep -qx -- "$p" <<<"$installed" || printf '%s\n' "$p"
    done
}

apt_updated=0
apt_install() {
    if [ ${#as_root[@]} -gt 0 ]; then
        command -v sudo >/dev/null || fail "these packages are missing and there is no sudo to install them: $*" \
            "install them as root (apt-get install $*), then run this again"
        "${as_root[@]}" true 2>/dev/null || fail "these packages are missing and sudo wants a password: $*" \
            "install them by hand, then run this again:" \
            "sudo apt-get install -y --no-install-recommends $*"
    fi
    if [ $apt_updated = 0 ]; then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2 ||
            fail "apt-get update" "check the network and /etc/apt/sources.list*, then run this again"
        apt_updated=1
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@" >&2 ||
        fail "apt-get install $*" "read apt's message above, fix it, then run this again"
}

install_packages() {
    if [ "${PELLANI_NO_APT:-0}" = 1 ]; then return; fi
    command -v dpkg-query >/dev/null || fail "no dpkg-query: this script knows Debian and Ubuntu only" \
        "install the equivalents of: ${PACKAGES[*]}, then run it with PELLANI_NO_APT=1"
    local missing
    mapfile -t missing < <(missing_packages "${PACKAGES[@]}")
    if [ ${#missing[@]} -gt 0 ]; then
        say "installing ${#missing[@]} Debian packages: ${missing[*]}"
        apt_install "${missing[@]}"
        did_work=1
    fi
}

# ---------------------------------------------------------------------------------------
# SDL3, SDL3_ttf, SDL3_image

sdl_prefix=""

# sdl_key SDL TTF IMAGE: the cache folder's name for a set of versions.
sdl_key() { printf 'sdl3-%s_ttf-%s_image-%s\n' "$1" "$2" "$3"; }
pinned_key=$(sdl_key "${SDL_PINS[@]}")

system_sdl_ok() {
    command -v pkg-config >/dev/null || return 1
    pkg-config --exists 'sdl3 >= 3.2' 'sdl3-ttf >= 3.2' 'sdl3-image >= 3.2' 2>/dev/null
}

# A finished build in the cache for the pins: theirs, or the one built in their place when
# Debian had moved on (named in pins-KEY), so that the index is not asked again.
cached_sdl() {
    if [ -f "$cache/$pinned_key/.complete" ]; then
        printf '%s\n' "$cache/$pinned_key"
        return
    fi
    local built
    built=$(cat "$cache/pins-$pinned_key" 2>/dev/null) || return 1
    case $built in
    "$cache"/sdl3-*) [ -f "$built/.complete" ] && printf '%s\n' "$built" ;;
    *) return 1 ;;
    esac
}

# Newer Debian and Ubuntu releases have the libraries as packages: use those when offered.
apt_sdl_ok() {
    [ "${PELLANI_NO_APT:-0}" = 1 ] && return 1
    command -v apt-cache >/dev/null || return 1
    local p v
    for p in libsdl3-dev libsdl3-ttf-dev libsdl3-image-dev; do
        v=$(apt-cache policy "$p" 2>/dev/null | awk '/Candidate:/ {print $2}')
        [ -n "$v" ] && [ "$v" != "(none)" ] || return 1
        dpkg --compare-versions "$v" ge 3.2 || return 1
    done
}

# upstream_of DEBIAN-VERSION: 1:3.2.10+ds-1 gives 3.2.10.
upstream_of() {
    local v=${1#*:}
    printf '%s\n' "${v%%[-+~]*}"
}

# pick_version PIN < `apt-cache showsrc` listing: the Debian version to build. The newest
# Debian revision of PIN when listed, else the newest of PIN's series (3.2 for 3.2.10);
# nothing when the series is gone too.
pick_version() {
    local pin=$1 series=${1%.*} v upstream exact="" newest=""
    while read -r v; do
        upstream=$(upstream_of "$v")
        if [ "$upstream" = "$pin" ]; then
            if [ -z "$exact" ] || dpkg --compare-versions "$v" gt "$exact"; then exact=$v; fi
        elif [ "${upstream%.*}" = "$series" ]; then
            if [ -z "$newest" ] || dpkg --compare-versions "$v" gt "$newest"; then newest=$v; fi
        fi
    done < <(awk '$1 == "Version:" { print $2 }')
    printf '%s\n' "${exact:-$newest}"
}

# The machine's own Debian archive entry: prints "URI KEYRING".
debian_archive() {
    local uri="" key=""
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        read -r uri key < <(awk '
            BEGIN { RS = ""; FS = "\n" }
            {
                types = ""; uris = ""; suites = ""; signed = ""
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/) types = $i
                    else if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris); split(uris, u, /[ \t]+/); uris = u[1] }
                    else if ($i ~ /^Suites:/) suites = $i
                    else if ($i ~ /^Signed-By:/) { signed = $i; sub(/^Signed-By:[ \t]*/, "", signed) }
                }
                if (types ~ /deb/ && uris != "" && suites !~ /security/ && signed !~ /BEGIN/) { print uris, signed; exit }
            }' /etc/apt/sources.list.d/debian.sources) || true
    fi
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        read -r uri key < <(awk '
            $1 == "deb" || $1 == "deb-src" {
                signed = ""; i = 2
                if ($2 ~ /^\[/) {
                    for (; i <= NF; i++) {
                        if ($i ~ /signed-by=/) { signed = $i; sub(/.*signed-by=/, "", signed); sub(/\]$/, "", signed) }
                        if ($i ~ /\]$/) { i++; break }
                    }
                }
                if ($i ~ /debian/ && $(i + 1) !~ /security/) { print $i, signed; exit }
            }' /etc/apt/sources.list) || true
    fi
    [ -n "$uri" ] || uri=http://deb.debian.org/debian
    [ -n "$key" ] || key=/usr/share/keyrings/debian-archive-keyring.gpg
    printf '%s %s\n' "$uri" "$key"
}

build_log=""
run_logged() {
    # Runs a step with its output in the build log; on failure shows the log's tail.
    local what=$1
    shift
    if ! "$@" >>"$build_log" 2>&1; then
        tail -n 25 "$build_log" >&2
        fail "$what" "the whole log is $build_log" \
            "fix the cause (often a missing -dev package), then run this again: finished parts are kept"
    fi
}

# A private apt configuration for Debian's source index: the system's sources and lists
# stay as they are. Sets apt_opts and brings the index up to date, once a run.
apt_opts=()
source_index() {
    [ ${#apt_opts[@]} -gt 0 ] && return
    local apt_dir=$cache/apt uri key
    read -r uri key < <(debian_archive)
    if [ ! -f "$key" ]; then
        say "no Debian archive key at $key: installing debian-archive-keyring"
        apt_install debian-archive-keyring
    fi
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    printf 'deb-src [signed-by=%s] %s %s main\n' "$key" "$uri" "$SOURCE_SUITE" >"$apt_dir/sources.list"
    apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
        -o APT::Sandbox::User=root)
    if [ "$(id -u)" != 0 ]; then apt_opts+=(-o Debug::NoLocking=1); fi
    say "reading the SDL source packages of Debian $SOURCE_SUITE ($uri)"
    local build_log=$apt_dir/update.log # the builds' log is named after versions not yet known
    : >"$build_log"
    run_logged "apt-get update for Debian $SOURCE_SUITE sources ($uri)" \
        apt-get "${apt_opts[@]}" update
}

# Sets VERSIONS (upstream) and DEBIAN_VERSIONS from the index: the pins where they are
# still offered, else the newest of their series.
VERSIONS=()
DEBIAN_VERSIONS=()
choose_versions() {
    source_index
    local i name pin chosen
    for i in "${!SDL_SOURCES[@]}"; do
        name=${SDL_SOURCES[$i]} pin=${SDL_PINS[$i]}
        chosen=$(apt-cache "${apt_opts[@]}" showsrc "$name" 2>/dev/null | pick_version "$pin")
        [ -n "$chosen" ] || fail "Debian $SOURCE_SUITE offers no $name of the ${pin%.*} series" \
            "install SDL3, SDL3_ttf and SDL3_image 3.2 or newer yourself (with pkg-config files), then run this again"
        VERSIONS[i]=$(upstream_of "$chosen")
        DEBIAN_VERSIONS[i]=$chosen
        if [ "${VERSIONS[i]}" != "$pin" ]; then
            say "Debian $SOURCE_SUITE no longer offers $name $pin: taking ${VERSIONS[i]}, the newest ${pin%.*} it offers"
        fi
    done
}

fetch_sources() {
    mkdir -p "$work/src"
    local i name
    for i in "${!SDL_SOURCES[@]}"; do
        name=${SDL_SOURCES[$i]}
        [ -f "$work/src/.fetched-$name" ] && continue
        (cd "$work/src" && run_logged "download of source package $name ${DEBIAN_VERSIONS[$i]}" \
            apt-get "${apt_opts[@]}" source --download-only "$name=${DEBIAN_VERSIONS[$i]}")
        touch "$work/src/.fetched-$name"
    done
}

# unpack INDEX -> prints the unpacked folder of that library's sources
unpack() {
    local name=${SDL_SOURCES[$1]} version=${DEBIAN_VERSIONS[$1]}
    local dir=$work/src/$name-${VERSIONS[$1]}
    if [ ! -d "$dir" ]; then
        local dsc=$work/src/${name}_${version#*:}.dsc
        # apt checked the files against Debian's signed index; unpacked aside, then moved,
        # so that an interrupted unpack is not taken for a whole one.
        rm -rf "$dir.part"
        (cd "$work/src" && run_logged "unpacking $dsc" dpkg-source --no-check -x "$dsc" "$dir.part")
        mv "$dir.part" "$dir"
    fi
    printf '%s\n' "$dir"
}

# cmake_build NAME SOURCE-DIR OPTIONS...
cmake_build() {
    local name=$1 src=$2
    shift 2
    say "building $name (log: $build_log)"
    rm -rf "$work/build-$name"
    run_logged "configuring $name" cmake -S "$src" -B "$work/build-$name" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdl_prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$sdl_prefix" "$@"
    run_logged "building $name" cmake --build "$work/build-$name" -j "$jobs"
    run_logged "installing $name" cmake --install "$work/build-$name"
    touch "$sdl_prefix/.done-$name"
}

build_sdl() {
    for tool in cmake ninja cc pkg-config dpkg-source; do
        command -v "$tool" >/dev/null || fail "no $tool on this machine" \
            "install the packages listed in scripts/setup.sh, or run it without PELLANI_NO_APT"
    done
    did_work=1
    choose_versions
    local key
    key=$(sdl_key "${VERSIONS[@]}")
    sdl_prefix=$cache/$key
    local stamp=$sdl_prefix/.complete
    local built="SDL3 ${VERSIONS[0]}, SDL3_ttf ${VERSIONS[1]} and SDL3_image ${VERSIONS[2]}"
    if [ ! -f "$stamp" ]; then
        work=$cache/work-$key
        mkdir -p "$work" "$sdl_prefix"
        build_log=$work/build.log
        : >"$build_log"
        say "no SDL3 3.2 on this machine: building $built into $sdl_prefix (a few minutes, once)"
        fetch_sources
        local src
        if [ ! -f "$sdl_prefix/.done-sdl3" ]; then
            src=$(unpack 0)
            cmake_build sdl3 "$src" -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF \
                -DSDL_STATIC=OFF -DSDL_SHARED=ON
        fi
        if [ ! -f "$sdl_prefix/.done-ttf" ]; then
            src=$(unpack 1)
            cmake_build ttf "$src" -DSDLTTF_VENDORED=OFF -DSDLTTF_SAMPLES=OFF -DSDLTTF_PLUTOSVG=OFF \
                -DSDLTTF_HARFBUZZ=ON -DCMAKE_INSTALL_RPATH='$ORIGIN'
        fi
        if [ ! -f "$sdl_prefix/.done-image" ]; then
            src=$(unpack 2)
            cmake_build image "$src" -DSDLIMAGE_VENDORED=OFF -DSDLIMAGE_SAMPLES=OFF -DSDLIMAGE_TESTS=OFF \
                -DSDLIMAGE_DEPS_SHARED=OFF -DSDLIMAGE_BACKEND_STB=OFF -DSDLIMAGE_PNG=ON \
                -DSDLIMAGE_AVIF=OFF -DSDLIMAGE_BMP=OFF -DSDLIMAGE_GIF=OFF -DSDLIMAGE_JPG=OFF \
                -DSDLIMAGE_JXL=OFF -DSDLIMAGE_LBM=OFF -DSDLIMAGE_PCX=OFF -DSDLIMAGE_PNM=OFF \
                -DSDLIMAGE_QOI=OFF -DSDLIMAGE_SVG=OFF -DSDLIMAGE_TGA=OFF -DSDLIMAGE_TIF=OFF \
                -DSDLIMAGE_WEBP=OFF -DSDLIMAGE_XCF=OFF -DSDLIMAGE_XPM=OFF -DSDLIMAGE_XV=OFF \
                -DCMAKE_INSTALL_RPATH='$ORIGIN'
        fi
        # Written last: a prefix without it is an unfinished build and is built again.
        date -u '+%Y-%m-%dT%H:%M:%SZ' >"$stamp"
        mv "$build_log" "$sdl_prefix/build.log"
        rm -rf "$work"
    fi
    if [ "$key" != "$pinned_key" ]; then
        printf '%s\n' "$sdl_prefix" >"$cache/pins-$pinned_key"
    fi
    say "SDL libraries ready in $sdl_prefix: $built"
}

# The prefixes (outside /usr) of SDL libraries that pkg-config found, as a CMake list.
pkg_config_prefixes() {
    local m p list=""
    for m in sdl3 sdl3-ttf sdl3-image; do
        p=$(pkg-config --variable=prefix "$m" 2>/dev/null || true)
        case $p in "" | /usr | /usr/local) continue ;; esac
        case ";$list;" in *";$p;"*) ;; *) list=${list:+$list;}$p ;; esac
    done
    printf '%s\n' "$list"
}

find_sdl() {
    if system_sdl_ok; then
        sdl_prefix=$(pkg_config_prefixes)
        return
    fi
    local cached
    if cached=$(cached_sdl); then
        sdl_prefix=$cached
        return
    fi
    if apt_sdl_ok; then
        say "installing SDL3 from the system's packages"
        apt_install libsdl3-dev libsdl3-ttf-dev libsdl3-image-dev
        did_work=1
        if system_sdl_ok; then
            sdl_prefix=""
            return
        fi
    fi
    build_sdl
}

# ---------------------------------------------------------------------------------------
# Fonts (SIL Open Font License), from the npm registry without npm

font_dir=$cache/fonts
font_warning=""

curl_get() {
    # NODE_EXTRA_CA_CERTS names a certificate that the machine adds for the npm registry;
    # honour it the way npm would.
    local args=(-fsSL --retry 1 --connect-timeout 15 --max-time 300)
    if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
        local bundle=$cache/ca-bundle.pem
        cat /etc/ssl/certs/ca-certificates.crt "$NODE_EXTRA_CA_CERTS" >"$bundle" 2>/dev/null || true
        args+=(--cacert "$bundle")
    fi
    curl "${args[@]}" "$@"
}

# json_field NAME < document: the first string value of that key
json_field() {
    grep -o "\"$1\"[[:space:]]*:[[:space:]]*\"[^\"]*\"" | head -n 1 | sed 's/.*:[[:space:]]*"\(.*\)"$/\1/'
}

# fetch_font INDEX: downloads, checks and unpacks one font package into the font folder.
fetch_font() {
    local i=$1 pkg=${FONT_PACKAGES[$1]} version=${FONT_VERSIONS[$1]} meta tarball
    local tmp=$cache/fonts-download
    mkdir -p "$tmp"
    # The registry says where the release's tarball is (a mirror may keep it elsewhere);
    # what the tarball must hold is the sum pinned above, whatever the registry says.
    meta=$(curl_get "$NPM_REGISTRY/$pkg/$version") || { font_warning="cannot reach $NPM_REGISTRY for $pkg $version"; return 1; }
    tarball=$(printf '%s' "$meta" | json_field tarball)
    case $tarball in
    https://*.tgz | http://*.tgz) ;;
    *) font_warning="no tarball address for $pkg in the registry's answer"; return 1 ;;
    esac
    local file=$tmp/${tarball##*/}
    curl_get -o "$file.part" "$tarball" || { font_warning="cannot download $tarball"; return 1; }
    local hex got
    hex=$(sha512sum "$file.part" | cut -d ' ' -f 1)
    got=$(printf "$(printf '%s' "$hex" | sed 's/../\\x&/g')" | base64 -w 0)
    [ "sha512-$got" = "${FONT_SHA512[$i]}" ] || { font_warning="$tarball does not match the sha512 pinned for $pkg $version"; rm -f "$file.part"; return 1; }
    mv "$file.part" "$file"
    local out=$tmp/unpack-$i
    rm -rf "$out" && mkdir -p "$out"
    tar -xzf "$file" -C "$out" "package/${FONT_FILES[$i]}" package/LICENSE_FONT ||
        { font_warning="$file lacks ${FONT_FILES[$i]}"; return 1; }
    cp "$out/package/${FONT_FILES[$i]}" "$font_dir/${FONT_NAMES[$i]}.ttf.part"
    cp "$out/package/LICENSE_FONT" "$font_dir/${FONT_NAMES[$i]}-OFL.txt"
    mv "$font_dir/${FONT_NAMES[$i]}.ttf.part" "$font_dir/${FONT_NAMES[$i]}.ttf"
    font_source "$i" >>"$font_dir/.sources.part"
    rm -rf "$out" "$file"
}

# font_source INDEX: the package's line in the font folder's .complete.
font_source() { printf '%s %s-%s.tgz\n' "${FONT_PACKAGES[$1]}" "${FONT_PACKAGES[$1]##*/}" "${FONT_VERSIONS[$1]}"; }

# The fonts of the pinned releases are there (fonts of other releases are fetched anew).
fonts_ready() {
    [ -f "$font_dir/.complete" ] || return 1
    local i
    [ "$(cat "$font_dir/.complete")" = "$(for i in "${!FONT_PACKAGES[@]}"; do font_source "$i"; done)" ] || return 1
    local name
    for name in "${FONT_NAMES[@]}"; do [ -s "$font_dir/$name.ttf" ] || return 1; done
}

get_fonts() {
    fonts_ready && return
    did_work=1
    if ! command -v curl >/dev/null; then
        font_warning="no curl to download the fonts"
    else
        mkdir -p "$font_dir"
        rm -f "$font_dir/.sources.part"
        say "downloading the fonts from $NPM_REGISTRY"
        local i ok=1
        for i in "${!FONT_PACKAGES[@]}"; do fetch_font "$i" || { ok=0; break; }; done
        rm -rf "$cache/fonts-download"
        if [ $ok = 1 ]; then
            mv "$font_dir/.sources.part" "$font_dir/.complete"
            say "fonts ready in $font_dir"
            return
        fi
    fi
    say "WARNING: the fonts could not be fetched: $font_warning"
    say "WARNING: Pellani builds and runs without them, drawing its text in the small debug font."
    say "WARNING: run scripts/setup.sh again to retry (the registry is $NPM_REGISTRY)."
}

# ---------------------------------------------------------------------------------------

# --packages NAME...: only the Debian packages named, installed as above when missing (for
# scripts that need more than the desktop build, such as scripts/web.sh).
if [ "${1:-}" = --packages ]; then
    shift
    PACKAGES=("$@")
    install_packages
    exit 0
fi

install_packages
mkdir -p "$cache" || fail "cannot create the cache folder $cache" "set PELLANI_CACHE to a folder you can write"
# One set-up at a time per cache: two runs at once would build over each other.
exec 9>"$cache/.lock"
if command -v flock >/dev/null && ! flock -n 9; then
    say "another set-up is using $cache: waiting for it"
    flock 9
fi
find_sdl
get_fonts

if [ -n "$sdl_prefix" ]; then
    printf '%s\n' "$sdl_prefix" >"$cache/sdl-prefix"
else
    rm -f "$cache/sdl-prefix"
fi
if [ $did_work = 0 ]; then
    say "everything is in place (SDL: ${sdl_prefix:-system}; fonts: $font_dir)"
else
    say "set-up finished in ${SECONDS} s"
fi
if [ "${1:-}" = --print-env ]; then
    printf 'PELLANI_SDL_PREFIX=%q\n' "$sdl_prefix"
    if fonts_ready; then
        printf 'PELLANI_FONT_DIR=%q\n' "$font_dir"
    else
        printf 'PELLANI_FONT_DIR=\n'
    fi
fi
