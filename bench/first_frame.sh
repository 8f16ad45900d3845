#!/usr/bin/env bash
# From exec to the first frame on the screen, step by step, for the game's window beside a plain
# SDL program (bench_plain_sdl_window), in turn in one run of bench_first_frame: on X11 (Xvfb,
# 1920 x 1080, with a window manager), then on Wayland in a nested Weston (X11 back end on Xvfb,
# pixman renderer, output 1400 x 1100 at scale 1) with XWayland, the game's own Wayland window
# against the plain program under XWayland, with the game's SDL window there beside them. Every
# window is 1280 x 960. Needs xvfb and, for Wayland, weston and xwayland.
# Run: bench/first_frame.sh [BUILD_DIR]   (RUNS=20; WM=openbox or WM=none for another window
# manager than the tests' least one; DESKTOPS="x11 wayland"; BASELINE=OTHER_BUILD/runes adds
# that build of the game beside them, to hold a change against)
set -u
build=$(realpath "${1:-build}")
runs=${RUNS:-20}
desktops=${DESKTOPS:-x11 wayland}
runes=$build/runes
probe=$build/bench/bench_first_frame_probe.so
plain=$build/bench/bench_plain_sdl_window
measure=$build/bench/bench_first_frame
window_manager=${WM:-$build/tests/e2e/x_window_manager}
baseline=${BASELINE:+$(realpath "$BASELINE")}
source "$(dirname "$0")/../tests/e2e/xvfb.sh"
weston_pid=
trap 'kill -9 $weston_pid 2>/dev/null; cleanup' EXIT

for tool in "$measure" "$probe" "$plain"; do
    [ -e "$tool" ] || { echo "first_frame.sh: $tool is not built (libsdl2-dev, libx11-dev)"; exit 1; }
done

for desktop in $desktops; do
    case $desktop in
    x11)
        start_xvfb 1920x1080x24
        if [ "$window_manager" != none ]; then
            "$window_manager" >/dev/null 2>&1 &
            wm_pid=$!
            sleep 0.5
        fi
        echo "== X11 (Xvfb), window manager: $(basename "$window_manager")"
        "$measure" --runs "$runs" "$probe" \
            -- "the game (SDL)" "$runes" --window \
            -- "plain SDL" "$plain" 1280x960 \
            ${baseline:+-- "the baseline (SDL)" "$baseline" --window}
        ;;
    wayland)
        start_xvfb 1500x1200x24
        export XDG_RUNTIME_DIR=$work/runtime
        mkdir -p -m 700 "$XDG_RUNTIME_DIR"
        weston --backend=x11-backend.so --use-pixman --width=1400 --height=1100 --xwayland \
            --socket=runes-first-frame --no-config --idle-time=0 --log="$work/weston.log" 2>"$work/weston.err" &
        weston_pid=$!
        for _ in $(seq 100); do
            grep -q 'xserver listening' "$work/weston.log" 2>/dev/null && break
            sleep 0.1
        done
        output=$(grep -o 'window id [0-9]*' "$work/weston.log" | grep -o '[0-9]*$' | head -1)
        xwayland=$(grep -o 'listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*$')
        [ -n "$output" ] && [ -n "$xwayland" ] ||
            { echo "weston with XWayland did not start: $(cat "$work/weston.log")"; exit 1; }
        command -v xdotool >/dev/null && xdotool mousemove 0 0
        echo "== Wayland (nested Weston 1400 x 1100, scale 1, XWayland on $xwayland)"
        "$measure" --runs "$runs" --window "$output" "$probe" \
            -- "the game (its Wayland window)" DISPLAY= WAYLAND_DISPLAY=runes-first-frame \
            "$runes" --window \
            -- "plain SDL (XWayland)" DISPLAY="$xwayland" WAYLAND_DISPLAY= "$plain" 1280x960 \
            -- "the game (SDL, XWayland)" DISPLAY="$xwayland" WAYLAND_DISPLAY= "$runes" --window \
            ${baseline:+-- "the baseline (its Wayland window)" DISPLAY= \
                WAYLAND_DISPLAY=runes-first-frame "$baseline" --window}
        kill "$weston_pid" && wait "$weston_pid" 2>/dev/null
        weston_pid=
        ;;
    esac
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    wm_pid=
    kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    rm -f "$work/display"
done
