#!/usr/bin/env bash
# The MSI under Wine: a quiet install for this user alone puts both programs, the licence and the
# read-me into %LOCALAPPDATA%\Programs\Rune Orvex, a Start-menu entry and the folder on the
# user's PATH, where cmd finds runes.com as `runes` and it plays headless; the uninstall takes all
# of it away again. Run by CTest: msi_install.sh MSI (77: skipped).
set -u
source "$(dirname "$0")/wine.sh"
require_tools "$wine_packages" wine
msi=$1
[ -s "$msi" ] || { echo "FAIL: $msi is not built (make windows-package)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
user="$WINEPREFIX/drive_c/users/$(id -un)"
folder="$user/AppData/Local/Programs/Rune Orvex"
shortcut="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Rune Orvex.lnk"

fail() {
    echo "FAIL: $*"
    exit 1
}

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

wine reg add 'HKCU\Environment' /v PATH /t REG_EXPAND_SZ /d 'C:\tools' /f </dev/null >/dev/null 2>&1
inventory >"$work/before.txt"
wine msiexec /i "$msi" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /i ended with $?"
for file in runes.exe runes.com LICENSE.txt README.txt; do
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

wine msiexec /x "$msi" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /x ended with $?"
inventory >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/left.txt" ||
    fail "the uninstall left or took something: $(head -8 "$work/left.txt")"
echo "the MSI installed, played and went again without a trace"
