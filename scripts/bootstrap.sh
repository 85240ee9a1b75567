#!/bin/sh
# Installs the Debian packages the build, the tests and the game need; does nothing when all are there.
# With "web": also what the web page's build and its browser tests need.
set -eu

PACKAGES="cmake make g++ clang pkg-config
libsdl1.2-dev libcairo2-dev libfreetype-dev fonts-dejavu-core libgif-dev libpng-dev libstb-dev
googletest libgtest-dev libbenchmark-dev
xvfb xauth xdotool imagemagick giflib-tools valgrind libx11-dev libxext-dev dpkg-dev file
libpalm-perl txt2pdbdoc"
[ "${1:-}" = "web" ] && PACKAGES="$PACKAGES emscripten chromium"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "bootstrap: installing$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
