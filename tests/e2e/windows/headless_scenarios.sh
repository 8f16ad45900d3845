#!/usr/bin/env bash
# runes.com headless under Wine against the Linux build: every page of the game (title, chart,
# menu, how-to, both bibliography and history pages, the invalid selection, each reading's intro,
# all 24 rune pages over six fixed clocks, the exit page), at the screen's size and scaled, with
# the same picture names, pixels, messages and exit statuses; and what Windows alone refuses.
# Run by CTest: headless_scenarios.sh RUNES_COM LINUX_RUNES SAME_PICTURES (77: skipped).
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine
windows=$1
linux=$2
same_pictures=$3
for built in "$linux" "$same_pictures"; do
    [ -x "$built" ] || { echo "FAIL: $built is not built (make build)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Both programs with the same options, each into a snapshot folder of its own when asked; their
# statuses, standard output and error lines (Windows ends its lines with CR LF) are compared, the
# system's own reason at the end of a line left out where the systems word it differently.
# scenario NAME STATUS [--pictures | --system-reason] OPTIONS...
scenario() {
    local name=$1 status=$2
    shift 2
    local pictures=() reason='$'
    if [ "$1" = --pictures ]; then
        pictures=(--snapshots)
        shift
    elif [ "$1" = --system-reason ]; then
        reason=': [^:]*$'
        shift
    fi
    local linux_options=("$@") windows_options=("$@")
    [ ${#pictures[@]} -gt 0 ] && linux_options+=(--snapshots "$name.linux")
    [ ${#pictures[@]} -gt 0 ] && windows_options+=(--snapshots "$name.windows")
    "$linux" "${linux_options[@]}" >"$name.linux.out" 2>"$name.linux.err"
    local linux_status=$?
    wine "$windows" "${windows_options[@]}" </dev/null >"$name.windows.out" 2>"$name.windows.raw"
    local windows_status=$?
    sed -i "s/$reason//" "$name.linux.err"
    wine_lines <"$name.windows.raw" | tr -d '\r' | sed "s/$reason//" >"$name.windows.err"
    [ "$linux_status" = "$status" ] || fail "$name: Linux ended with $linux_status, not $status"
    [ "$windows_status" = "$status" ] || fail "$name: Windows ended with $windows_status, not $status"
    cmp -s "$name.linux.out" "$name.windows.out" || fail "$name: the output differs"
    cmp -s "$name.linux.err" "$name.windows.err" ||
        fail "$name: the messages differ: $(diff "$name.linux.err" "$name.windows.err" | head -4)"
    if [ ${#pictures[@]} -gt 0 ]; then
        local differences
        differences=$("$same_pictures" "$name.linux" "$name.windows") ||
            fail "$name: the pictures differ: $(head -3 <<<"$differences")"
        [ -n "$(ls "$name.linux")" ] || fail "$name: no pictures were made"
    fi
}

# Every page but the readings' runes, in one walk to the exit page.
scenario walk 0 --pictures --headless --keys '  1 5  6  x 7 ' --clock 12:00:30.00
scenario one_rune 3 --pictures --headless --keys '  2  ' --clock 12:00:30.00
scenario three_runes 3 --pictures --headless --keys '  3    ' --clock 12:00:30.00
# Six readings whose draws cover all 24 runes between them.
for seconds in 06 09 11 13 36 44; do
    scenario "six_runes_$seconds" 3 --pictures --headless --keys '  4       ' \
        --clock "12:00:$seconds.00"
done
# Scaled as windows show the screen: a whole multiple, an odd size, square pixels.
scenario scaled 3 --pictures --headless --keys '  3 ' --clock 12:00:30.00 --snapshot-size 1280x960
scenario odd_size 3 --pictures --headless --keys '  2 ' --clock 12:00:30.00 --snapshot-size 1003x777
scenario square 3 --pictures --headless --keys '  5' --clock 12:00:30.00 --snapshot-size 1280x700 \
    --square-pixels
# Keys by name at the menu: each is no selection.
scenario key_names 3 --pictures --headless --keys '  <Up> <Ctrl-C> <Alt-X> <F12> <Esc> <Ctrl-Break>' \
    --clock 12:00:30.00
# A key file written on Windows, its lines ended with CR LF.
printf '  1\r\n \r\n7 \r\n' >keys.txt
scenario key_file 0 --pictures --headless --keys-file keys.txt --clock 12:00:30.00
# A folder used before keeps only this run's pictures.
"$linux" --headless --keys '  1 5  6 ' --snapshots reused.linux >/dev/null 2>&1
wine "$windows" --headless --keys '  1 5  6 ' --snapshots reused.windows </dev/null >/dev/null 2>&1
scenario reused 3 --pictures --headless --keys '  7' --clock 12:00:30.00
# Mistakes, told in the same words.
scenario bad_key 2 --headless --keys '  <Foo>' --clock 12:00:30.00
scenario bad_clock 2 --headless --keys ' ' --clock 25:00:00.00
scenario no_script 2 --headless
scenario unknown_option 2 --colour
scenario missing_key_file 2 --system-reason --headless --keys-file missing.txt
: >not-a-folder
scenario file_as_folder 1 --system-reason --headless --keys ' ' --snapshots not-a-folder
scenario help 0 --help
scenario version 0 --version

# A folder a live run holds is refused to a second run, in one line naming the holder.
mkfifo keys.fifo
wine "$windows" --headless --keys-file - --snapshots busy <keys.fifo >/dev/null 2>&1 &
holder=$!
exec 7>keys.fifo  # the first run waits for its keys meanwhile
for _ in $(seq 100); do
    [ -f busy/0001.png ] && break
    sleep 0.1
done
wine "$windows" --headless --keys ' ' --snapshots busy </dev/null >busy.out 2>busy.raw
status=$?
lines=$(wine_lines <busy.raw | tr -d '\r')
[ "$status" = 1 ] || fail "a second run into a held folder ended with $status, not 1"
[[ "$lines" =~ ^"runes: the snapshot folder 'busy' is in use by another run (process "[0-9]+"); give each run a folder of its own"$ ]] ||
    fail "a second run into a held folder said: $lines"
exec 7>&-
wait "$holder"
[ -f busy/0001.png ] || fail "the holder's pictures went"

# A folder named beyond ASCII is made under that very name.
wine "$windows" --headless --keys ' ' --snapshots 'été-€' </dev/null >/dev/null 2>&1
[ -f 'été-€/0001.png' ] || fail "the snapshot folder 'été-€' was not made under its name"

# Windows alone: a device name is no folder and no journal, refused in one line (status 1).
for refused in '--snapshots NUL' '--snapshots con.png' '--journal CON' '--journal COM1.json'; do
    # shellcheck disable=SC2086
    wine "$windows" --headless --keys ' ' $refused </dev/null >refused.out 2>refused.raw
    status=$?
    lines=$(wine_lines <refused.raw | tr -d '\r')
    [ "$status" = 1 ] || fail "$refused ended with $status, not 1"
    if [ "$(wc -l <<<"$lines")" != 1 ] || [[ "$lines" != runes:*device* ]]; then
        fail "$refused said: $lines"
    fi
done

# One cause, one wording: a name too long for the file system is told in the system's words,
# the same for the snapshot folder, the journal and the key file.
long=$(printf 'n%.0s' $(seq 300))
reasons=$(for option in --snapshots --journal --keys-file; do
    keys=(--keys ' ')
    [ "$option" = --keys-file ] && keys=()
    wine "$windows" --headless "${keys[@]}" "$option" "$long" </dev/null 2>&1 >/dev/null |
        wine_lines | tr -d '\r' | sed 's/.*: //'
done | sort -u)
[ "$(wc -l <<<"$reasons")" = 1 ] || fail "a name too long is told in more than one wording: $reasons"

# Windows alone: names that Windows would change (a trailing blank or dot, in any part) are
# refused in one line (status 1) before anything is made, the journal not either.
mkdir names && cd names || exit 1
for refused in '--snapshots|spdir ' '--snapshots|spdir.' '--snapshots|sp. /shots' \
    '--journal|j.json.' '--journal|j.json '; do
    option=${refused%%|*} name=${refused#*|}
    other=(--journal j.json)
    [ "$option" = --journal ] && other=(--snapshots shots)
    wine "$windows" --headless --keys ' ' "${other[@]}" "$option" "$name" </dev/null \
        >refused.out 2>refused.raw
    status=$?
    lines=$(wine_lines <refused.raw | tr -d '\r')
    [ "$status" = 1 ] || fail "$option '$name' ended with $status, not 1"
    if [ "$(wc -l <<<"$lines")" != 1 ] || [[ "$lines" != runes:*"a blank or a dot"* ]]; then
        fail "$option '$name' said: $lines"
    fi
    made=$(ls -A | grep -v '^refused\.')
    [ -z "$made" ] || fail "$option '$name' left: $made"
    rm -rf ./*
done
cd .. || exit 1

[ "$failures" = 0 ] || exit 1
echo "every scenario gave the Linux build's pictures, messages and statuses"
