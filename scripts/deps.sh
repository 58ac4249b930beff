#!/bin/sh
# Installs the Debian packages that building and testing Veld need; quiet when all are there.
# `deps.sh bench` adds the libraries and the framework (LÖVE, a peer binary to time) that
# `make bench` measures Veld against (never needed otherwise).
# `deps.sh cross ARCH` (arm64 or armhf) adds the cross compiler and qemu-user for that Debian
# architecture and fills build/sysroot-ARCH/ with the target's libraries (below).
set -e
cd "$(dirname "$0")/.."

PACKAGES="build-essential cmake pkg-config clang libclang-rt-14-dev
liblua5.1-0-dev libtolua++5.1-dev libsqlite3-dev sqlite3 openssl libssl-dev libcurl4-openssl-dev
libexpat1-dev zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev
libegl-dev libgles-dev libegl-mesa0 libglx0 libglx-mesa0 libgl1-mesa-dri libx11-dev xvfb xauth xdotool
openjdk-17-jdk-headless libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-droid-fallback jq python3
lua5.1 lua-check dpkg-dev file lintian"
# libglx0: the GLX that veld-sim's window opens at run time (libGLX.so.0); the libX11 and libcurl
# it opens come with libx11-dev and libcurl4-openssl-dev.
# lua5.1 and lua-check (luacheck) read what veld-sim --api=luacheck and --api=luals write and lint
# the examples; make package's CPack finds the dependencies with file and dpkg-shlibdeps
# (dpkg-dev), and lintian checks the package. CPack writes the archive itself: no fakeroot.
# The libraries the target build links, the ones it opens at run time (libcurl, Mesa's EGL and
# llvmpipe) and the test frameworks; their dependencies come along. The JNI headers are the host
# JDK's (they are the same for every Linux architecture).
TARGET_PACKAGES="liblua5.1-0-dev libtolua++5.1-dev libsqlite3-dev libcurl4-openssl-dev libexpat1-dev zlib1g-dev
libpng-dev libjpeg-dev libfreetype-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libx11-dev
libgtest-dev libgmock-dev"

arch=""
case "${1:-}" in
bench) PACKAGES="$PACKAGES lua-mpack lua-sql-sqlite3 lua-socket love" ;;
cross)
    arch=${2:-arm64}
    case $arch in
    arm64) triple=aarch64-linux-gnu ;;
    armhf) triple=arm-linux-gnueabihf ;;
    *) echo "deps.sh: no cross build for '$arch' (arm64 or armhf)" >&2; exit 2 ;;
    esac
    PACKAGES="$PACKAGES g++-$triple qemu-user"
    ;;
esac

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

missing=""
for pkg in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done
updated=""
if [ -n "$missing" ]; then
    echo "deps.sh: installing$missing"
    # apt's own progress lines show what is being fetched and set up.
    $SUDO apt-get update -q
    updated=1
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing
    echo "deps.sh: done"
fi
[ -n "$arch" ] || exit 0

# The sysroot: the target architecture's Debian packages unpacked with dpkg -x, never installed,
# so the host's own packages are untouched (the tolua++ -dev package, which is not multi-arch,
# could not be installed for two architectures anyway). qemu-user runs the target's programs
# with it as their root (-L). The list of packages it was filled from marks it as complete.
sysroot=build/sysroot-$arch
stamp=$sysroot/.packages
wanted=$(echo "$TARGET_PACKAGES" | tr ' ' '\n' | grep . | sort | tr '\n' ' ')
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && exit 0

if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    $SUDO dpkg --add-architecture "$arch"
    updated=""
fi
[ -n "$updated" ] || $SUDO apt-get update -q

echo "deps.sh: filling $sysroot from Debian's $arch packages"
# Every package the wanted ones depend on, for the target architecture: the names apt-cache gives
# as NAME:$arch, and the architecture-independent ones (headers, data) it gives without a suffix.
# Essential packages (shells, dpkg, coreutils) are left out: the target's /bin/sh in the sysroot
# would shadow the host's for every command a program under qemu starts.
# shellcheck disable=SC2086
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances $(for p in $wanted; do echo "$p:$arch"; done) | grep -v '^[ <]' | sort -u)
candidates=$(echo "$closure" | sed -n "s/:$arch\$//p; /:/!p" | sort -u)
# shellcheck disable=SC2086
packages=$(apt-cache show --no-all-versions $(for p in $candidates; do
    if echo "$closure" | grep -qx "$p:$arch"; then echo "$p:$arch"; else echo "$p"; fi
done) | awk -v arch="$arch" '
    /^Package:/ { name = $2; a = ""; essential = "" }
    /^Architecture:/ { a = $2 }
    /^Essential: yes/ { essential = 1 }
    function keep() {
        if (name != "" && !essential && (a == arch || a == "all")) print (a == "all" ? name : name ":" arch)
    }
    /^$/ { keep(); name = "" }
    END { keep() }' | sort -u)

rm -rf "$sysroot"
mkdir -p "$sysroot/.debs"
chmod 777 "$sysroot/.debs" # apt-get download drops its rights to the _apt user
# shellcheck disable=SC2086
(cd "$sysroot/.debs" && apt-get download -q $packages)
for deb in "$sysroot"/.debs/*.deb; do
    dpkg -x "$deb" "$sysroot"
done
# Packages link to their own files by absolute paths (/lib/...); inside the sysroot they must
# point into it.
find "$sysroot" -type l | while read -r link; do
    target=$(readlink "$link")
    case $target in /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link" ;; esac
done
rm -rf "$sysroot/.debs"
echo "$wanted" > "$stamp"
echo "deps.sh: $sysroot has $(echo "$packages" | wc -l) packages"
