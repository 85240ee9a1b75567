#!/bin/sh
# package.sh [OUTDIR]: builds the Debian package vantorel_VERSION_ARCH.deb into
# OUTDIR (default build-deb/), from a build folder of its own configured for the
# system layout: the program in /usr/games, its archive and sample packs in
# /usr/share/games/vantorel, the desktop entry and the icon where desktops
# find them. Prints the package's path.
set -eu
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
build="$out/build"
./scripts/bootstrap.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_SYSTEM_LAYOUT=ON \
    -DCMAKE_INSTALL_PREFIX=/usr -DVANTOREL_HARDENING=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target game art_icon
rm -f "$out"/vantorel_*.deb
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
ls "$out"/vantorel_*.deb
