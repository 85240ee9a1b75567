#!/bin/sh
# measure-program.sh [BUILD_DIR] [STARTS]: whole-program figures of the real game
# in a real X window (Xvfb), driven by xdotool as a player would, for each zoom
# of the window in ZOOMS (default "1"; ZOOMS="1 3" measures both in one run and
# prints how much more the second costs):
#   - time from the start of the process to the first menu frame on screen,
#     the median of STARTS launches (default 5);
#   - processor use idle in the main menu and while a level plays, 20 s each,
#     all threads, from the kernel's per-thread run time;
#   - frame intervals over 60 s of play: frames, median, 99th percentile, and
#     the same for the loop of Delay alone, the machine's floor;
#   - peak resident memory.
# The game runs from a private copy of the build, with one track pack holding a
# long level in which cars circle four rings without a tap. Sound is what the
# machine offers; SDL_AUDIODRIVER=dummy stands in for a sound card, so the mixer
# runs as it would with one (its streams start beside start-up, 20 ms apart).
# A small preloaded library only notes when SDL_UpdateRect and SDL_PollEvent are
# called (in play every frame polls once); the program itself is unchanged.
set -eu
build=$(cd "${1:-build}" && pwd)
starts=${2:-5}
zooms=${ZOOMS:-1}
for tool in Xvfb xdotool cc awk; do
    command -v $tool >/dev/null || { echo "measure-program: $tool is missing" >&2; exit 1; }
done

