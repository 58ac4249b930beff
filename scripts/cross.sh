#!/bin/sh
# make cross: the build for a phone's processor (arm64 or armhf) in build/cross-ARCH, from Debian's
# cross compiler and the sysroot that deps.sh fills, and its suites under qemu-user
# (scripts/cross_suites.py).
# usage: cross.sh [arm64|armhf] [GROUP...]   the suites to run: library unit lua tour (all by default)
set -e
cd "$(dirname "$0")/.."
arch=${1:-arm64}
[ $# -gt 0 ] && shift
./scripts/deps.sh cross "$arch"
build=build/cross-$arch
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$arch.cmake -DCMAKE_BUILD_TYPE=Debug -DVELD_WERROR=ON \
    > /dev/null
cmake --build "$build" -j "$jobs" -- --no-print-directory
python3 scripts/cross_suites.py "$build" "$arch" "$jobs" "$@"
