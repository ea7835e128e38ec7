# Sourced by the build scripts: pellani_configure NAME FOLDER [cmake arguments...] sets up
# the machine (setup.sh) and configures FOLDER with Ninja against the cached SDL libraries
# and fonts; CMake's output goes to FOLDER/configure.log, shown when it fails.
# Sets `root` (the clone) and `jobs` (PELLANI_JOBS, default all cores) for the caller.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${PELLANI_JOBS:-$(nproc 2>/dev/null || echo 2)}

pellani_configure() {
    local name=$1 folder=$2
    shift 2
    local settings
    settings=$("$root/scripts/setup.sh" --print-env) || exit 1
    eval "$settings"
    local configure=(cmake -S "$root" -B "$folder" -G Ninja
        "-DPELLANI_FONT_DIR=${PELLANI_FONT_DIR:-$root/build/no-fonts}" "$@")
    if [ -n "$PELLANI_SDL_PREFIX" ]; then configure+=("-DCMAKE_PREFIX_PATH=$PELLANI_SDL_PREFIX"); fi
    mkdir -p "$folder"
    if ! "${configure[@]}" >"$folder/configure.log" 2>&1; then
        cat "$folder/configure.log" >&2
        echo "$name: FAILED: configuring with CMake (output above, also in $folder/configure.log)" >&2
        exit 1
    fi
}
