#!/usr/bin/env bash
# Prepares a machine to build Pellani: installs the Debian packages the build uses, finds
# SDL3, SDL3_ttf and SDL3_image 3.2 or newer (or builds them from Debian source packages
# into a cache outside the clone), and downloads the two fonts.
#
# Messages go to stderr. With --print-env, stdout gets shell assignments for the build
# scripts, read with  eval "$(scripts/setup.sh --print-env)":
# PELLANI_SDL_PREFIX (empty when the system's SDL is used) and PELLANI_FONT_DIR.
# A plain `cmake -S . -B build` finds both in the cache too, without them.
#
# Environment: PELLANI_CACHE   cache folder (default ${XDG_CACHE_HOME:-$HOME/.cache}/pellani)
#              PELLANI_JOBS    parallel build jobs for the SDL libraries (default: all cores)
#              PELLANI_NO_APT  set to 1 to skip the package check (you install them yourself)
#              PELLANI_NPM_REGISTRY  npm registry for the fonts (default https://registry.npmjs.org)
set -euo pipefail

SDL_VERSION=3.2.10
TTF_VERSION=3.2.2
IMAGE_VERSION=3.2.4
# Debian's source package names and the suite that has these versions.
SDL_SOURCE=libsdl3
TTF_SOURCE=libsdl3-ttf
IMAGE_SOURCE=libsdl3-image
SOURCE_SUITE=trixie

