# make package: a Debian package of what a game team installs (CPack's DEB generator) — veld-sim
# and the tools in /usr/bin, the desktop libveld (a JNI library: /usr/lib/jni), the script API and
# wire format documents and the hello example under /usr/share/doc/veld. The dependencies are
# the binaries' libraries (dpkg-shlibdeps) and what they open at run time. Included at the end of
# the top-level CMakeLists.txt; it names targets, not folders of the sources.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(veld_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/veld)
install(TARGETS veld-sim veld-crypt veld-proto veld-imgcompare RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The JVM loads it by name (System.loadLibrary("veld")) from its library path, which on Debian
# holds /usr/lib/<multiarch>/jni; nothing links it, so it has no soname and needs no ldconfig.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(veld_jni_dir lib/${CMAKE_LIBRARY_ARCHITECTURE}/jni)
else()
    set(veld_jni_dir lib/jni)
endif()
install(TARGETS veld LIBRARY DESTINATION ${veld_jni_dir} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
foreach(document docs/api.md docs/protocol.md)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${document})
        install(FILES ${CMAKE_SOURCE_DIR}/${document} DESTINATION ${veld_doc_dir})
    endif()
endforeach()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/hello DESTINATION ${veld_doc_dir}/examples)

# Debian's own documents of the package: the copyright, and the changelog compressed as policy
# wants it (gzip -9n, no name nor time stamp). The changelog's first entry is the package version.
set(veld_package_files ${CMAKE_SOURCE_DIR}/cmake/package)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${veld_package_files}/changelog)
file(STRINGS ${veld_package_files}/changelog veld_changelog_head LIMIT_COUNT 1)
if(NOT veld_changelog_head MATCHES "^veld \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "cmake/package/changelog begins with '${veld_changelog_head}', not version ${PROJECT_VERSION}")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package-files)
execute_process(COMMAND gzip -9nc ${veld_package_files}/changelog
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/package-files/changelog.gz RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "cannot compress cmake/package/changelog: ${gzip_status}")
endif()
install(FILES ${veld_package_files}/copyright ${CMAKE_BINARY_DIR}/package-files/changelog.gz
    DESTINATION ${veld_doc_dir})

# Debian's name of the architecture the programs are built for (a cross build's, not this machine's).
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
        OUTPUT_VARIABLE veld_deb_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
else()
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE veld_deb_architecture
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(veld_deb_architecture STREQUAL "")
    set(veld_deb_architecture ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(VELD_PACKAGE_MAINTAINER "Veld developers <veld@example.org>" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veld)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGE_FILE_NAME veld_${PROJECT_VERSION}_${veld_deb_architecture})
set(CPACK_DEBIAN_FILE_NAME veld_${PROJECT_VERSION}_${veld_deb_architecture}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${veld_deb_architecture})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELD_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Lua game runtime: simulator and tools for game teams")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Veld is the native runtime of Lua-scripted online games for Android phones.
This package holds veld-sim, which runs a game on the desktop (in a window or
headless, with screenshots, record and replay, a console into the running
game, and the script API as a luacheck standard and as LuaLS definitions),
veld-crypt (encodes scripts), veld-proto (dumps packets), veld-imgcompare
(compares screenshots), the desktop libveld for the Java shell, the script
API and wire format documents, and the hello example.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs open at run time, which dpkg-shlibdeps cannot see: libcurl (HTTP), Mesa's EGL
# and its software renderer (drawing, headless too), X11 (the window), and the fonts text and the
# error screen are drawn with (DejaVu; Droid Sans Fallback for Chinese).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcurl4, libegl-mesa0, libgl1-mesa-dri, libx11-6, fonts-dejavu-core, fonts-droid-fallback")
include(CPack)
