# An X server of the caller's own, for scripts and shell tests; to be sourced.
#   xsession_start [WxHxD]  starts Xvfb on a free display and exports DISPLAY
#   xsession_stop           ends it
#   xsession_log            prints what the server said
# -displayfd lets the server pick a free display and say so once it accepts
# clients, so no lock files are scanned and no display number races another
# server. -noreset: left alone, Xvfb resets whenever its last client leaves, and
# a program that connects during the reset finds no display (SDL opens and
# closes a probe connection before its real one). The start is given 30 s by
# the clock, not by a count of looks, which a busy machine makes slower.

xsession_start() {
    if [ -n "${xsession_pid:-}" ]; then
        echo "xsession: a session is already running on $DISPLAY" >&2
        return 1
    fi
    xsession_dir=$(mktemp -d "${TMPDIR:-/tmp}/xsession.XXXXXX")
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset \
        3>"$xsession_dir/display" >"$xsession_dir/log" 2>&1 &
    xsession_pid=$!
    xsession_deadline=$(($(date +%s) + 30))
    until [ -s "$xsession_dir/display" ]; do
        if ! kill -0 "$xsession_pid" 2>/dev/null || [ "$(date +%s)" -gt "$xsession_deadline" ]; then
            echo "xsession: Xvfb did not start: $(cat "$xsession_dir/log")" >&2
            xsession_stop
            return 1
        fi
        sleep 0.05
    done
    DISPLAY=:$(cat "$xsession_dir/display")
    export DISPLAY
}

xsession_log() {
    if [ -n "${xsession_dir:-}" ]; then cat "$xsession_dir/log"; fi
}

xsession_stop() {
    if [ -n "${xsession_pid:-}" ]; then
        kill "$xsession_pid" 2>/dev/null || true
        wait "$xsession_pid" 2>/dev/null || true
        xsession_pid=
    fi
    if [ -n "${xsession_dir:-}" ]; then
        rm -rf "$xsession_dir"
        xsession_dir=
    fi
}
