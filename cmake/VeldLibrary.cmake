# veld_library(<target> SOURCES <files...> [EXPOSE <paths...>] [LINKS <targets...>])
#
# A static library of one part of the tree. What links it may include the headers under each
# EXPOSE path (relative to the repository root: "Classes/buffer" is included as "buffer/...",
# "engine/base" as "engine/base/...", "platform/xml" as "platform/xml/...") and nothing else: the
# paths are exposed through symbolic links in a directory of the library's own, so including a
# header of a library that is not linked fails to compile. EXPOSE defaults to the folder of the
# CMakeLists.txt that calls this.
function(veld_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;EXPOSE;LINKS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    if(NOT ARG_EXPOSE)
        file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        set(ARG_EXPOSE ${here})
    endif()
    set(stage ${CMAKE_BINARY_DIR}/include/${target})
    foreach(path ${ARG_EXPOSE})
        # Classes/<subsystem> is included without the Classes/ prefix.
        string(REGEX REPLACE "^Classes/" "" included ${path})
        get_filename_component(parent ${stage}/${included} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${stage}/${included} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${stage})
    if(ARG_LINKS)
        target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    endif()
endfunction()
