#!/usr/bin/env bash
# Many players at once: bench_sessions plays N games on pseudo-terminals for each N given
# (default 10 100 500), then a handful through a real sshd with the settings of data/ssh.
# Usage: bench/sessions.sh PATH_TO_RUNES PATH_TO_BENCH_SESSIONS [N]...   (make bench-sessions)
set -euo pipefail

runes=$(realpath "$1")
driver=$(realpath "$2")
shift 2
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 100 500)
settings=$(realpath "$(dirname "$0")/../data/ssh")
through_ssh=${SSH_SESSIONS:-5}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $(basename "$runes") maps" \
    "$(ldd "$runes" | grep -c '=>') shared libraries"
for n in "${counts[@]}"; do
    echo "== $n sessions on pseudo-terminals"
    "$driver" --sessions "$n" -- "$runes" --terminal
done

source "$(dirname "$0")/../tests/e2e/sshd.sh"
why=$(sshd_missing)
if [ -n "$why" ]; then
    echo "== no sessions through sshd: $why"
    exit 0
fi
work=$(mktemp -d)
trap 'stop_sshd; rm -rf "$work"' EXIT
write_sshd_settings >/dev/null
start_sshd >/dev/null
echo "== $through_ssh sessions through sshd on 127.0.0.1"
# The client sends the language, as a player's does; the game's pages are out once the client
# has been quiet for 20 ms after the game went back to waiting.
"$driver" --sessions "$through_ssh" --quiet 20 --games-below "$sshd_pid" -- \
    "$(command -v ssh)" "${client[@]:1}" -tt -o SendEnv=LANG "$player"
