#!/bin/sh
# The page's figures in headless Chromium (bench/web.mjs), after
# scripts/web.sh --build, the page served by scripts/serve.py:
#   scripts/web-figures.sh [RUNS]          bytes over the wire, the first menu
#                                          frame, main thread and wake-ups idle
#                                          and in play, frame pacing; medians
#                                          of RUNS fresh profiles (5)
#   scripts/web-figures.sh RUNS VIEW [CPU]  one view alone (phone, desktop), at
#                                          one processor speed (1, or 4 slower)
#   scripts/web-figures.sh --screenshot    docs/screenshots/web.png
set -eu
cd "$(dirname "$0")/.."
site=$PWD/build-web/site
[ -f "$site/vantorel.wasm" ] || { echo "web-figures: no page; run scripts/web.sh --build" >&2; exit 1; }
run=$PWD/build-web/figures
mkdir -p "$run/bench" "$run/tests/web"
cp tests/web/package.json tests/web/package-lock.json "$run/"
cp tests/web/driver.mjs "$run/tests/web/"
cp bench/web.mjs "$run/bench/"
sh tests/web/modules.sh "$run"
if [ "${1:-}" = "--screenshot" ]; then
    exec node "$run/bench/web.mjs" screenshot "$site" "$PWD/docs/screenshots/web.png"
fi
# The level of the desktop figures: four rings, no tap needed.
sed -n '/^title Four rings/,/^EOF$/p' scripts/measure-program.sh | sed '$d' >"$run/rings.txt"
build-web/host/vantorel-packbuild --allow-unwinnable "Four rings" "$run/rings.pdb" "$run/rings.txt" >/dev/null 2>&1
exec node "$run/bench/web.mjs" figures "$site" "$run/rings.pdb" "$PWD/scripts/serve.py" "${1:-5}" "${2:-}" "${3:-}"
