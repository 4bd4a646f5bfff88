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

# The data, made apart from the link so a changed level does not relink the game, in two packages.
# The first holds what the first screen needs: templates, levels, texts, fonts, every effect and the
# main menu's music. The second, torvane-music.data, holds the battles' and modes' music: the page
# fetches it once the first frame is shown, and the players of that music wait for it
# (engine::SoundFile's files on their way). Each package's loader (torvane-data.js,
# torvane-music-data.js) keeps it in the browser's IndexedDB, so a second visit downloads only a
# package that changed.
set(WEB_FIRST_SCREEN_MUSIC MenuTheme)
file(GLOB_RECURSE WEB_ASSET_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
file(GLOB WEB_EFFECT_FILES CONFIGURE_DEPENDS ${TORVANE_WEB_SOUNDS}/*.wav ${TORVANE_WEB_SOUNDS}/*.ogg)
file(GLOB WEB_MUSIC_FILES CONFIGURE_DEPENDS ${TORVANE_WEB_SOUNDS}/Music/*.wav ${TORVANE_WEB_SOUNDS}/Music/*.ogg)
set(WEB_FIRST_FILES)
set(WEB_LATER_FILES)
foreach(file ${WEB_EFFECT_FILES})
    get_filename_component(name ${file} NAME)
    list(APPEND WEB_FIRST_FILES ${file}@/data/Sounds/${name})
endforeach()
foreach(file ${WEB_MUSIC_FILES})
    get_filename_component(name ${file} NAME)
    get_filename_component(stem ${file} NAME_WE)
    if(stem IN_LIST WEB_FIRST_SCREEN_MUSIC)
        list(APPEND WEB_FIRST_FILES ${file}@/data/Sounds/Music/${name})
    else()
        list(APPEND WEB_LATER_FILES ${file}@/data/Sounds/Music/${name})
    endif()
endforeach()
set(WEB_PACKAGE ${CMAKE_BINARY_DIR}/torvane.data)
set(WEB_MUSIC_PACKAGE ${CMAKE_BINARY_DIR}/torvane-music.data)
set(FILE_PACKAGER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
    python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
add_custom_command(
    OUTPUT ${WEB_PACKAGE} ${CMAKE_BINARY_DIR}/torvane-data.js
    COMMAND ${FILE_PACKAGER} ${WEB_PACKAGE}
            --preload ${PROJECT_SOURCE_DIR}/assets@/data ${WEB_FIRST_FILES}
                      ${TORVANE_WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf
                      ${TORVANE_WEB_FONTS}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf
            --exclude .keep
            --use-preload-cache --no-node --js-output=${CMAKE_BINARY_DIR}/torvane-data.js
    DEPENDS ${WEB_ASSET_FILES} ${WEB_EFFECT_FILES} ${WEB_MUSIC_FILES}
    COMMENT "Packaging the game's data for the browser"
    VERBATIM)
add_custom_command(
    OUTPUT ${WEB_MUSIC_PACKAGE} ${CMAKE_BINARY_DIR}/torvane-music-data.js
    COMMAND ${FILE_PACKAGER} ${WEB_MUSIC_PACKAGE} --preload ${WEB_LATER_FILES}
            --use-preload-cache --no-node --js-output=${CMAKE_BINARY_DIR}/torvane-music-data.js
    DEPENDS ${WEB_MUSIC_FILES}
    COMMENT "Packaging the battles' and modes' music for the browser"
    VERBATIM)
add_custom_target(torvane_web_data DEPENDS ${WEB_PACKAGE} ${WEB_MUSIC_PACKAGE})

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