FONT_PACKAGES=("@expo-google-fonts/nunito" "@expo-google-fonts/fredoka")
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
    # the save-file tests check the written JSON with Python's own parser
    python3
    # what SDL3 wants for a real desktop build
    libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxss-dev libxfixes-dev
    libxkbcommon-dev libwayland-dev wayland-protocols libdecor-0-dev libasound2-dev
    libpulse-dev libpipewire-0.3-dev libdrm-dev libgbm-dev libegl-dev libgl-dev libgles-dev
    libdbus-1-dev libudev-dev
    # what SDL3_ttf and SDL3_image want
    libfreetype-dev libharfbuzz-dev libpng-dev
    # a window without a screen
    xvfb xauth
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
as_root=()
if [ "$(id -u)" != 0 ]; then as_root=(sudo); fi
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
    if [ ${#as_root[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
        fail "these packages are missing and there is no sudo to install them: $*" \
            "install them as root (apt-get install $*), then run this again"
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
sdl_key="sdl3-${SDL_VERSION}_ttf-${TTF_VERSION}_image-${IMAGE_VERSION}"

system_sdl_ok() {
    command -v pkg-config >/dev/null || return 1
    pkg-config --exists 'sdl3 >= 3.2' 'sdl3-ttf >= 3.2' 'sdl3-image >= 3.2' 2>/dev/null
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

fetch_sources() {
    local apt_dir=$cache/apt uri key
    if [ -f "$work/src/.fetched-$SDL_SOURCE" ] && [ -f "$work/src/.fetched-$TTF_SOURCE" ] &&
        [ -f "$work/src/.fetched-$IMAGE_SOURCE" ]; then
        return
    fi
    read -r uri key < <(debian_archive)
    if [ ! -f "$key" ]; then
        say "no Debian archive key at $key: installing debian-archive-keyring"
        apt_install debian-archive-keyring
    fi
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    # A private apt configuration: the system's sources and lists stay as they are.
    cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=$key] $uri $SOURCE_SUITE main
EOF
    local opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
        -o APT::Sandbox::User=root)
    if [ "$(id -u)" != 0 ]; then opts+=(-o Debug::NoLocking=1); fi
    say "fetching the SDL source packages from Debian $SOURCE_SUITE ($uri)"
    run_logged "apt-get update for Debian $SOURCE_SUITE sources ($uri)" \
        apt-get "${opts[@]}" update
    mkdir -p "$work/src"
    local pkg name version debian_version
    for pkg in "$SDL_SOURCE=$SDL_VERSION" "$TTF_SOURCE=$TTF_VERSION" "$IMAGE_SOURCE=$IMAGE_VERSION"; do
        name=${pkg%%=*} version=${pkg#*=}
        [ -f "$work/src/.fetched-$name" ] && continue
        # Debian's version adds its own suffix to the upstream one (3.2.10+ds-1).
        debian_version=$(apt-cache "${opts[@]}" showsrc "$name" 2>/dev/null |
            awk -v v="$version" '$1 == "Version:" && index($2, v) == 1 && substr($2, length(v) + 1, 1) ~ /[-+~]/ { print $2; exit }')
        [ -n "$debian_version" ] || fail "Debian $SOURCE_SUITE no longer offers $name $version" \
            "install SDL3, SDL3_ttf and SDL3_image 3.2 or newer yourself (with pkg-config files), then run this again"
        (cd "$work/src" && run_logged "download of source package $name $debian_version" \
            apt-get "${opts[@]}" source --download-only "$name=$debian_version")
        touch "$work/src/.fetched-$name"
    done
}

# unpack NAME VERSION -> prints the unpacked folder
unpack() {
    local name=$1 version=$2 dir=$work/src/$1-$2
    if [ ! -d "$dir" ]; then
        local dsc
        dsc=$(ls "$work/src/${name}_${version}"*.dsc)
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
    sdl_prefix=$cache/$sdl_key
    local stamp=$sdl_prefix/.complete
    if [ -f "$stamp" ]; then
        return
    fi
    for tool in cmake ninja cc pkg-config dpkg-source; do
        command -v "$tool" >/dev/null || fail "no $tool on this machine" \
            "install the packages listed in scripts/setup.sh, or run it without PELLANI_NO_APT"
    done
    did_work=1
    work=$cache/work-$sdl_key
    mkdir -p "$work" "$sdl_prefix"
    build_log=$work/build.log
    : >"$build_log"
    say "no SDL3 3.2 on this machine: building SDL3 $SDL_VERSION, SDL3_ttf $TTF_VERSION and SDL3_image $IMAGE_VERSION into $sdl_prefix (a few minutes, once)"
    fetch_sources
    local src
    if [ ! -f "$sdl_prefix/.done-sdl3" ]; then
        src=$(unpack "$SDL_SOURCE" "$SDL_VERSION")
        cmake_build sdl3 "$src" -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF \
            -DSDL_STATIC=OFF -DSDL_SHARED=ON
    fi
    if [ ! -f "$sdl_prefix/.done-ttf" ]; then
        src=$(unpack "$TTF_SOURCE" "$TTF_VERSION")
        cmake_build ttf "$src" -DSDLTTF_VENDORED=OFF -DSDLTTF_SAMPLES=OFF -DSDLTTF_PLUTOSVG=OFF \
            -DSDLTTF_HARFBUZZ=ON -DCMAKE_INSTALL_RPATH='$ORIGIN'
    fi
    if [ ! -f "$sdl_prefix/.done-image" ]; then
        src=$(unpack "$IMAGE_SOURCE" "$IMAGE_VERSION")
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
    say "SDL libraries ready in $sdl_prefix"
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
    if [ ! -f "$cache/$sdl_key/.complete" ] && apt_sdl_ok; then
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
    local i=$1 pkg=${FONT_PACKAGES[$1]} meta tarball integrity shasum
    local tmp=$cache/fonts-download
    mkdir -p "$tmp"
    meta=$(curl_get "$NPM_REGISTRY/$pkg/latest") || { font_warning="cannot reach $NPM_REGISTRY for $pkg"; return 1; }
    tarball=$(printf '%s' "$meta" | json_field tarball)
    integrity=$(printf '%s' "$meta" | json_field integrity)
    shasum=$(printf '%s' "$meta" | json_field shasum)
    case $tarball in
    https://*.tgz | http://*.tgz) ;;
    *) font_warning="no tarball address for $pkg in the registry's answer"; return 1 ;;
    esac
    local file=$tmp/${tarball##*/}
    curl_get -o "$file.part" "$tarball" || { font_warning="cannot download $tarball"; return 1; }
    # The registry gives a sha512 (base64) and a sha1 (hex): check what is there.
    if [ "${integrity#sha512-}" != "$integrity" ]; then
        local got hex
        hex=$(sha512sum "$file.part" | cut -d ' ' -f 1)
        got=$(printf "$(printf '%s' "$hex" | sed 's/../\\x&/g')" | base64 -w 0)
        [ "sha512-$got" = "$integrity" ] || { font_warning="$tarball does not match its sha512 checksum"; rm -f "$file.part"; return 1; }
    elif [ -n "$shasum" ]; then
        [ "$(sha1sum "$file.part" | cut -d ' ' -f 1)" = "$shasum" ] || { font_warning="$tarball does not match its sha1 checksum"; rm -f "$file.part"; return 1; }
    else
        font_warning="the registry gave no checksum for $tarball"; rm -f "$file.part"; return 1
    fi
    mv "$file.part" "$file"
    local out=$tmp/unpack-$i
    rm -rf "$out" && mkdir -p "$out"
    tar -xzf "$file" -C "$out" "package/${FONT_FILES[$i]}" package/LICENSE_FONT ||
        { font_warning="$file lacks ${FONT_FILES[$i]}"; return 1; }
    cp "$out/package/${FONT_FILES[$i]}" "$font_dir/${FONT_NAMES[$i]}.ttf.part"
    cp "$out/package/LICENSE_FONT" "$font_dir/${FONT_NAMES[$i]}-OFL.txt"
    mv "$font_dir/${FONT_NAMES[$i]}.ttf.part" "$font_dir/${FONT_NAMES[$i]}.ttf"
    printf '%s %s\n' "$pkg" "${tarball##*/}" >>"$font_dir/.sources.part"
    rm -rf "$out" "$file"
}

fonts_ready() {
    [ -f "$font_dir/.complete" ] || return 1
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
