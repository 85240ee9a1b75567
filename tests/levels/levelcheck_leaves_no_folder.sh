#!/bin/sh
# levelcheck_leaves_no_folder.sh CHECKER ARCHIVE_DIR LEVEL: the level checker
# plays in a temporary copy of the archive; whether it ends well or badly, that
# copy is gone afterwards.
set -eu
checker=$1
archive=$2
level=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/no-pictures"
: >"$work/no-pictures/index.bin"
: >"$work/no-pictures/data.bin"

fail() { echo "FAIL: $*"; exit 1; }

# check WHAT EXPECTED_STATUS ARGUMENTS...
check() {
    what=$1
    expected=$2
    shift 2
    status=0
    TMPDIR="$work/tmp" "$checker" "$@" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq "$expected" ] || fail "$what: status $status, expected $expected: $(cat "$work/out")"
    left=$(ls -A "$work/tmp")
    [ -z "$left" ] || fail "$what: left behind in the temporary folder: $left"
}

check "a level checked" 0 --archive "$archive" "$level"
check "a level file missing" 1 --archive "$archive" "$work/missing.lvl"
check "an archive without pictures" 1 --archive "$work/no-pictures" "$level"
echo "ok"
