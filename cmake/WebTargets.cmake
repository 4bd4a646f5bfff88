# The browser build's targets, included from src/CMakeLists.txt when building with emscripten:
# the page's code in the SDL half, the game linked as torvane.js + torvane.wasm, the data package
# (templates, levels, texts, sounds, fonts) and the page itself, all in the build folder.

set(TORVANE_WEB_SOUNDS "" CACHE PATH "The generated sound set (the desktop build's generated/Sounds)")
set(TORVANE_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder with DejaVuSans.ttf and DejaVuSans-Bold.ttf")
if(NOT TORVANE_WEB_SOUNDS OR NOT EXISTS "${TORVANE_WEB_SOUNDS}")
    message(FATAL_ERROR "TORVANE_WEB_SOUNDS must name the generated sound set (./web.sh sets it)")
endif()
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS "${TORVANE_WEB_FONTS}/${font}")
        message(FATAL_ERROR "${TORVANE_WEB_FONTS}/${font} is missing (Debian package fonts-dejavu-core)")
    endif()
endforeach()

# The page's side (src/platform/web) joins the SDL half; its web requests replace libcurl's.
set(WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/platform/web)
torvane_glob(PLATFORM_WEB_SOURCES platform/web)
list(FILTER PLATFORM_WEB_SOURCES EXCLUDE REGEX "/WebRequestFetch\\.cpp$")
target_sources(torvane_platform_sdl PRIVATE ${PLATFORM_WEB_SOURCES})
get_target_property(WEB_SERVICES_SOURCES torvane_platform_services SOURCES)
list(FILTER WEB_SERVICES_SOURCES EXCLUDE REGEX "/WebRequest\\.cpp$")
list(APPEND WEB_SERVICES_SOURCES ${WEB_PAGE_DIR}/WebRequestFetch.cpp)
set_property(TARGET torvane_platform_services PROPERTY SOURCES ${WEB_SERVICES_SOURCES})

target_link_options(torvane PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=FS,ENV,UTF8ToString
    # What SDL's audio asks of the page's runtime: wake the sound on a touch, call its mixer.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_PAGE_DIR}/runtime-functions.json
    -lidbfs.js
    --pre-js ${WEB_PAGE_DIR}/page.js)
set_property(TARGET torvane APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE_DIR}/page.js)

# The data package, made apart from the link so a changed level does not relink the game. The
# loader (torvane-data.js) keeps it in the browser's IndexedDB, so a second visit downloads only a
# package that changed.
file(GLOB_RECURSE WEB_ASSET_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
file(GLOB WEB_SOUND_FILES CONFIGURE_DEPENDS ${TORVANE_WEB_SOUNDS}/*.wav ${TORVANE_WEB_SOUNDS}/*/*.wav)
set(WEB_PACKAGE ${CMAKE_BINARY_DIR}/torvane.data)
add_custom_command(
    OUTPUT ${WEB_PACKAGE} ${CMAKE_BINARY_DIR}/torvane-data.js
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${WEB_PACKAGE}
            --preload ${PROJECT_SOURCE_DIR}/assets@/data ${TORVANE_WEB_SOUNDS}@/data/Sounds
                      ${TORVANE_WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf
                      ${TORVANE_WEB_FONTS}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf
            --exclude .keep
            --use-preload-cache --no-node --js-output=${CMAKE_BINARY_DIR}/torvane-data.js
    DEPENDS ${WEB_ASSET_FILES} ${WEB_SOUND_FILES}
    COMMENT "Packaging the game's data for the browser"
    VERBATIM)
add_custom_target(torvane_web_data DEPENDS ${WEB_PACKAGE})

# The page: copied as it is next to what it loads.
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_DIR}/index.html ${CMAKE_BINARY_DIR}/index.html
    DEPENDS ${WEB_PAGE_DIR}/index.html
    VERBATIM)
add_custom_target(torvane_web_page DEPENDS ${CMAKE_BINARY_DIR}/index.html)

# `cmake --build build-web --target torvane_web`: everything the page needs.
add_custom_target(torvane_web)
add_dependencies(torvane_web torvane torvane_web_data torvane_web_page)
