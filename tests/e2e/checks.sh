# What the end-to-end scripts share: a check that fails counts the failure and lets the run go
# on, a wait for a condition, and what a tmux pane shows (through the script's own tmx).

failures=0
fail() {
    echo "FAIL [$1]: $2"
    failures=$((failures + 1))
}

# Waits up to ten seconds for a condition, checked every tenth of a second; gives up at once
# past $deadline (seconds of the run) where the script sets one.
eventually() {
    local tries
    for tries in $(seq 100); do
        "$@" && return 0
        [ $SECONDS -lt ${deadline:-86400} ] || return 1
        sleep 0.1
    done
    return 1
}

screen_of() { tmx capture-pane -p -t "$1" 2>/dev/null; }
shows() { screen_of "$1" | grep -qF -- "$2"; }
hides() { ! shows "$1" "$2"; }
has_file() { [ -s "$1" ]; }
