#!/bin/sh
# modules.sh DIR: installs the locked test modules in DIR unless the lock is
# the one they were installed from.
set -eu
cd "$1"
kept=node_modules/.installed-from-lock.json
cmp -s package-lock.json "$kept" 2>/dev/null && exit 0
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json "$kept"
