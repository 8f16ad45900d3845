#!/usr/bin/env bash
# The MSI under Wine on the run's X server. Its tables hold the dialogs, the licence and the
# upgrade rule. Opened as a player opens it, it shows a welcome with the licence, a progress and
# a finish, each kept as a screenshot beside the MSI (msi-dialogs/); Enter on the welcome and the
# finish goes through to the end,
# and the game is installed for this user alone: both programs, the licence, the read-mes, a
# Start-menu entry and the folder on the user's PATH, where cmd finds runes.com as `runes` and it
# plays headless. A rebuild of the same version, installed quietly (/qn, which shows nothing),
# replaces it, leaving one entry in the list of programs. Opened again, the MSI offers to remove
# it; that removal, and msiexec /x, take all of it away.
# Run by CTest: msi_install.sh MSI (77: skipped).
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine xdotool import
msi=$1
[ -s "$msi" ] || { echo "FAIL: $msi is not built (make windows-package)"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "FAIL: the run's X server did not start"; exit 1; }
work=$(mktemp -d)
installer=
trap '[ -n "$installer" ] && kill "$installer" 2>/dev/null; rm -rf "$work"' EXIT
shots="$(dirname "$msi")/msi-dialogs"
rm -rf "$shots"
mkdir -p "$shots"
user="$WINEPREFIX/drive_c/users/$(id -un)"
folder="$user/AppData/Local/Programs/Rune Orvex"
shortcut="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Rune Orvex.lnk"
title='^Rune Orvex Setup$'

fail() {
    echo "FAIL: $*"
    exit 1
}

# The table as text, without its three heading lines.
table() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4; }

# The user's PATH entries, one a line, as the registry holds them.
user_path() {
    wine reg query 'HKCU\Environment' /v PATH </dev/null 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *PATH *REG_[A-Z_]* *//p' | tr ';' '\n' | sed '/^$/d'
}

# Everything under the user's folder and the registry key of the game, before and after; the
# Windows Installer's own folder for its per-user records stays, when empty.
inventory() {
    (cd "$user" && find . \( -path ./AppData/Roaming/Microsoft/Installer -empty \) -prune -o -print |
        sort)
    wine reg query 'HKCU\Software\Rune Orvex' </dev/null 2>/dev/null | tr -d '\r'
    user_path
}

# The programs the system lists as installed (what Apps shows), one a line.
installed_programs() { wine uninstaller --list </dev/null 2>/dev/null | tr -d '\r' | grep 'Rune Orvex'; }

# The tables: every dialog in the sequence that a full install runs, the licence in the welcome,
# and an upgrade rule that takes in the same version.
sequence=$(table "$msi" InstallUISequence)
for dialog in WelcomeDlg MaintenanceDlg ProgressDlg ExitDlg UserExitDlg FatalErrorDlg; do
    grep -q "^$dialog"$'\t' <<<"$sequence" || fail "the install's sequence has no $dialog"
    table "$msi" Dialog | grep -q "^$dialog"$'\t' || fail "no dialog $dialog"
done
table "$msi" Control | grep -q "^WelcomeDlg"$'\t'"Licence.*Permission is hereby granted" ||
    fail "the welcome does not show the licence"
attributes=$(table "$msi" Upgrade | awk -F '\t' '$7 == "WIX_UPGRADE_DETECTED" { print $5 }')
[ $((attributes & 512)) = 512 ] || fail "the upgrade leaves the same version out ($attributes)"

# msiexec /i MSI as a player opens it, with its dialogs. Its log names each dialog as it comes,
# which tells a finish from the progress before it; each dialog is a window of its own, taken
# once it is the one window of the setup and was not seen before.
log="$work/setup.log"
open_with_dialogs() {
    rm -f "$log"
    seen=" "
    wine msiexec /i "$1" /l*v "$(winepath -w "$log" 2>/dev/null)" </dev/null >/dev/null 2>&1 &
    installer=$!
}
end_of_dialogs() {
    wait "$installer"
    local status=$?
    installer=
    [ "$status" = 0 ] || fail "msiexec /i with its dialogs ended with $status"
}
newest_window() {
    local found
    found=$(xdotool search --name "$title" 2>/dev/null)
    [ "$(wc -w <<<"$found")" = 1 ] && [[ "$seen" != *" $found "* ]] && echo "$found"
}
wait_for_dialog() {
    for _ in $(seq 300); do
        if grep -aq "Action start [0-9:]*: $1\." "$log" 2>/dev/null && window=$(newest_window); then
            seen+="$window "
            return 0
        fi
        kill -0 "$installer" 2>/dev/null || fail "msiexec ended before the dialog $1"
        sleep 0.1
    done
    fail "no dialog $1 came"
}
# A screenshot of the dialog once it is drawn: its text has more colours than a bare window.
shoot() {
    for _ in $(seq 50); do
        import -window "$window" "$shots/$1.png" 2>/dev/null &&
            [ "$(convert "$shots/$1.png" -format %k info:)" -gt 16 ] && return 0
        sleep 0.1
    done
    fail "the dialog $1 stayed blank"
}
press_enter() { xdotool windowfocus --sync "$window" key --window "$window" Return; }

