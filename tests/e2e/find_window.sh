# find_window SECONDS SEARCH...: the first window that `xdotool search SEARCH...` finds, waiting
# up to SECONDS for it to appear. xdotool's own --sync gives up at the first X error, which
# another client's window that vanishes in the middle of its search causes (Wine makes and drops
# helper windows as it starts), so this asks again instead.
find_window() {
    local seconds=$1 found
    shift
    for _ in $(seq $((seconds * 10))); do
        found=$(xdotool search "$@" 2>/dev/null | head -1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
