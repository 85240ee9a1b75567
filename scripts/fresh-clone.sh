#!/bin/sh
# Follows the README as a new user would, in a fresh clone of this repository's
# last commit: every command of its code blocks in order, then the worked
# examples of docs/track-packs.md and docs/levels.md (their `sh` blocks).
# The test command is followed in its part about saves: after the game played
# from the clone left its saves in build/, the tests of the saves and of the
# folders they go to run there, as the test command runs them.
#
# A command that starts the game is run under an X server of its own until the
# game's window shows, then the game gets Escape and must end with status 0.
# The install is followed by a start of the installed game from another
# folder. Left out: the rest of the test command (this script is one of the
# tests), installing system packages, and serving a page (each has a test of
# its own).
# A command this script does not know fails it: give it a line in `follow`.
#
# The clone reuses nothing of the caller's build. HOME is a folder of the run's
# own, so `~` in a command lands there. Set KEEP=1 to keep the folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here" rev-parse --show-toplevel)
. "$here/xsession.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-fresh.XXXXXX")
finish() {
    status=$?
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
    xsession_stop
    if [ "${KEEP:-0}" = 1 ] || [ $status -ne 0 ]; then
        echo "fresh-clone: the run's folder is kept in $work"
    else
        rm -rf "$work"
    fi
}
trap finish EXIT
trap 'exit 130' INT TERM

fail() {
    echo "fresh-clone: FAILED: $*" >&2
    exit 1
}

# The commands of a Markdown file's code blocks, one line each: fenced blocks
# and blocks indented by four spaces after a blank line.
readme_commands() {
    awk '
        /^```/ { fenced = !fenced; next }
        fenced { print; next }
        /^    [^ ]/ && (blank || indented) { sub(/^    /, ""); print; indented = 1; next }
        { indented = 0; blank = ($0 ~ /^[ \t]*$/) }
    ' "$1" | sed -e 's/[ \t]#.*$//' -e 's/[ \t]*$//' | grep -v '^$' || true
}

# The `sh` blocks of a Markdown file, each written to its own numbered script.
shell_blocks() {
    awk -v out="$2" '
        /^```sh$/ { n++; file = sprintf("%s.%d.sh", out, n); next }
        /^```/ { file = ""; next }
        file != "" { print > file }
    ' "$1"
}

# Waits up to $1 seconds for a visible Vantorel window while $game_pid lives.
wait_for_window() {
    deadline=$(($(date +%s) + $1))
    while [ "$(date +%s)" -lt "$deadline" ]; do
        window=$(xdotool search --onlyvisible --name '^Vantorel' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && return 0
        kill -0 "$game_pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

# Waits up to $1 seconds for $game_pid to end; its status in $game_status.
wait_for_end() {
    deadline=$(($(date +%s) + $1))
    while kill -0 "$game_pid" 2>/dev/null; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            kill -KILL "$game_pid" 2>/dev/null || true
            wait "$game_pid" 2>/dev/null || true
            game_pid=
            return 1
        fi
        sleep 0.1
    done
    game_status=0
    wait "$game_pid" || game_status=$?
    game_pid=
}

# Runs a command that starts the game, from folder $2, allowing $3 seconds for
# the window (the play command builds first); Escape must end the game.
start_game() {
    log=$work/game.$$.$(date +%s%N).log
    echo "fresh-clone: \$ $1   (until its window shows)"
    (cd "$2" && SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} exec sh -c "exec $1") >"$log" 2>&1 &
    game_pid=$!
    wait_for_window "$3" || { tail -n 30 "$log" >&2; fail "no window from: $1"; }
    xdotool mousemove --window "$window" 20 20 key Escape
    wait_for_end 60 || { tail -n 30 "$log" >&2; fail "Escape did not end: $1"; }
    [ "$game_status" -eq 0 ] || { tail -n 30 "$log" >&2; fail "status $game_status after Escape: $1"; }
    echo "fresh-clone:   window shown, Escape ended it with status 0"
}

run() {
    echo "fresh-clone: \$ $1"
    (cd "$clone" && sh -c "$1") || fail "$1"
}

skip() { echo "fresh-clone: left out ($2): $1"; }

# The install, then the installed game started from a folder of no importance.
install() {
    run "$1"
    prefix=$(cd "$clone" && eval "printf '%s' $(printf '%s\n' "$1" | sed -n 's/.*--prefix[ =]\([^ ]*\).*/\1/p')")
    [ -x "$prefix/vantorel" ] || fail "no program in $prefix after: $1"
    mkdir -p "$work/elsewhere"
    start_game "$prefix/vantorel" "$work/elsewhere" 60
}

# The saves' tests from the clone's build folder, beside the saves a game
# played from the clone left there: no test may read a player's saves.
saves_tests() {
    [ -f "$clone/build/pref0.prf" ] || fail "the game played before $1 left no saves in build/"
    run "cmake --build build -j$(nproc) --target test_platform test_prefs"
    run "cd build && ./test_platform --gtest_brief=1 && ./test_prefs --gtest_brief=1"
}

# How each README command is followed; the first pattern that fits wins.
follow() {
    case $1 in
    ./scripts/test.sh*) saves_tests "$1" ;;
    ./scripts/play.sh*) start_game "$1" "$clone" 3600 ;;
    "./build/vantorel --help"* | "./build/vantorel --version"*) run "$1" ;;
    ./build/vantorel*) start_game "$1" "$clone" 60 ;;
    "cmake --install "*) install "$1" ;;
    sudo\ * | apt\ * | apt-get\ * | dpkg\ *) skip "$1" "installs a system package" ;;
    ./scripts/package.sh*) skip "$1" "the package test builds, installs and removes the package" ;;
    ./scripts/web.sh*) skip "$1" "serves a page: the browser tests cover it" ;;
    *) fail "the README's command is not known here, give it a line in follow(): $1" ;;
    esac
}

clone=$work/vantorel
commit=$(git -C "$repo" rev-parse HEAD)
git -C "$repo" diff --quiet HEAD 2>/dev/null || echo "fresh-clone: note: uncommitted changes are not in the clone"
echo "fresh-clone: cloning $commit into $clone"
git clone -q --no-checkout "$repo" "$clone"
git -C "$clone" checkout -q "$commit"
mkdir -p "$work/home"
HOME=$work/home
export HOME
xsession_start

readme_commands "$clone/README.md" >"$work/readme.commands"
[ -s "$work/readme.commands" ] || fail "no command found in the README"
while IFS= read -r command; do
    follow "$command" </dev/null
done <"$work/readme.commands"

for doc in docs/track-packs.md docs/levels.md; do
    name=$(basename "$doc" .md)
    shell_blocks "$clone/$doc" "$work/$name"
    ls "$work/$name".*.sh >/dev/null 2>&1 || fail "no worked example in $doc"
    for block in "$work/$name".*.sh; do
        echo "fresh-clone: the worked example of $doc:"
        sed 's/^/    /' "$block"
        (cd "$clone" && sh -eu "$block") || fail "the worked example of $doc"
    done
done
echo "fresh-clone: every command worked"
