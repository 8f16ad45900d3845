#!/usr/bin/env bash
# The zip as a player unpacks it: both programs, the licence, the read-me, and the Windows page
# as plain text, which the read-me points to along with where the source lives; the page holds no
# Markdown marks. Run by CTest: zip_contents.sh ZIP.
set -u
zip=$1
[ -s "$zip" ] || { echo "FAIL: $zip is not built (make windows-package)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip") || { echo "FAIL: cannot unpack $zip"; exit 1; }
folder="$work/$(basename "$zip" .zip)"

fail() {
    echo "FAIL: $*"
    exit 1
}

for file in runes.exe runes.com LICENSE.txt README.txt WINDOWS.txt; do
    [ -s "$folder/$file" ] || fail "the zip has no $file"
done
grep -q 'WINDOWS.txt beside this file' "$folder/README.txt" || fail "README.txt does not name WINDOWS.txt"
grep -q 'docs/windows.md of the runes source' "$folder/README.txt" || fail "README.txt does not say where the page comes from"
head -1 "$folder/WINDOWS.txt" | grep -q 'docs/windows.md of the runes source' ||
    fail "WINDOWS.txt does not say where it comes from"
grep -qx 'Playing on Windows' "$folder/WINDOWS.txt" || fail "WINDOWS.txt is not the Windows page"
marks=$(grep -n -e '](' -e '`' -e '\*\*' -e '^#' -e '^|' "$folder/WINDOWS.txt")
[ -z "$marks" ] || fail "WINDOWS.txt keeps Markdown marks: $(head -3 <<<"$marks")"
echo "the zip holds the programs, the licence, the read-me and the Windows page as text"
