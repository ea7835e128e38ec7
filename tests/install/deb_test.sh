#!/usr/bin/env bash
# The Debian package on a pristine Debian 12: builds the .deb with CPack, installs it with
# apt-get into a fresh minbase chroot, and makes a screenshot run there. Needs root, network
# access to Debian's mirror and debootstrap; runs in CI (CI=true) or with PELLANI_DEB_TEST=1,
# and skips with the reason elsewhere. The base system is cached beside the SDL builds.
# Arguments: the source folder, the build folder, cpack.
set -u
src=$1 build=$2 cpack=$3
skip() { echo "skipped: $*"; exit 77; }
[ "${CI:-}" = true ] || [ "${PELLANI_DEB_TEST:-0}" = 1 ] ||
    skip "the package test runs in CI, or by hand with PELLANI_DEB_TEST=1 (a few minutes, needs root and Debian's mirror)"
[ "$(id -u)" = 0 ] || skip "not root: chroot and mount need root"
# The fresh-machine check runs the whole suite inside a chroot already.
if command -v ischroot >/dev/null && ischroot; then skip "already inside a chroot"; fi
command -v debootstrap >/dev/null || skip "no debootstrap (scripts/setup.sh installs it)"

cache=${PELLANI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellani}
tmp=$(mktemp -d) || exit 1
root=$tmp/root
cleanup() {
    umount "$root/proc" 2>/dev/null
    umount "$root/dev" 2>/dev/null
    # never delete through a mount that is still there
    if grep -q " $root/" /proc/mounts; then echo "mounts remain under $root; left in place"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT

(cd "$tmp" && "$cpack" -G DEB -B "$tmp/package" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1) ||
    { cat "$tmp/cpack.log"; echo "FAILED: cpack"; exit 1; }
deb=$(ls "$tmp"/package/pellani_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$tmp/cpack.log"; echo "FAILED: cpack made no pellani_*.deb"; exit 1; }
echo "package: ${deb##*/}, $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends Recommends

# A pristine Debian 12, made once and kept as a tarball.
base=$cache/bookworm-minbase.tar
if [ ! -f "$base" ]; then
    mirror=$(grep -m1 '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | awk '{print $2}')
    echo "making a pristine Debian 12 base (once, into $base)"
    mkdir -p "$cache"
    debootstrap --variant=minbase bookworm "$tmp/base" ${mirror:+"$mirror"} >"$tmp/debootstrap.log" 2>&1 ||
        { tail -n 20 "$tmp/debootstrap.log"; skip "debootstrap failed (no mirror?)"; }
    tar -C "$tmp/base" -cf "$base.part" . && mv "$base.part" "$base"
    rm -rf "$tmp/base"
fi
mkdir -p "$root"
tar -C "$root" -xf "$base" || { echo "FAILED: unpacking $base"; exit 1; }
cp "$deb" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/" 2>/dev/null
mount -t proc proc "$root/proc" && mount --bind /dev "$root/dev" || { echo "FAILED: mounting proc and dev"; exit 1; }

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -q >"$tmp/apt.log" 2>&1 || { tail -n 20 "$tmp/apt.log"; skip "apt-get update failed in the chroot (no mirror?)"; }
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/${deb##*/}" >>"$tmp/apt.log" 2>&1 ||
    { tail -n 30 "$tmp/apt.log"; echo "FAILED: apt-get install ./${deb##*/} on Debian 12"; exit 1; }
grep -E '^(Need to get|After this operation)' "$tmp/apt.log"

mkdir -p "$root/tmp/elsewhere"
in_root sh -c 'cd /tmp/elsewhere && SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy \
    HOME=/tmp/elsewhere pellani --saves /tmp/elsewhere/saves --screen rules --shot /tmp/elsewhere/shot.png' \
    >"$tmp/run.log" 2>&1 || { cat "$tmp/run.log"; echo "FAILED: pellani --shot in the chroot"; exit 1; }
python3 "$src/tests/install/png_check.py" "$root/tmp/elsewhere/shot.png" || exit 1
echo "deb: installed on a pristine Debian 12 and drew its artwork"
