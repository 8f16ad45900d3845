#!/usr/bin/env bash
# The Windows package from the windows build: BUILD_DIR/runes-VERSION-windows-x86_64.zip (both
# programs, the licence, a short read-me, the Windows page as text) and the MSI of the same
# files, with its dialogs, made with wixl and msitools. Run by make windows-package.
set -euo pipefail
usage="usage: tools/windows_package.sh BUILD_DIR"
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
    -*) echo "windows_package.sh: unknown option '$1'; $usage" >&2; exit 2 ;;
    "") echo "windows_package.sh: no build folder; $usage" >&2; exit 2 ;;
esac
build=$1
name=$(cat "$build/package-name.txt")
rm -rf "$build/package" "$build/$name.zip" "$build/$name.msi"
mkdir -p "$build/package"
cmake --install "$build" --prefix "$build/package/$name" --strip >/dev/null
source_dir=$(dirname "$0")/..
# The Windows page goes beside the programs as plain text, as the zip holds no docs/ folder.
awk -v source=docs/windows.md -f "$source_dir/tools/markdown_text.awk" "$source_dir/docs/windows.md" \
    >"$build/package/$name/WINDOWS.txt"
(cd "$build/package" && cmake -E tar cf "../$name.zip" --format=zip "$name")

(cd "$build" && wixl --arch x64 --output "$name.msi" runes.wxs)
# wixl has no Environment element: the folder goes on the user's PATH through a table of its own
# (appended to what is there, "[~];", and taken out again on uninstall, "=-") and the two actions
# that the Windows Installer runs for it.
printf '%s\n' "Environment	Name	Value	Component_" "s72	l255	L255	s72" \
    "Environment	Environment" "PathEntry	=-PATH	[~];[INSTALLDIR]	Programs" \
    >"$build/package/Environment.idt"
msibuild "$build/$name.msi" -i "$build/package/Environment.idt" \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)" \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)"

# The installer's dialogs, which wixl does not write: a welcome with the licence, a progress, a
# finish, and the end of a cancelled or failed setup (data/windows/installer, one table a file).
# The licence is shown as the RTF its control takes: one paragraph a block of LICENSE. The
# removal is asked before the costing, which takes REMOVE into the features' states.
export LICENCE_RTF
LICENCE_RTF=$(awk 'BEGIN { printf "%s", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}\\f0\\fs16 " }
    { gsub(/[\\{}]/, "\\\\&") }
    /^$/ { if (text != "") printf "%s%s", text, "\\par\\par "; text = ""; next }
    { text = text (text == "" ? "" : " ") $0 }
    END { printf "%s}", text }' "$source_dir/LICENSE")
tables="$build/package/installer"
mkdir -p "$tables"
for table in "$source_dir"/data/windows/installer/*.idt; do
    awk '{ at = index($0, "@LICENCE_RTF@")
        if (at) $0 = substr($0, 1, at - 1) ENVIRON["LICENCE_RTF"] substr($0, at + 13); print }' \
        "$table" >"$tables/$(basename "$table")"
done
imports=()
for table in "$tables"/*.idt; do imports+=(-i "$table"); done
ui_sequence() { echo "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('$1', '$2', $3)"; }
property() { echo "INSERT INTO Property (Property, Value) VALUES ('$1', '$2')"; }
msibuild "$build/$name.msi" "${imports[@]}" \
    -q "$(ui_sequence WelcomeDlg 'NOT Installed' 1230)" \
    -q "$(ui_sequence MaintenanceDlg Installed 750)" \
    -q "$(ui_sequence ProgressDlg '' 1280)" \
    -q "$(ui_sequence ExitDlg '' -1)" \
    -q "$(ui_sequence UserExitDlg '' -2)" \
    -q "$(ui_sequence FatalErrorDlg '' -3)" \
    -q "$(property DefaultUIFont RunesNormal)" \
    -q "$(property ARPNOMODIFY 1)" \
    -q "$(property ARPNOREPAIR 1)"
# A rebuild of the same version replaces the installed one, as a newer version does: wixl's
# MajorUpgrade finds the versions below this one, and its row is written anew to take this one in
# too (VersionMaxInclusive, 512; Attributes is part of the row's key, so it cannot be updated).
read -r code highest attributes <<<"$(msiinfo export "$build/$name.msi" Upgrade | tr -d '\r' |
    awk -F '\t' 'NR > 3 && $7 == "WIX_UPGRADE_DETECTED" { print $1, $3, $5 }')"
msibuild "$build/$name.msi" \
    -q "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'" \
    -q "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES
        ('$code', '$highest', $((attributes | 512)), 'WIX_UPGRADE_DETECTED')"
ls -l "$build/$name.zip" "$build/$name.msi"
