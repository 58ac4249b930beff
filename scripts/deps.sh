#!/bin/sh
# Installs the Debian packages that building and testing Veld need; quiet when all are there.
# `deps.sh bench` adds the libraries and the framework (LÖVE, a peer binary to time) that
# `make bench` measures Veld against (never needed otherwise).
set -e

PACKAGES="build-essential cmake pkg-config clang libclang-rt-14-dev
liblua5.1-0-dev libtolua++5.1-dev libsqlite3-dev sqlite3 openssl libssl-dev libcurl4-openssl-dev
libexpat1-dev zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev
libegl-dev libgles-dev libegl-mesa0 libglx-mesa0 libgl1-mesa-dri libx11-dev xvfb xauth xdotool
openjdk-17-jdk-headless libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core jq python3"
[ "${1:-}" = "bench" ] && PACKAGES="$PACKAGES lua5.1 lua-mpack lua-sql-sqlite3 lua-socket love"

missing=""
for pkg in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done
[ -z "$missing" ] && exit 0

echo "deps.sh: installing$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# apt's own progress lines show what is being fetched and set up.
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
echo "deps.sh: done"
