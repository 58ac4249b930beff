# The 32-bit ARM build (the armeabi-v7a processes): Debian's armhf cross compiler (ARMv7, Thumb-2,
# hard float) against build/sysroot-armhf (scripts/deps.sh cross armhf), run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VELD_CROSS_ARCH armhf)
set(VELD_CROSS_TRIPLE arm-linux-gnueabihf)
set(VELD_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/CrossToolchain.cmake)
