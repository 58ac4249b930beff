# veld_programs(<target>...): sets VELD_RUN_<target> to what runs the program <target> on this
# machine, for the tests' command lines: the program itself, or in a cross build a script that runs
# it under the emulator. The scripts sit under emulated/ at the program's place in the build tree,
# so a test that finds one program beside another (the network suites' peer beside veld-sim) finds
# the other's script there too. A program started by an emulated one (io.popen, system) is started
# by the host's shell, which cannot run the target's code itself: the script is what it must start.
function(veld_programs)
    foreach(target ${ARGN})
        if(CMAKE_CROSSCOMPILING_EMULATOR)
            set(place "$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,${CMAKE_BINARY_DIR}>")
            set(script "${CMAKE_BINARY_DIR}/emulated/${place}")
            list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
            file(GENERATE OUTPUT ${script}
                CONTENT "#!/bin/sh\nexec ${emulator} $<TARGET_FILE:${target}> \"$@\"\n"
                FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
            set(VELD_RUN_${target} ${script} PARENT_SCOPE)
        else()
            set(VELD_RUN_${target} $<TARGET_FILE:${target}> PARENT_SCOPE)
        endif()
    endforeach()
endfunction()
