#!/usr/bin/env bash
# Builds the browser build's libraries once, from Debian's own source packages, with Debian's
# emscripten: SDL2 (emscripten video, WebGL renderer, audio; no threads), SDL2_ttf over FreeType
# (no HarfBuzz, zlib, PNG, bzip2 or Brotli), Box2D, libogg and libvorbis (the music's decoder), and
# SQLite's amalgamation; the header-only
# libraries (nlohmann-json, fmt, CLI11) are copied from their Debian packages. Nothing comes from
# emscripten's "ports", which would download.
#
#   tools/web/deps.sh PREFIX     builds into PREFIX (skipped when PREFIX/.complete is there)
#
# Needs: emscripten, dpkg-dev, tcl, cmake, ninja-build and a deb-src entry (tools/web/setup.sh
# sees to them).
set -euo pipefail

PREFIX="$1"
if [ -f "$PREFIX/.complete" ]; then
    exit 0
fi
JOBS="${TORVANE_WEB_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"
export NODE_PATH=/usr/share/nodejs # emcc's optimiser needs node's acorn module
WORK="$PREFIX.work"
rm -rf "$PREFIX" "$WORK"
mkdir -p "$WORK/src" "$PREFIX/lib" "$PREFIX/include"
LOG="$WORK/build.log"
echo "web deps: building the browser's libraries into $PREFIX (log: $LOG)"

step() {
    echo "web deps: $1"
    shift
    if ! "$@" >>"$LOG" 2>&1; then
        echo "web deps: failed; the end of $LOG:" >&2
        tail -n 30 "$LOG" >&2
        exit 1
    fi
}

# Debian's source packages, with Debian's patches applied.
cd "$WORK/src"
step "downloading the Debian source packages" \
    apt-get source --download-only libsdl2 libsdl2-ttf freetype box2d libogg libvorbis sqlite3
for dsc in *.dsc; do
    step "unpacking $dsc" dpkg-source --no-check -x "$dsc"
done
src_of() { find "$WORK/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

cmake_build() { # name, source folder, options...
    local name="$1" source="$2"
    shift 2
    step "configuring $name" emcmake cmake -S "$source" -B "$WORK/build-$name" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@"
    step "building $name" cmake --build "$WORK/build-$name" -j "$JOBS"
    step "installing $name" cmake --install "$WORK/build-$name"
}

cmake_build SDL2 "$(src_of libsdl2)" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF
cmake_build freetype "$(src_of freetype)" \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON
cmake_build SDL2_ttf "$(src_of libsdl2-ttf)" \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF
cmake_build box2d "$(src_of box2d)" \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
# libogg sizes its integer types with CMake's type-size check, which cannot read emscripten's
# output: the sizes of wasm32 are given instead.
cmake_build ogg "$(src_of libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF \
    -DHAVE_INT16_SIZE=TRUE -DINT16_SIZE=2 -DHAVE_UINT16_SIZE=TRUE -DUINT16_SIZE=2 \
    -DHAVE_INT32_SIZE=TRUE -DINT32_SIZE=4 -DHAVE_UINT32_SIZE=TRUE -DUINT32_SIZE=4 \
    -DHAVE_INT64_SIZE=TRUE -DINT64_SIZE=8
cmake_build vorbis "$(src_of libvorbis)" -DBUILD_TESTING=OFF

# SQLite: its amalgamation is generated from the canonical sources (with tclsh), then compiled
# alone: no threads, no loadable extensions.
mkdir -p "$WORK/build-sqlite"
cd "$WORK/build-sqlite"
step "generating sqlite3.c" sh -c "'$(src_of sqlite3)/configure' --disable-tcl && make sqlite3.c"
step "building SQLite" emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -c sqlite3.c -o sqlite3.o
step "installing SQLite" sh -c "emar rcs '$PREFIX/lib/libsqlite3.a' sqlite3.o && cp sqlite3.h '$PREFIX/include/'"

for header in /usr/include/nlohmann /usr/include/fmt /usr/include/CLI; do
    if [ ! -d "$header" ]; then
        echo "web deps: $header is missing (packages nlohmann-json3-dev, libfmt-dev, libcli11-dev)" >&2
        exit 1
    fi
    cp -r "$header" "$PREFIX/include/"
done

# What was built, for the curious and for the README.
{
    echo "emscripten $(emcc --version | head -n 1 | sed 's/.* \([0-9][0-9.]*\).*/\1/')"
    ls "$WORK/src"/*.dsc | xargs -n 1 basename | sed 's/\.dsc$//'
} >"$PREFIX/VERSIONS"
cd /
rm -rf "$WORK"
touch "$PREFIX/.complete"
echo "web deps: ready in $PREFIX"
