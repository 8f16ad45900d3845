# The Windows program and the Linux build side by side, each in a tmux server of its own, for the
# console tests: sourced after wine.sh. The run's files are in $work; each start has servers of
# its own, and every server of the run goes with it.
work=$(mktemp -d)
servers=()
started=()
cleanup() {
    local server
    for server in "${started[@]}"; do
        tmux -L "$server" kill-server 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
clock=12:00:30.00

fail() {
    echo "FAIL: $*"
    local side
    for side in windows linux; do
        [ -s "$work/$side.txt" ] && sed "s/^/  $side: /" "$work/$side.txt"
    done
    exit 1
}

# start_side_by_side COLUMNS ROWS WINDOWS_COMMAND LINUX_COMMAND: each command in a pane of that
# size, its standard error in $work/SIDE.err and its status, once it ends, in $work/SIDE.status.
start_side_by_side() {
    local columns=$1 rows=$2
    rm -f "$work"/*.status
    servers=("runes-windows-$$-${#started[@]}" "runes-linux-$$-${#started[@]}")
    started+=("${servers[@]}")
    tmux -L "${servers[0]}" new-session -d -x "$columns" -y "$rows" \
        "$3 2>'$work/windows.err'; echo \$? >'$work/windows.status'; sleep 60"
    tmux -L "${servers[1]}" new-session -d -x "$columns" -y "$rows" \
        "$4 2>'$work/linux.err'; echo \$? >'$work/linux.status'; sleep 60"
}

# Both panes' rows, in $work/windows.txt and $work/linux.txt; with TRIM set, without the blanks
# that end them (Wine's console pads its rows).
capture() {
    local side=0 name
    for name in windows linux; do
        tmux -L "${servers[side]}" capture-pane -p |
            if [ -n "${TRIM:-}" ]; then sed 's/ *$//'; else cat; fi >"$work/$name.txt"
        side=$((side + 1))
    done
}

# Types the keys (tmux's send-keys names) into both panes.
send() {
    local server
    for server in "${servers[@]}"; do
        tmux -L "$server" send-keys "$@"
    done
}

# expect_status STATUS WHEN: both games end (within ten seconds) with STATUS.
expect_status() {
    for _ in $(seq 100); do
        [ -s "$work/windows.status" ] && [ -s "$work/linux.status" ] && break
        sleep 0.1
    done
    [ "$(cat "$work/windows.status" 2>/dev/null)" = "$1" ] ||
        fail "$2: runes.com ended with '$(cat "$work/windows.status" 2>/dev/null)', not $1:" \
            "$(wine_lines <"$work/windows.err")"
    [ "$(cat "$work/linux.status" 2>/dev/null)" = "$1" ] ||
        fail "$2: the Linux build ended with '$(cat "$work/linux.status" 2>/dev/null)', not $1"
}
