#!/usr/bin/env bash
# Ctrl+C while a headless run writes a picture: SNAPSHOT_INTERRUPTED writes one into a snapshot
# folder and has Ctrl+C come to its console meanwhile, in tmux, which gives Wine a console. The
# run must end by it with the picture whole and no temporary file left behind, as a signal ends a
# run on Linux. Run by CTest: snapshot_interrupted.sh SNAPSHOT_INTERRUPTED (77: skipped).
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine tmux
helper=$1
work=$(mktemp -d)
server="runes-interrupted-$$"
trap 'tmux -L "$server" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1

# Wine's own console ends the run some seconds after Ctrl+C.
tmux -L "$server" new-session -d -x 80 -y 24 \
    "trap : INT; wine '$helper' shots 2>helper.err; echo \$? >helper.status; sleep 60"
for _ in $(seq 600); do
    [ -s helper.status ] && break
    sleep 0.1
done
[ -s helper.status ] || { echo "FAIL: the run did not end within a minute of its Ctrl+C"; exit 1; }
said=$(wine_lines <helper.err)
[ -z "$said" ] || { echo "FAIL: the run was not ended by Ctrl+C: $said"; exit 1; }
left=$(ls -A shots)
[ "$left" = 0001.png ] || { echo "FAIL: the snapshot folder holds: $left"; exit 1; }
echo "Ctrl+C let the picture being written finish and left no temporary file"