. "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
game=
cleanup() {
    [ -n "$game" ] && kill "$game" 2>/dev/null || true
    xsession_stop
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# ---- the game's copy and its track pack ----------------------------------------
mkdir "$work/game" "$work/game/TrackPacks"
cp "$build/vantorel" "$build/index.bin" "$build/data.bin" "$work/game/"
cat >"$work/rings.txt" <<'EOF'
title Four rings
# Each kind circles its own ring and comes home to the depot it left, travelling
# the way the depot faces; a wave every 2 s keeps three cars on every ring.
time 255
cars 0 100 20
cars 1 100 20
cars 2 100 20
cars 3 100 20
board
r-b-7r-f-7
|...||...|
|...||...|
L---JL---J
..........
r-j-7r-n-7
|...||...|
|...||...|
L---JL---J
EOF
# Won without a tap, which the builder warns of: here that is the point.
"$build/vantorel-packbuild" --allow-unwinnable "Four rings" "$work/game/TrackPacks/rings.pdb" "$work/rings.txt" >/dev/null 2>&1

# ---- the call log ------------------------------------------------------------------
cat >"$work/calls.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

static FILE *calls;

static long long Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static FILE *Log(void) {
    if (!calls) {
        calls = fopen(getenv("MEASURE_CALLS"), "w");
        setvbuf(calls, 0, _IOFBF, 1 << 20);
    }
    return calls;
}

void SDL_UpdateRect(void *screen, int32_t x, int32_t y, uint32_t w, uint32_t h) {
    static void (*real)(void *, int32_t, int32_t, uint32_t, uint32_t);
    if (!real) *(void **)&real = dlsym(RTLD_NEXT, "SDL_UpdateRect");
    long long begin = Now();
    real(screen, x, y, w, h);
    fprintf(Log(), "U %lld %d %d %u %u %lld\n", begin, x, y, w, h, Now());
    static int menuShown;
    static int zoom;
    if (!zoom) zoom = atoi(getenv("MEASURE_ZOOM"));
    if (!menuShown && y == 24 * zoom && w == 240u * zoom && h == 240u * zoom) {
        // the processor time the start-up took, all threads
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        fprintf(calls, "R %ld\n", (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L +
                                      usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        menuShown = 1;
    }
    fflush(calls);
}

int SDL_PollEvent(void *event) {
    static int (*real)(void *);
    if (!real) *(void **)&real = dlsym(RTLD_NEXT, "SDL_PollEvent");
    fprintf(Log(), "P %lld\n", Now());
    return real(event);
}
EOF
cc -O2 -shared -fPIC -o "$work/calls.so" "$work/calls.c" -ldl

# The machine's own floor for pacing: the loop of Delay alone (1 ms sleeps, the
# last two ticks spun) over SDL's ticks, with no game and no X, one frame time
# printed per line.
cat >"$work/pace.c" <<'EOF'
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char **argv) {
    int frames = argc > 1 ? atoi(argv[1]) : 400;
    SDL_Init(0);   // as the game: no timer thread
    Uint32 last = SDL_GetTicks();
    long long previous = Now();
    for (int i = 0; i < frames; i++) {
        while (SDL_GetTicks() - last < 50)
            if (SDL_GetTicks() - last < 48) SDL_Delay(1);
        last = SDL_GetTicks();
        long long now = Now();
        printf("%.3f\n", (now - previous) / 1e6);
        previous = now;
    }
    return 0;
}
EOF
cc -O2 -o "$work/pace" "$work/pace.c" $(pkg-config --cflags --libs sdl)

# ---- the display ---------------------------------------------------------------------
# Large enough for the largest window asked for.
largest=$(echo $zooms | tr ' ' '\n' | sort -n | tail -1)
xsession_start "$((240 * largest))x$((320 * largest))x24"

# Starts the game; $game is its process, $work/t0 the start in ns.
launch() {
    rm -f "$work/game/"*.prf "$work/game/"*.sav "$work/game/TrackPacks/"*.sav "$work/calls"
    (
        date +%s%N >"$work/t0"
        cd "$work/game"
        MEASURE_CALLS="$work/calls" MEASURE_ZOOM=$zoom LD_PRELOAD="$work/calls.so" \
            exec ./vantorel --zoom "$zoom" >"$work/out" 2>&1
    ) &
    game=$!
}

stop() {
    kill -TERM "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
    game=
}

# Waits until the first whole logical screen (the menu) has been shown.
wait_first_frame() {
    for _ in $(seq 200); do
        grep -q "^U [0-9]* 0 $((24 * zoom)) $((240 * zoom)) $((240 * zoom)) " "$work/calls" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "measure-program: the menu never appeared: $(cat "$work/out")" >&2
    exit 1
}

first_frame_ms() {   # wall ms/processor ms
    awk -v t0="$(cat "$work/t0")" -v z="$zoom" '$1 == "U" && $3 == 0 && $4 == 24 * z && $5 == 240 * z && $6 == 240 * z && !wall {
        wall = ($7 - t0) / 1e6 } $1 == "R" { printf "%.1f/%.1f\n", wall, $2 / 1e3; exit }' "$work/calls"
}

run_ns() {   # nanoseconds all threads of the game have run
    cat /proc/"$game"/task/*/schedstat | awk '{ sum += $1 } END { print sum }'
}

cpu_share() {   # SECONDS: percent of one core over the next SECONDS
    before=$(run_ns)
    sleep "$1"
    after=$(run_ns)
    echo "$before $after $1" | awk '{ printf "%.2f\n", ($2 - $1) / ($3 * 1e7) }'
}

# A tap at a logical point of the game's screen, in the middle of its zoomed
# pixel; returns once the game has drawn its answer.
tap() {
    drawn=$(grep -c '^U ' "$work/calls")
    xdotool mousemove --window "$window" $((zoom * (3 * $1 / 2) + zoom / 2)) \
        $((zoom * (3 * $2 / 2 + 24) + zoom / 2)) click 1
    for _ in $(seq 200); do
        [ "$(grep -c '^U ' "$work/calls")" -gt "$drawn" ] && return 0
        sleep 0.05
    done
    echo "measure-program: nothing drawn after the tap at $1,$2" >&2
    exit 1
}

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
intervals() {   # FILE: frames, median, 99th percentile, shortest, longest
    sort -n "$1" | awk '{ d[NR] = $1 } END {
        p99 = int(NR * 0.99); if (p99 < NR * 0.99) p99++
        printf "%d %.2f %.2f %.2f %.2f\n", NR + 1, d[int((NR + 1) / 2)], d[p99], d[1], d[NR] }'
}
report_frames() {   # LABEL FILE
    set -- "$1" $(intervals "$2")
    echo "$1: $2 frames; interval median $3 ms, 99th percentile $4 ms, shortest $5 ms, longest $6 ms"
}

# measure: every figure of the game at $zoom, printed.
measure() {
    times=
    for _ in $(seq "$starts"); do
        launch
        wait_first_frame
        times="$times $(first_frame_ms)"
        stop
    done
    startup=$(echo $times | tr ' ' '\n' | cut -d/ -f1 | median)
    startup_cpu=$(echo $times | tr ' ' '\n' | cut -d/ -f2 | median)

    # ---- idle, play, frames, memory ----------------------------------------------------
    launch
    wait_first_frame
    window=$(xdotool search --sync --name '^Vantorel$' | head -1)
    sleep 2
    idle=$(cpu_share 20)

    # Back twice to the options page, the next pack, forward twice to "play!", play.
    tap 34 129
    tap 34 129
    tap 124 76
    tap 124 129
    tap 124 129
    date +%s%N >"$work/t_play"
    tap 80 129
    sleep 2
    play=$(cpu_share 20)
    sleep 41
    rss=$(awk '/^VmHWM/ { print $2 }' /proc/"$game"/status)
    stop

    # Frames: in play each loop polls once per frame; the menu polls every few ms.
    # The window opens at the first poll after the tap that is followed by a pause
    # of more than 20 ms, and lasts 60 s. Two clocks per frame: the moment the game
    # hands the frame to the display (its first SDL_UpdateRect begins: the end of
    # Delay plus the drawing), and the poll after it (once the X server has taken
    # every update of the frame, so its delays under load show there too).
    awk -v tplay="$(cat "$work/t_play")" -v out="$work" '
        $1 == "P" && $2 > tplay { t[n++] = $2 }
        $1 == "U" && n > 0 && !(n - 1 in h) { h[n - 1] = $2 }
        END {
            for (i = 0; i + 1 < n && t[i + 1] - t[i] < 20e6; i++) {}
            for (j = i; j + 1 < n && t[j + 1] < t[i] + 60e9; j++) {
                printf "%.3f\n", (t[j + 1] - t[j]) / 1e6 >(out "/polled")
                if (j in h && j + 1 in h) printf "%.3f\n", (h[j + 1] - h[j]) / 1e6 >(out "/handed")
            }
        }' "$work/calls"

    echo "zoom $zoom: start to first menu frame: ${startup} ms, ${startup_cpu} ms of it on the processor (medians of $starts; wall/processor:$times)"
    echo "zoom $zoom: idle in the main menu: ${idle} % of one core over 20 s"
    echo "zoom $zoom: playing: ${play} % of one core over 20 s"
    report_frames "zoom $zoom: 60 s of play, frames handed to the display" "$work/handed"
    report_frames "zoom $zoom: 60 s of play, frames taken by the X server" "$work/polled"
    echo "zoom $zoom: peak resident memory: ${rss} kB"
    echo "$zoom $idle $play" >>"$work/shares"
}

echo "sound: ${SDL_AUDIODRIVER:-as the machine offers}"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for zoom in $zooms; do
    measure
done
# What each zoom after the first costs more than the first, in points of a core.
awk 'NR == 1 { z = $1; idle = $2; play = $3; next }
     { printf "zoom %s against zoom %s: idle %+.2f, playing %+.2f points of a core\n", $1, z, $2 - idle, $3 - play }' \
    "$work/shares"
"$work/pace" 400 >"$work/bare"
report_frames "20 s of the bare Delay loop, no game" "$work/bare"
