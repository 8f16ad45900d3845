#!/usr/bin/env bash
# Installs the freshly built .deb with apt-get (so its declared dependencies are resolved),
# checks what it put on the system, plays the installed program headless, then removes it.
# Needs root or sudo: tools/check_package.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

shopt -s nullglob
packages=("$build"/runes_*.deb)
if [ "${#packages[@]}" -ne 1 ]; then
  echo "check_package: expected one runes_*.deb in $build, found ${#packages[@]}" >&2
  exit 1
fi
package=$(realpath "${packages[0]}")
echo "check_package: $(basename "$package") depends on: $(dpkg-deb -f "$package" Depends)"

removed=
remove() { [ -n "$removed" ] || as_root apt-get remove -y -qq runes >/dev/null 2>&1; removed=1; }
trap remove EXIT
log=$(mktemp)
if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
rm -f "$log"

version=$(dpkg-deb -f "$package" Version)
test "$(/usr/bin/runes --version)" = "runes $version"
for file in /usr/share/man/man6/runes.6.gz /usr/share/applications/runes.desktop \
            /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/runes.png; do
  test -s "$file" || { echo "check_package: $file is missing" >&2; exit 1; }
done
shots=$(mktemp -d)
status=0
/usr/bin/runes --headless --keys '  2  7 ' --clock 12:00:30.00 --snapshots "$shots" || status=$?
count=$(ls "$shots" | wc -l)
rm -rf "$shots"
if [ "$status" -ne 0 ] || [ "$count" -ne 7 ]; then
  echo "check_package: the installed runes ended with $status after $count pages" >&2
  exit 1
fi
remove
if [ -e /usr/bin/runes ]; then echo "check_package: runes is still installed" >&2; exit 1; fi
echo "check_package: installed, played a one-rune reading headless, removed"
