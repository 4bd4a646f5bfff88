#!/usr/bin/env bash
# The browser build's set-up, shared by web.sh and test.sh: installs the Debian packages that are
# missing, builds the libraries once into the cache (tools/web/deps.sh), has the desktop build
# make the sound set, then configures (once) and builds the game for the browser into build-web/.
#
#   tools/web/setup.sh              what the game in the browser needs
#   tools/web/setup.sh --browser    and Chromium, for the browser test
#
# The libraries' cache: $TORVANE_WEB_CACHE, else $XDG_CACHE_HOME/torvane/web, else
# ~/.cache/torvane/web; one folder per version of the recipe, so a changed recipe builds afresh
# (beside the older ones, which go once unused for two weeks).
set -euo pipefail
cd "$(dirname "$0")/../.."

WITH_BROWSER=0
for arg in "$@"; do
    case "$arg" in
    --browser) WITH_BROWSER=1 ;;
    *) echo "tools/web/setup.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(emscripten dpkg-dev tcl fonts-dejavu-core python3)
if [ "$WITH_BROWSER" -eq 1 ]; then PACKAGES+=(chromium); fi
if ! command -v node >/dev/null; then PACKAGES+=(nodejs); fi
missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "web setup: installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

CACHE="${TORVANE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/torvane/web}"
RECIPE="$( (cat tools/web/deps.sh; emcc --version | sed -n 1p) | sha256sum | cut -c1-12)"
DEPS="$CACHE/deps-$RECIPE"

if [ ! -f "$DEPS/.complete" ]; then
    # The libraries come from Debian's source packages: apt needs a deb-src line for the archive
    # the machine already uses.
    if ! apt-get source --print-uris libsdl2 >/dev/null 2>&1; then
        echo "web setup: adding deb-src entries for the machine's own Debian archive"
        tools/web/deb-src.py | $SUDO tee /etc/apt/sources.list.d/torvane-deb-src.sources >/dev/null
        $SUDO apt-get update -qq
    fi
    mkdir -p "$CACHE"
    tools/web/deps.sh "$DEPS"
fi
# Other recipes' folders go once no build has used them for two weeks: another checkout on the same
# machine (a branch from before a recipe change) may still build with one.
touch "$DEPS/.used"
find "$CACHE" -maxdepth 1 -name 'deps-*' ! -name '*.work' ! -name "deps-$RECIPE" -exec sh -c \
    'for d; do [ -n "$(find "$d" -maxdepth 1 \( -name .used -o -name .complete \) -mtime -14)" ] || rm -rf "$d"; done' \
    sh {} +

# The sound set is made by the desktop build's synthesizer (a build-time tool).
TORVANE_SETUP_TARGET=torvane_sounds tools/setup.sh

JOBS="${TORVANE_WEB_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"
export NODE_PATH=/usr/share/nodejs # emcc's optimiser needs node's acorn module
# Paths relative to the clone, so another clone of the project (CI's) finds the compiled objects in ccache.
export CCACHE_BASEDIR="$PWD"
if [ ! -f build-web/build.ninja ] || ! grep -q "TORVANE_WEB_DEPS:PATH=$DEPS\$" build-web/CMakeCache.txt; then
    cmake --preset web -DTORVANE_WEB_DEPS="$DEPS" -DTORVANE_WEB_SOUNDS="$PWD/build/generated/Sounds" >/dev/null
fi
cmake --build build-web --target torvane_web -- -j"$JOBS"
