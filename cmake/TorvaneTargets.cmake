# Shared warning flags and a helper that gathers a folder's sources into a library.

add_library(torvane_warnings INTERFACE)
target_compile_options(torvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# torvane_glob(<out-var> <folder>...): the .cpp files of the given folders (not recursive).
function(torvane_glob out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
        list(APPEND files ${found})
    endforeach()
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# torvane_library(<name> <sources>...): a static library; a folder with no sources yet still
# gives a linkable target, so the layers can be wired before they are filled.
function(torvane_library name)
    set(sources ${ARGN})
    if(NOT sources)
        set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
        if(NOT EXISTS "${empty}")
            file(WRITE "${empty}" "// ${name} has no sources yet\n")
        endif()
        set(sources "${empty}")
    endif()
    add_library(${name} STATIC ${sources})
endfunction()
