#!/usr/bin/env bash
# Shared set-up of play.sh and test.sh: installs the Debian packages that are missing,
# then configures (once) and builds the release preset into build/ (not with --packages-only).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
    g++ cmake ninja-build ccache pkg-config
    libsdl2-dev libsdl2-ttf-dev libbox2d-dev nlohmann-json3-dev libsqlite3-dev
    libcli11-dev libfmt-dev libcurl4-openssl-dev libssl-dev libfontconfig-dev fonts-dejavu-core libpng-dev
    libvorbis-dev libogg-dev libgtest-dev libgmock-dev libbenchmark-dev
)

tools/install-packages.sh "${PACKAGES[@]}"
if [ "${1:-}" = "--packages-only" ]; then
    exit 0
fi

if [ ! -f build/build.ninja ]; then
    cmake --preset release >/dev/null
fi
# TORVANE_SETUP_TARGET builds only that target (the browser build's set-up needs the sound set alone).
cmake --build --preset release --target "${TORVANE_SETUP_TARGET:-all}" -- -j"$(nproc)"
