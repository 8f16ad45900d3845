#!/usr/bin/env bash
# The window's choices on a Wayland desktop, side by side in a nested Weston (X11 back end on
# Xvfb, pixman renderer) with XWayland, at output scales 1, 2 and 3: the game's own Wayland
# window, SDL through XWayland and SDL's Wayland driver (OpenGL). For each: threads, peak memory,
# CPU over a key held for 5 s at the menu (each repeat a new page) and the colours in a crop of
# the title page's two-colour prompt, against those of the headless snapshot at the buffer's
# size. Needs weston, xwayland, xvfb, xdotool, imagemagick, perl.
# Run: bench/wayland_bench.sh [BUILD_DIR]   (SCALES="1 2 3", WINDOWS="native xwayland sdl-wayland")
set -u
build=${1:-build}
runes=$(realpath "$build/runes")
scales=${SCALES:-1 2 3}
windows=${WINDOWS:-native xwayland sdl-wayland}
hold_seconds=5
source "$(dirname "$0")/../tests/e2e/xvfb.sh"
weston_pid=
trap 'kill -9 $weston_pid 2>/dev/null; cleanup' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Colours in a crop 120 x 45 units at the top left of the prompt's yellow.
prompt_colours() {
    local scale=$2
    convert "$1" ppm:- | perl -e '
        my $s = shift; local $/; my $ppm = <STDIN>;
        $ppm =~ s/^P6\s+(\d+)\s+(\d+)\s+\d+\s//s or die; my ($w, $h) = ($1, $2);
        my ($x0, $y0) = (1e9, 1e9);
        for my $y (0 .. $h - 1) { for my $x (0 .. $w - 1) {
            my ($r, $g, $b) = unpack("C3", substr($ppm, 3 * ($y * $w + $x), 3));
            if ($r > 200 && $g > 200 && $b < 140) { $y0 = $y if $y < $y0; $x0 = $x if $x < $x0 } } }
        my %seen;
        for my $y ($y0 .. $y0 + 45 * $s - 1) { last if $y >= $h; for my $x ($x0 .. $x0 + 120 * $s - 1) {
            last if $x >= $w; $seen{substr($ppm, 3 * ($y * $w + $x), 3)} = 1 } }
        print scalar(keys %seen), "\n";' "$scale"
}

cpu_ns() {
    local total=0
    for task in /proc/"$1"/task/*; do
        read -r ns _ <"$task/schedstat"
        total=$((total + ns))
    done
    echo "$total"
}

measure() {
    local window=$1 scale=$2 output=$3
    local environment=(DISPLAY=)
    case $window in
        xwayland) environment=(DISPLAY="$xwayland" WAYLAND_DISPLAY=) ;;
        sdl-wayland) environment=(DISPLAY= SDL_VIDEODRIVER=wayland) ;;
    esac
    env "${environment[@]}" "$runes" --window --clock 12:00:30.00 2>/dev/null &
    game_pid=$!
    sleep 3
    local threads
    threads=$(ls /proc/$game_pid/task | wc -l)
    import -window "$output" "$work/shot.png"
    local colours
    colours=$(prompt_colours "$work/shot.png" "$scale")
    xdotool key space && sleep 1 && xdotool key space && sleep 1
    local before after
    before=$(cpu_ns "$game_pid")
    xdotool keydown x && sleep "$hold_seconds" && xdotool keyup x && sleep 1
    after=$(cpu_ns "$game_pid")
    local peak
    peak=$(awk '/VmHWM/ {print $2}' /proc/$game_pid/status)
    kill "$game_pid" && wait "$game_pid" 2>/dev/null
    game_pid=
    # Weston repeats 40 keys a second after 400 ms.
    local keys=$((1 + (hold_seconds * 1000 - 400) * 40 / 1000))
    printf '  %-11s threads %2d, peak %4d MB, %6d us a held key, %3d colours in the prompt\n' \
        "$window" "$threads" $((peak / 1024)) $(((after - before) / 1000 / keys)) "$colours"
}

for scale in $scales; do
    # 640 x 500 units: the window is 640 x 480 units, that many pixels times the scale.
    width=$((640 * scale)) height=$((500 * scale))
    rm -f "$work/display"
    start_xvfb "$((width + 100))x$((height + 100))x24"
    weston --backend=x11-backend.so --use-pixman --width=640 --height=500 --scale="$scale" \
        --xwayland --socket=runes-bench --no-config --idle-time=0 --log="$work/weston-$scale.log" &
    weston_pid=$!
    for _ in $(seq 100); do
        grep -q 'xserver listening' "$work/weston-$scale.log" 2>/dev/null && break
        sleep 0.1
    done
    export WAYLAND_DISPLAY=runes-bench
    output=$(grep -o 'window id [0-9]*' "$work/weston-$scale.log" | grep -o '[0-9]*$' | head -1)
    xwayland=$(grep -o 'listening on display :[0-9]*' "$work/weston-$scale.log" | grep -o ':[0-9]*$')
    xdotool mousemove 0 0
    rm -rf "$work/reference"
    "$runes" --headless --keys "" --clock 12:00:30.00 --snapshots "$work/reference" \
        --snapshot-size "$((640 * scale))x$((480 * scale))" >/dev/null 2>&1
    echo "output scale $scale ($width x $height pixels), snapshot at the buffer's size:" \
        "$(prompt_colours "$work/reference/0001.png" "$scale") colours in the prompt"
    for window in $windows; do
        measure "$window" "$scale" "$output"
    done
    kill "$weston_pid" && wait "$weston_pid" 2>/dev/null
    weston_pid=
    kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
done
