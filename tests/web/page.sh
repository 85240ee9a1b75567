#!/bin/sh
# page.sh DIR SITE [TESTS]: the page's tests (page.test.mjs unless TESTS names
# another file), from DIR (where the modules are), on the page's folder SITE;
# exit status 77 (skipped) when there is no page to test.
set -eu
site=$2
if [ ! -f "$site/vantorel.wasm" ]; then
    if [ -n "${VANTOREL_WEB_REQUIRED:-}" ]; then
        echo "web: no page in $site (scripts/web.sh --build makes it)" >&2
        exit 1
    fi
    echo "web: no page in $site; scripts/web.sh --build makes it"
    exit 77
fi
cd "$1"
VANTOREL_SITE=$site exec node --test "${3:-page.test.mjs}"
