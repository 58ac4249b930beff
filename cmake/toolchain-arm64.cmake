# The arm64-v8a build: Debian's aarch64 cross compiler against build/sysroot-arm64
# (scripts/deps.sh cross arm64), its programs run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VELD_CROSS_ARCH arm64)
set(VELD_CROSS_TRIPLE aarch64-linux-gnu)
set(VELD_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/CrossToolchain.cmake)
