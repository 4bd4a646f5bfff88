#!/usr/bin/env bash
# The sanitizer stage: builds the asan preset (address and undefined-behaviour sanitizers, build-asan/)
# and runs every test under it. A leak, an invalid access or undefined behaviour fails its test.
# Arguments go to ctest (e.g. -R Campaign).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --packages-only
cmake --preset asan >/dev/null # again each time: a changed preset takes effect
cmake --build --preset asan -- -j"$(nproc)"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --preset asan "$@"
