# A private Xvfb for one script, gone with it: `source xvfb.sh; start_xvfb WxHxD`.
# Sourced by the window tests and benchmarks; sets $work and $DISPLAY.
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
source "$(dirname "${BASH_SOURCE[0]}")/x_window.sh"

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

# Runs a command through perl, which tells a clean exit from death by a signal: it writes the
# command's pid to $work/pid, then "exit N" or "signal N" to $work/ended, and the command's
# standard error goes to $work/stderr. Sets $launcher_pid and $game_pid.
launch_watched() {
    rm -f "$work/pid" "$work/ended"
    perl -e '
        my $dir = shift;
        my $pid = fork() // die "fork: $!";
        if ($pid == 0) { exec { $ARGV[0] } @ARGV; exit 127 }
        open(my $out, ">", "$dir/pid.new") or die; print $out $pid; close $out;
        rename("$dir/pid.new", "$dir/pid");
        waitpid($pid, 0);
        my $how = ($? & 127) ? "signal " . ($? & 127) : "exit " . ($? >> 8);
        open($out, ">", "$dir/ended.new") or die; print $out $how; close $out;
        rename("$dir/ended.new", "$dir/ended");
    ' "$work" "$@" 2>"$work/stderr" &
    launcher_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/pid" ] && break
        sleep 0.05
    done
    game_pid=$(cat "$work/pid")
}

# Waits for the command that launch_watched started to end, and checks how it ended: $1 is
# "exit N" or "signal N", $2 says when, for the failure. Needs the script's fail().
expect_watched_end() {
    for _ in $(seq 200); do
        [ -s "$work/ended" ] && break
        sleep 0.05
    done
    [ -s "$work/ended" ] || fail "$2: the game is still running"
    wait "$launcher_pid"
    game_pid=
    launcher_pid=
    [ "$(cat "$work/ended")" = "$1" ] || fail "$2: the game ended with $(cat "$work/ended"), not $1"
}
