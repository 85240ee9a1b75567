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
# sample pack. One line a level; a level not won makes the exit status 1 and
# keeps in DIR/replay-failures, named for the pack and level, the screen at the
# end (.png) and what the replay, the game and the X server said (.log), and
# says where. A level is played once: nothing is tried again. --late-by sends
# every tap MS late, which must be seen; --verbose gives a line a tap.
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
kept=$build/replay-failures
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

# A fresh copy of the built game in $work, level LEVEL of pack NAME unlocked.
# set_up NAME LEVEL
set_up() {
    mkdir "$work/TrackPacks" &&
        cp "$build/vantorel" "$build/index.bin" "$build/data.bin" "$work/" &&
        cp "$build/TrackPacks/"*.pdb "$work/TrackPacks/" ||
        { echo "replay-level: cannot copy the built game into $work" >&2; return 1; }
    "$build/vantorel-replay" unlock --game "$work" --pack "$1" --level "$2"
}

# A failed level's record, kept where the next run of the suite leaves it:
# shoot LABEL takes the screen while the game still shows it; keep_failure
# LABEL, once the game has ended, writes everything said beside it.
shoot() {
    rm -f "$kept/$1.png" "$kept/$1.log"
    mkdir -p "$kept"
    shot=$kept/$1.png
    import -window root "$shot" 2>"$work/import.txt" || shot=
}

keep_failure() {
    {
        echo "== the replay, at load $(cut -d' ' -f1-3 /proc/loadavg)"
        cat "$work/replay.txt"
        echo "== the game"
        awk 1 "$work/game.txt"   # its closing line has no line end
        echo "== the X server"
        xsession_log
        [ -n "$shot" ] || { echo "== no screenshot"; cat "$work/import.txt"; }
    } >"$kept/$1.log" 2>&1
    sed 's/^/replay-level: /' "$work/replay.txt" >&2
    awk '{ print "replay-level: the game said: " $0 }' "$work/game.txt" >&2
    echo "replay-level: kept $kept/$1.log${shot:+ and $shot}" >&2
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

    # Each step is checked here: "set -e" does not hold in a function whose
    # status is tested, and a missing X server must not send the game to the
    # caller's own display.
    work=$(mktemp -d "${TMPDIR:-/tmp}/replay.XXXXXX") || return 1
    status=0
    if set_up "$name" "$2" && xsession_start 320x400x24; then
        (cd / && SDL_AUDIODRIVER=dummy exec "$work/vantorel") >"$work/game.txt" 2>&1 &
        game=$!
        # Every tap's line goes to the log; the terminal gets them with --verbose.
        "$build/vantorel-replay" play --game "$work" --pack "$name" --level "$2" --taps "$taps" \
            --late-by "$late" --verbose >"$work/replay.txt" 2>&1 || status=$?
        label=${1:-default}-$number
        [ $status -eq 0 ] || shoot "$label"
        stop_game
        if [ $status -eq 0 ]; then
            if [ -n "$verbose" ]; then cat "$work/replay.txt"; else head -1 "$work/replay.txt"; fi
        else
            keep_failure "$label"
        fi
    else
        status=1
    fi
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
