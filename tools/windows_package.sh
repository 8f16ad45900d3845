#!/usr/bin/env bash
# The Windows package from the windows build: BUILD_DIR/runes-VERSION-windows-x86_64.zip (both
# programs, the licence, a short read-me) and the MSI of the same files, made with wixl and
# msitools. Run by make windows-package.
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
ls -l "$build/$name.zip" "$build/$name.msi"