wine reg add 'HKCU\Environment' /v PATH /t REG_EXPAND_SZ /d 'C:\tools' /f </dev/null >/dev/null 2>&1
inventory >"$work/before.txt"
open_with_dialogs "$msi"
wait_for_dialog WelcomeDlg
shoot welcome
[ ! -e "$folder" ] || fail "the welcome had not been answered, yet the game was installed"
press_enter
wait_for_dialog ProgressDlg
shoot progress
wait_for_dialog ExitDlg
shoot finish
[ -s "$folder/runes.exe" ] || fail "the finish came, but runes.exe is not installed"
press_enter
end_of_dialogs
for file in runes.exe runes.com LICENSE.txt README.txt WINDOWS.txt; do
    [ -s "$folder/$file" ] || fail "$file was not installed in $folder"
done
[ -s "$shortcut" ] || fail "no Start-menu entry"
user_path | grep -qx 'C:\\tools' || fail "the PATH lost what it had: $(user_path | tr '\n' ';')"
user_path | grep -q 'AppData\\Local\\Programs\\Rune Orvex' ||
    fail "the folder is not on the PATH: $(user_path | tr '\n' ';')"

# Typed as `runes` in a console, the .com is found first and plays.
printf '  7 \n' >"$work/keys.txt"
(cd "$work" && wine cmd /c runes --headless --keys-file keys.txt --snapshots shots \
    </dev/null >/dev/null 2>&1)
status=$?
[ "$status" = 0 ] || fail "the installed runes ended with $status, not 0"
[ "$(ls "$work/shots" | wc -l)" = 4 ] || fail "the installed runes made $(ls "$work/shots" | wc -l) pictures, not 4"

# A rebuild of the same version: what make windows-package makes anew, a product and a package
# code of its own. Installed quietly, with no dialog at all, it takes the first one's place.
rebuilt="$work/rebuilt.msi"
cp "$msi" "$rebuilt"
new_code() { printf '{%s}' "$(tr a-f A-F </proc/sys/kernel/random/uuid)"; }
summary=$(msiinfo suminfo "$msi" | tr -d '\r')
field() { sed -n "s/^$1: //p" <<<"$summary"; }
msibuild "$rebuilt" -q "UPDATE Property SET Value = '$(new_code)' WHERE Property = 'ProductCode'" \
    -s "$(field Subject)" "$(field Author)" "$(field Template)" "$(new_code)" ||
    fail "cannot make the rebuilt MSI"
wine msiexec /i "$rebuilt" /qn </dev/null >/dev/null 2>&1 &
installer=$!
while kill -0 "$installer" 2>/dev/null; do
    xdotool search --name "$title" >/dev/null 2>&1 && fail "msiexec /qn showed a dialog"
    sleep 0.1
done
wait "$installer" || fail "msiexec /i of the rebuilt MSI ended with $?"
installer=
[ "$(installed_programs | wc -l)" = 1 ] ||
    fail "the programs installed are: $(installed_programs | tr '\n' ' ')"
[ -s "$folder/runes.exe" ] || fail "the rebuilt MSI left no runes.exe"

# Opened again, the MSI offers to remove the game, and Remove takes all of it away.
open_with_dialogs "$rebuilt"
wait_for_dialog MaintenanceDlg
shoot remove
press_enter
wait_for_dialog ProgressDlg
wait_for_dialog ExitDlg
shoot removed
press_enter
end_of_dialogs
[ -z "$(installed_programs)" ] || fail "still listed after the removal: $(installed_programs)"
inventory >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/left.txt" ||
    fail "the removal left or took something: $(head -8 "$work/left.txt")"

# And so does the uninstall of Apps and the console, msiexec /x.
wine msiexec /i "$msi" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /i /qn ended with $?"
wine msiexec /x "$msi" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /x ended with $?"
inventory >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/left.txt" ||
    fail "the uninstall left or took something: $(head -8 "$work/left.txt")"
echo "the MSI's dialogs installed the game, a rebuild replaced it, and it went without a trace"
