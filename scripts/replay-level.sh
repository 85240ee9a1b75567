#!/bin/sh
# replay-level.sh [--build DIR] [--late-by MS] [--verbose] [--pack NAME] LEVEL...
# replay-level.sh [--build DIR] all
# Plays kept winning schedules in the real program, in real time, as a person
# would: a fresh copy of the built game in a folder of its own, in a window on
# an X server of its own; a locked level unlocked by a progress record that
# the game's own save code writes; the level chosen through the menu; the taps
# clicked with xdotool, timed from what the window shows (vantorel-replay).
# NAME is a sample pack's folder under assets/packs, LEVEL a level's number
# (1 is the first); "all" is every level of the default pack and of each
# sample pack. One line a level; a level not won leaves a screenshot in
# DIR/replay-failures and makes the exit status 1. --late-by sends every tap
# MS late, to see that the figures show it; --verbose gives a line a tap.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
pack=
late=0
verbose=
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --pack) pack=$2; shift 2 ;;
    --late-by) late=$2; shift 2 ;;
    --verbose) verbose=--verbose; shift ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || { sed -n '2,3s/^# //p' "$0" >&2; exit 2; }
for tool in Xvfb xdotool import; do
    command -v $tool >/dev/null || { echo "replay-level: $tool is missing" >&2; exit 1; }
done
[ -x "$build/vantorel-replay" ] || { echo "replay-level: $build/vantorel-replay is not built" >&2; exit 1; }

. "$root/scripts/xsession.sh"
work=
game=
cleanup() {
    [ -n "$game" ] && kill -KILL "$game" 2>/dev/null || true
    xsession_stop
    [ -n "$work" ] && rm -rf "$work"
    work=
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Ends the game as closing its window would, so it saves; killed after 10 s.
stop_game() {
    kill -TERM "$game" 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    game=
}

# replay PACK LEVEL: PACK is a folder under assets/packs, or empty.
replay() {
    number=$(printf %02d "$2")
    if [ -n "$1" ]; then
        taps=$(ls "$root/assets/packs/$1/$number"-*.taps 2>/dev/null | head -1)
        name=$(head -1 "$root/assets/packs/$1/name")
    else
        taps=$(ls "$root/assets/levels/$number"-*.taps 2>/dev/null | head -1)
        name=
    fi
    [ -n "$taps" ] || { echo "replay-level: no schedule for level $2${1:+ of $1}" >&2; return 1; }

    work=$(mktemp -d "${TMPDIR:-/tmp}/replay.XXXXXX")
    mkdir "$work/TrackPacks"
    cp "$build/vantorel" "$build/index.bin" "$build/data.bin" "$work/"
    cp "$build/TrackPacks/"*.pdb "$work/TrackPacks/"
    "$build/vantorel-replay" unlock --game "$work" --pack "$name" --level "$2"

    xsession_start 320x400x24
    (cd / && SDL_AUDIODRIVER=dummy exec "$work/vantorel") >"$work/out.txt" 2>&1 &
    game=$!
    status=0
    "$build/vantorel-replay" play --game "$work" --pack "$name" --level "$2" --taps "$taps" --late-by "$late" $verbose || status=$?
    if [ $status -ne 0 ]; then
        mkdir -p "$build/replay-failures"
        shot="$build/replay-failures/${1:-default}-$number.png"
        import -window root "$shot" 2>/dev/null && echo "replay-level: the screen at the end: $shot" >&2
        sed 's/^/replay-level: the game said: /' "$work/out.txt" >&2
    fi
    stop_game
    xsession_stop
    rm -rf "$work"
    work=
    return $status
}

failed=0
if [ "$1" = all ]; then
    for taps in "$root"/assets/levels/*.taps; do
        replay "" "$(basename "$taps" | sed 's/-.*//; s/^0//')" || failed=1
    done
    for dir in "$root"/assets/packs/*/; do
        for taps in "$dir"*.taps; do
            replay "$(basename "$dir")" "$(basename "$taps" | sed 's/-.*//; s/^0//')" || failed=1
        done
    done
else
    for level in "$@"; do
        replay "$pack" "$level" || failed=1
    done
fi
exit $failed
