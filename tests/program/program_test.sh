#!/bin/sh
# program_test.sh CASE PROGRAM [ARGUMENT]: runs a copy of the program in a fresh
# folder. ARGUMENT is the version for "options", the sample packs' names for
# "install", the manual page for "manual".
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

# start_game FOLDER LOGS [RUNNER...]: starts the program of FOLDER from the root
# folder, through RUNNER when given, its output in LOGS/out and its sound in
# LOGS/mix.raw; returns once the menu plays its music. A stop request comes
# then, as a system's comes to a program long started: SDL can lose one in the
# middle of its start.
start_game() {
    game=$1
    logs=$2
    shift 2
    rm -f "$logs/mix.raw"
    (cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$logs/mix.raw" \
        SDL_DISKAUDIODELAY=64 exec "$@" "$game/vantorel") >"$logs/out" 2>&1 &
    pid=$!
    deadline=$(($(date +%s) + 30))
    until sounds "$logs/mix.raw"; do
        kill -0 $pid 2>/dev/null || break
        [ "$(date +%s)" -lt $deadline ] || fail "no menu music: $(cat "$logs/out")"
        sleep 0.05
    done
}

# stop_game: a stop request to the started program; its exit status in $status.
stop_game() {
    kill -TERM $pid 2>/dev/null || true
    status=0
    wait $pid || status=$?
}

# Runs the program in $1 until a stop request; checks the saves beside it.
run_and_stop() {
    start_game "$1" "$1"
    stop_game
    [ $status -eq 0 ] || fail "status $status: $(cat "$1/out")"
    [ -d "$1/TrackPacks" ] || fail "no TrackPacks folder beside the program"
    [ "$(stat -c %s "$1/pref0.prf")" -eq 988 ] || fail "pref0.prf is not 988 bytes"
    [ "$(stat -c %s "$1/pref1.prf")" -eq 40 ] || fail "pref1.prf is not 40 bytes"
    [ "$(stat -c %s "$1/ZRHISCORES.BIN")" -eq 62 ] || fail "ZRHISCORES.BIN is not 62 bytes"
}

case $case_name in
install)
    # An installed folder holds everything and runs from anywhere, even from a
    # folder with a space in its name; of the build's packs only the samples.
    game="$dir/my game"
    cmake --install "$build" --prefix "$game" >/dev/null
    for file in vantorel index.bin data.bin vantorel.png vantorel.desktop; do
        [ -f "$game/$file" ] || fail "$file is not installed"
    done
    packs=$(cd "$game/TrackPacks" && ls | sed 's/\.pdb$//' | sort | tr '\n' ' ')
    [ "$packs" = "$(echo $3 | tr ' ' '\n' | sort | tr '\n' ' ')" ] || fail "installed packs: $packs, expected $3"
    grep -qx "Exec=\"$game/vantorel\"" "$game/vantorel.desktop" || fail "the desktop entry does not start the installed program: $(grep Exec "$game/vantorel.desktop")"
    run_and_stop "$game"
    ;;
manual)
    # Each option --help names has its entry in the manual page.
    options=$("$dir/vantorel" --help | sed -n 's/^  \(--[a-z]*\).*/\1/p')
    [ -n "$options" ] || fail "--help names no option"
    for option in $options; do
        grep -q "^\.BI\? $(echo "$option" | sed 's/-/\\\\-/g')\( \|$\)" "$3" || fail "the manual page does not name $option"
    done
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
second-copy)
    # A second copy started on the same saves says so and ends with 1; the
    # lock of a copy killed outright does not keep the next one out.
    start_game "$dir" "$dir"
    first=$pid
    status=0
    (cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 "$dir/vantorel") >"$dir/second" 2>&1 || status=$?
    [ $status -eq 1 ] || fail "the second copy: status $status, expected 1: $(cat "$dir/second")"
    grep -q "already running" "$dir/second" || fail "the second copy does not say why: $(cat "$dir/second")"
    kill -KILL $first
    wait $first || true
    run_and_stop "$dir"
    ;;
nothing-writable)
    # Earlier saves beside a copy that neither its player nor the data folder
    # lets write: the game says so, plays, and ends with a non-zero status,
    # every file as it was. Run as a user other than root, who writes anywhere.
    game=$dir/game
    mkdir "$game" "$dir/home" "$dir/logs"
    cp "$program" "$build/index.bin" "$build/data.bin" "$game/"
    run_and_stop "$game"
    rm "$game/out" "$game/mix.raw"
    chmod -R a-w "$game" "$dir/home"
    chmod 755 "$dir"
    chmod 777 "$dir/logs"
    before=$(cd "$game" && ls -lAR --time-style=full-iso && find . -type f -exec md5sum {} +)
    runner=env
    [ "$(id -u)" -ne 0 ] || runner="setpriv --reuid=65534 --regid=65534 --clear-groups env"
    # shellcheck disable=SC2086
    start_game "$game" "$dir/logs" $runner HOME="$dir/home" XDG_DATA_HOME=
    grep -q "progress will not be saved" "$dir/logs/out" || fail "nothing said at start: $(cat "$dir/logs/out")"
    stop_game
    [ $status -ne 0 ] || fail "status 0 after a stop that saved nothing"
    grep -q "could not save" "$dir/logs/out" || fail "nothing said at the stop: $(cat "$dir/logs/out")"
    # After the sound manager's closing line, which ends no line, the next
    # message still starts a line of its own.
    grep -q "close snd mgr" "$dir/logs/out" || fail "no closing line of the sound manager: $(cat "$dir/logs/out")"
    grep -q "^vantorel: could not save" "$dir/logs/out" || fail "the message runs into another: $(cat "$dir/logs/out")"
    after=$(cd "$game" && ls -lAR --time-style=full-iso && find . -type f -exec md5sum {} +)
    [ "$before" = "$after" ] || fail "the program's folder changed: $before / $after"
    [ -z "$(ls -A "$dir/home")" ] || fail "something was written in the home folder"
    ;;
*) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
