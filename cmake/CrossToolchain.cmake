# What the two ARM toolchain files share: the compilers, the sysroot of the target's Debian
# packages, where CMake and pkg-config look for libraries, and the emulator that runs the target's
# programs here (CTest runs each test through it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VELD_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELD_CROSS_TRIPLE}-g++)

get_filename_component(VELD_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build/sysroot-${VELD_CROSS_ARCH} ABSOLUTE)
if(NOT EXISTS ${VELD_SYSROOT}/.packages)
    message(FATAL_ERROR "${VELD_SYSROOT} is not filled: run scripts/deps.sh cross ${VELD_CROSS_ARCH}")
endif()
set(CMAKE_SYSROOT ${VELD_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${VELD_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VELD_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR} ${VELD_SYSROOT}/usr/lib/${VELD_CROSS_TRIPLE}/pkgconfig:${VELD_SYSROOT}/usr/lib/pkgconfig)
set(ENV{PKG_CONFIG_LIBDIR} $ENV{PKG_CONFIG_LIBDIR}:${VELD_SYSROOT}/usr/share/pkgconfig)

# qemu-user with the sysroot as the root of every absolute path the program opens (its loader and
# libraries first); a path the sysroot lacks is the host's.
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELD_CROSS_QEMU} -L ${VELD_SYSROOT})

# jni.h and jni_md.h are the same for every Linux architecture: the host JDK's.
file(GLOB jni_headers /usr/lib/jvm/java-17-openjdk-*/include/jni.h)
if(NOT jni_headers)
    message(FATAL_ERROR "no JDK 17 in /usr/lib/jvm: run scripts/deps.sh")
endif()
list(GET jni_headers 0 jni_header)
get_filename_component(jni_include ${jni_header} DIRECTORY)
set(JAVA_INCLUDE_PATH ${jni_include} CACHE PATH "")
set(JAVA_INCLUDE_PATH2 ${jni_include}/linux CACHE PATH "")
set(JAVA_AWT_INCLUDE_PATH ${jni_include} CACHE PATH "")
