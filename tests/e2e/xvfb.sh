# A private Xvfb for one script, gone with it: `source xvfb.sh; start_xvfb WxHxD`.
# Sourced by tests/e2e/window_on_xvfb.sh and bench/window_bench.sh; sets $work and $DISPLAY.
work=$(mktemp -d)
xvfb_pid=
game_pid=
launcher_pid=
wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill -9 "$wm_pid" 2>/dev/null
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    [ -n "$launcher_pid" ] && kill -9 "$launcher_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill -9 "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to fd 3.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "Xvfb did not start: $(cat "$work/xvfb.log")"
        exit 1
    fi
    export DISPLAY=":$(cat "$work/display")"
}
