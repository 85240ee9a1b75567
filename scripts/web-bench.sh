#!/bin/sh
# The page's figures in headless Chromium (bench/web.mjs): sizes under gzip -9,
# the first menu frame, frame pacing and main-thread time in play.
#   scripts/web-bench.sh [STARTS]      after scripts/web.sh --build
set -eu
cd "$(dirname "$0")/.."
site=$PWD/build-web/site
[ -f "$site/vantorel.wasm" ] || { echo "web-bench: no page; run scripts/web.sh --build" >&2; exit 1; }
run=$PWD/build-web/bench
mkdir -p "$run/bench" "$run/tests/web"
cp tests/web/package.json tests/web/package-lock.json "$run/"
cp tests/web/driver.mjs "$run/tests/web/"
cp bench/web.mjs "$run/bench/"
sh tests/web/modules.sh "$run"
# The level of the desktop figures: four rings, no tap needed.
sed -n '/^title Four rings/,/^EOF$/p' scripts/measure-program.sh | sed '$d' >"$run/rings.txt"
build-web/host/vantorel-packbuild --allow-unwinnable "Four rings" "$run/rings.pdb" "$run/rings.txt" >/dev/null 2>&1
node "$run/bench/web.mjs" "$site" "$run/rings.pdb" "${1:-7}"
