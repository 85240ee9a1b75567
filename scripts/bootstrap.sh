#!/bin/sh
# Installs the Debian packages the build, the tests and the game need; does nothing when all are there.
# With "web": also what the web page's build and its browser tests need.
set -eu

PACKAGES="cmake make g++ clang pkg-config
libsdl1.2-dev libcairo2-dev libfreetype-dev fonts-dejavu-core libgif-dev libpng-dev libstb-dev
googletest libgtest-dev libbenchmark-dev
xvfb xauth xdotool imagemagick giflib-tools valgrind libx11-dev libxext-dev dpkg-dev file
libpalm-perl txt2pdbdoc lintian openbox"

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The page's tests need npm, which Debian's nodejs does not bring. Another
# Node.js (NodeSource's, say) brings its own npm, and Debian's npm would
# replace that Node.js: npm is added only beside Debian's nodejs, or with it.
debian_node_without_npm() {
    command -v npm >/dev/null 2>&1 && return 1
    installed nodejs || return 0
    dpkg-query -W -f='${Maintainer}' nodejs | grep -q "Debian"
}

if [ "${1:-}" = "web" ]; then
    PACKAGES="$PACKAGES emscripten chromium brotli"
    debian_node_without_npm && PACKAGES="$PACKAGES nodejs npm"
fi

missing=""
for p in $PACKAGES; do
    installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "bootstrap: installing$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
