#!/usr/bin/env bash
# The game in a browser: installs what is missing (Debian packages only), builds the libraries once
# into a cache folder and the game into build-web/, then serves it on 127.0.0.1.
#
#   ./web.sh                    build, then serve on http://127.0.0.1:8080/
#   ./web.sh --host ADDRESS     serve on ADDRESS (this machine's address on the local network, for
#                               a phone on the same network)
#   ./web.sh --port N           serve on port N
#   ./web.sh --build            build only
set -euo pipefail
cd "$(dirname "$0")"

HOST=127.0.0.1
PORT=8080
BUILD_ONLY=0
while [ $# -gt 0 ]; do
    case "$1" in
    --host) HOST="${2:?--host needs an address}"; shift 2 ;;
    --port) PORT="${2:?--port needs a number}"; shift 2 ;;
    --build) BUILD_ONLY=1; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see ./web.sh --help)" >&2; exit 2 ;;
    esac
done

tools/web/setup.sh
if [ "$BUILD_ONLY" -eq 1 ]; then
    echo "web.sh: the game for the browser is in build-web/ (index.html, torvane.js, torvane.wasm, torvane.data)"
    exit 0
fi
exec python3 tools/web/serve.py build-web --host "$HOST" --port "$PORT"
