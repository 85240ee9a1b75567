#!/bin/sh
# Builds the game as a web page into build-web/site/ and serves that folder on
# http://127.0.0.1:8080/ (any static web server can host it).
#   ./scripts/web.sh            install what is missing, build, serve
#   ./scripts/web.sh --build    install what is missing, build
# The archive and the sample packs come from the asset tools, built for this
# machine in build-web/host; the game itself is compiled by emscripten.
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh web
jobs=$(nproc)
cmake -S . -B build-web/host -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web/host -j"$jobs" --target assets art_icon vantorel-packbuild
# Debian's emcc finds its own JavaScript modules only through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
    -DVANTOREL_HOST_BUILD="$PWD/build-web/host" >/dev/null
cmake --build build-web -j"$jobs"
echo "web: the page is in build-web/site/"
[ "${1:-}" = "--build" ] && exit 0
echo "web: serving it on http://127.0.0.1:8080/ (Ctrl-C stops)"
exec python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web/site
