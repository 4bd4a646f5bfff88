# The browser build (emscripten): the libraries come from TORVANE_WEB_DEPS, a folder that
# tools/web/deps.sh fills from Debian's source packages (SDL2, SDL2_ttf over FreeType, Box2D,
# SQLite) and Debian's header-only libraries (nlohmann-json, fmt, CLI11). Nothing is downloaded.

set(TORVANE_WEB_DEPS "" CACHE PATH "Prefix holding the browser build's libraries (tools/web/deps.sh)")
if(NOT TORVANE_WEB_DEPS OR NOT EXISTS "${TORVANE_WEB_DEPS}/lib/libSDL2.a")
    message(FATAL_ERROR "The browser build needs its libraries: run ./web.sh --build, or set "
                        "TORVANE_WEB_DEPS to the folder tools/web/deps.sh made")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${TORVANE_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${TORVANE_WEB_DEPS}")

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
    add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()
# emscripten's own SDL 1 headers sit on the compiler's search path: SDL2's folder goes first.
set_property(TARGET SDL2::SDL2-static APPEND PROPERTY
    INTERFACE_INCLUDE_DIRECTORIES "${TORVANE_WEB_DEPS}/include/SDL2")

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
    IMPORTED_LOCATION "${TORVANE_WEB_DEPS}/lib/libsqlite3.a"
    INTERFACE_INCLUDE_DIRECTORIES "${TORVANE_WEB_DEPS}/include")

# Ogg Vorbis (the music): libvorbisfile over libvorbis over libogg. The game only reads, so the
# encoder (OggVorbisFileWrite.cpp, libvorbisenc) never reaches its link.
add_library(Vorbis::vorbis INTERFACE IMPORTED)
set_target_properties(Vorbis::vorbis PROPERTIES
    INTERFACE_LINK_LIBRARIES "${TORVANE_WEB_DEPS}/lib/libvorbisfile.a;${TORVANE_WEB_DEPS}/lib/libvorbis.a;${TORVANE_WEB_DEPS}/lib/libogg.a"
    INTERFACE_INCLUDE_DIRECTORIES "${TORVANE_WEB_DEPS}/include")

# Header-only: copied from the Debian packages into the prefix, so the compiler never looks into
# the host's /usr/include.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TORVANE_WEB_DEPS}/include")
add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TORVANE_WEB_DEPS}/include"
    INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TORVANE_WEB_DEPS}/include")

# What the desktop takes from system libraries, the browser provides itself: web requests go through
# the browser's fetch, fonts are packaged with the data, there are no threads and no PNG files.
add_library(CURL::libcurl INTERFACE IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES INTERFACE_LINK_OPTIONS "-sFETCH=1")
add_library(Fontconfig::Fontconfig INTERFACE IMPORTED)
add_library(PNG::PNG INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# Every object: C++ exceptions (the JSON loaders catch nlohmann's), and WebAssembly tail calls: a
# routine that ends hands over to the one waiting for it without growing the stack (every browser
# since 2024 has them).
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
# Its libc++ converts floats to and from text only through the portable versions in this header.
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/core/CharConv.h")
add_link_options(-fexceptions -mtail-call)
