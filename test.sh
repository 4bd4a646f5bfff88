#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
# The browser build and Chromium, for the browser test (label "web").
tools/web/setup.sh --browser
# Tests run headless: no window, no audio device.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --preset release "$@"
