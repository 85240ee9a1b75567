#!/bin/sh
# program_test.sh CASE PROGRAM [VERSION]: runs a copy of the program in a fresh folder.
set -eu
case_name=$1
program=$2
build=$(dirname "$program")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$program" "$build/index.bin" "$build/data.bin" "$dir/"

fail() { echo "FAIL: $*"; exit 1; }

# Whether the sound file $1 holds anything but silence.
sounds() {
    [ "$(tr -d '\000' <"$1" 2>/dev/null | head -c 1 | wc -c)" -eq 1 ]
}

# Runs the program in $1 from the root folder until a stop request; checks the saves.
# The request comes once the menu plays its music, as a system's comes to a
# program long started: SDL can lose a stop request in the middle of its start.
run_and_stop() {
    mix=$dir/mix.raw
    (cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$mix" SDL_DISKAUDIODELAY=64 \
        exec "$1/vantorel") >"$1/out" 2>&1 &
    pid=$!
    deadline=$(($(date +%s) + 30))
    until sounds "$mix"; do
        kill -0 $pid 2>/dev/null || break
        [ "$(date +%s)" -lt $deadline ] || fail "no menu music: $(cat "$1/out")"
        sleep 0.05
    done
    kill -TERM $pid 2>/dev/null || true
    status=0
    wait $pid || status=$?
    [ $status -eq 0 ] || fail "status $status: $(cat "$1/out")"
    [ -d "$1/TrackPacks" ] || fail "no TrackPacks folder beside the program"
    [ "$(stat -c %s "$1/pref0.prf")" -eq 988 ] || fail "pref0.prf is not 988 bytes"
    [ "$(stat -c %s "$1/pref1.prf")" -eq 40 ] || fail "pref1.prf is not 40 bytes"
    [ "$(stat -c %s "$1/ZRHISCORES.BIN")" -eq 62 ] || fail "ZRHISCORES.BIN is not 62 bytes"
}

case $case_name in
install)
    # An installed folder holds everything and runs from anywhere.
    cmake --install "$build" --prefix "$dir/game" >/dev/null
    for file in vantorel index.bin data.bin vantorel.png vantorel.desktop; do
        [ -f "$dir/game/$file" ] || fail "$file is not installed"
    done
    ls "$dir/game/TrackPacks/"*.pdb >/dev/null 2>&1 || fail "no sample pack installed"
    grep -q "^Exec=$dir/game/vantorel$" "$dir/game/vantorel.desktop" || fail "the desktop entry does not start the installed program"
    run_and_stop "$dir/game"
    ;;
start-stop)
    # A stop request from the system (SIGTERM) ends the program as a quit does:
    # status 0, the preferences and the export written beside it.
    run_and_stop "$dir"
    ;;
no-display)
    status=0
    env -u DISPLAY -u SDL_VIDEODRIVER "$dir/vantorel" >"$dir/out" 2>"$dir/err" </dev/null || status=$?
    [ $status -eq 1 ] || fail "status $status, expected 1"
    [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "expected one line on standard error: $(cat "$dir/err")"
    grep -q "display" "$dir/err" || fail "the message does not name the display: $(cat "$dir/err")"
    ;;
options)
    # The command line is read before any display is looked for.
    version=$3
    status=0
    env -u DISPLAY "$dir/vantorel" --help >"$dir/out" 2>"$dir/err" || status=$?
    [ $status -eq 0 ] || fail "--help: status $status"
    grep -q "^usage: vantorel" "$dir/out" || fail "--help: no usage: $(cat "$dir/out")"
    [ "$(wc -l <"$dir/out")" -le 24 ] || fail "--help: more than a screen"
    [ ! -s "$dir/err" ] || fail "--help: $(cat "$dir/err")"
    [ "$(env -u DISPLAY "$dir/vantorel" --version)" = "vantorel $version" ] || fail "--version: not vantorel $version"
    for bad in --bogus "--zoom 9" extra; do
        status=0
        # shellcheck disable=SC2086
        env -u DISPLAY "$dir/vantorel" $bad >"$dir/out" 2>"$dir/err" || status=$?
        [ $status -eq 2 ] || fail "$bad: status $status, expected 2"
        grep -q "^usage: vantorel" "$dir/err" || fail "$bad: no usage on standard error"
        [ ! -s "$dir/out" ] || fail "$bad: wrote on standard output"
    done
    ;;
*) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
