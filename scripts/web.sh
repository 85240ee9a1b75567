#!/bin/sh
# Builds the game as a web page into build-web/site/ and serves that folder on
# http://127.0.0.1:8080/, or the next free port (any static web server can host it).
#   ./scripts/web.sh [--port N]    install what is missing, build, serve (from port N)
#   ./scripts/web.sh --build       install what is missing, build
# The archive and the sample packs come from the asset tools, built for this
# machine in build-web/host; the game itself is compiled by emscripten.
set -eu
cd "$(dirname "$0")/.."
build_only=""
port=8080
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build_only=1 ;;
    --port)
        [ $# -ge 2 ] || { echo "web: --port needs a number" >&2; exit 2; }
        port=$2
        shift
        ;;
    *) echo "usage: $0 [--build] [--port N]" >&2; exit 2 ;;
    esac
    shift
done
./scripts/bootstrap.sh web
jobs=$(nproc)
cmake -S . -B build-web/host -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web/host -j"$jobs" --target assets art_icon web_icons vantorel-packbuild
# Debian's emcc finds its own JavaScript modules only through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
    -DVANTOREL_HOST_BUILD="$PWD/build-web/host" >/dev/null
cmake --build build-web -j"$jobs"
echo "web: the page is in build-web/site/"
[ -n "$build_only" ] && exit 0
exec python3 scripts/serve.py build-web/site --port "$port"
