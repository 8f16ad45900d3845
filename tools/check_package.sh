#!/usr/bin/env bash
# Checks the freshly built packages: each depends on what its files need (the packages of the
# libraries they link with, and runes-window on the runes program of its version), as dpkg
# finds when it installs the package alone into an empty root, and runes-window recommends the
# frame of SDL's Wayland window; lintian finds no error or warning in either, and each ships its
# copyright file and changelog. Then installs
# them with apt-get, one after the other, and plays each: runes alone (no recommends) must pull in
# no X, audio or Wayland library, play headless and say in one line that it has no window; with
# runes-window it plays in a window on Xvfb (when installed). Removes both at the end.
# Needs root or sudo. Used by `make package-test`.
set -euo pipefail
usage="usage: tools/check_package.sh [BUILD_DIR]   (default: build)"
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
    -*) echo "check_package: unknown option '$1'; $usage" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "check_package: too many arguments; $usage" >&2; exit 2; }
build=${1:-build}
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
say() { echo "check_package: $*"; }
fail() { echo "check_package: $*" >&2; exit 1; }

shopt -s nullglob
programs=("$build"/runes_*.deb)
windows=("$build"/runes-window_*.deb)
[ "${#programs[@]}" -eq 1 ] || fail "expected one runes_*.deb in $build, found ${#programs[@]}"
[ "${#windows[@]}" -eq 1 ] || fail "expected one runes-window_*.deb in $build, found ${#windows[@]}"
program=$(realpath "${programs[0]}")
window=$(realpath "${windows[0]}")
say "$(basename "$program") depends on: $(dpkg-deb -f "$program" Depends)"
say "$(basename "$window") depends on: $(dpkg-deb -f "$window" Depends)"
version=$(dpkg-deb -f "$program" Version)

# The package of the library file that a program or module links with by this name.
library_package() {
    local path owner
    path=$(ldconfig -p | awk -v name="$1" '$1 == name { print $NF; exit }')
    [ -n "$path" ] || fail "no library $1 on this system"
    # With /usr merged, dpkg knows each library under one of its two paths.
    for candidate in "$path" "/usr$path" "${path#/usr}" "$(realpath "$path")"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -1) && break
    done
    [ -n "$owner" ] || fail "no package ships $path"
    echo "${owner%%:*}"
}

# What a package's files need: the packages of the libraries its programs and modules link
# with, and what the table says beyond them. The window module is the runes program's, which
# loads it only when both are the same version.
declare -A k_more_needs=([runes]="" [runes-window]="runes")
needs_of() {
    local files libraries library more
    files=$(mktemp -d)
    dpkg-deb -x "$1" "$files"
    libraries=$(find "$files" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' _ {} \; \
        -exec objdump -p {} \; | awk '$1 == "NEEDED" { print $2 }' | sort -u)
    rm -rf "$files"
    for library in $libraries; do library_package "$library" || exit 1; done
    more=${k_more_needs[$(dpkg-deb -f "$1" Package)]}
    [ -z "$more" ] || echo "$more"
}

# What the package, installed alone into an empty root, is refused for: the packages that dpkg
# finds it depends on, as installing it on a fresh system would.
refused_alone() {
    local root
    root=$(mktemp -d)
    mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/triggers"
    touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
    as_root dpkg --root="$root" --log=/dev/null -i "$1" 2>&1 >/dev/null |
        sed -n 's/^ [^ ]* depends on \([^ ;]*\).*/\1/p' | sort -u
    as_root rm -rf "$root"
}

for deb in "$program" "$window"; do
    name=$(dpkg-deb -f "$deb" Package)
    refused=$(refused_alone "$deb")
    needs=$(needs_of "$deb" | sort -u)
    say "$name needs $(paste -sd ' ' <<<"$needs"); alone in an empty root, dpkg wants" \
        "$(paste -sd ' ' <<<"$refused")"
    missing=$(comm -23 <(echo "$needs") <(echo "$refused"))
    [ -z "$missing" ] || fail "$name needs $(paste -sd ' ' <<<"$missing") but does not depend on it"
done
# The module works only with the program of its own version.
dpkg-deb -f "$window" Depends | grep -q "^runes (= $version)\|, runes (= $version)" ||
    fail "runes-window does not depend on runes (= $version)"
# SDL's Wayland window has a frame only through libdecor's plugin, which SDL leaves out.
dpkg-deb -f "$window" Recommends | grep -q '\blibdecor-0-plugin-1-cairo\b' ||
    fail "runes-window does not recommend libdecor-0-plugin-1-cairo"
for deb in "$program" "$window"; do
    name=$(dpkg-deb -f "$deb" Package)
    docs=$(mktemp -d)
    dpkg-deb -x "$deb" "$docs"
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
        "$docs/usr/share/doc/$name/copyright" || fail "$name has no machine-readable copyright file"
    top=$(zcat "$docs/usr/share/doc/$name/changelog.gz" | head -1)
    rm -rf "$docs"
    [[ $top == "runes ($version) "* ]] ||
        fail "$name's changelog starts with '$top', not version $version: add an entry to data/changelog"
done

if command -v lintian >/dev/null; then
    # lintian warns that it runs as root, which is how this check installs packages.
    lintian --fail-on error,warning "$program" "$window" 2> >(grep -v 'root privileges' >&2) ||
        fail "lintian found errors or warnings (above)"
    say "lintian: no error or warning in either package"
elif [ "${CI:-}" = true ]; then
    fail "lintian is not installed"
else
    say "lintian is not installed (apt-get install lintian): the packages were not linted"
fi

removed=
remove() {
    [ -n "$removed" ] || as_root apt-get remove -y -qq runes-window runes >/dev/null 2>&1 || true
    removed=1
}
trap remove EXIT
install_package() {
    local log
    log=$(mktemp)
    if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >"$log" 2>&1; then
        cat "$log" >&2
        exit 1
    fi
    rm -f "$log"
}
expect_files() {
    for file in "$@"; do [ -s "$file" ] || fail "$file is missing"; done
}

# What runes depends on, all the way down: none of it may be a display, sound or desktop library.
depends=$(dpkg-deb -f "$program" Depends | sed 's/([^)]*)//g; s/[,|]/ /g')
# shellcheck disable=SC2086
pulled=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $depends | grep -v '^ ' | sort -u)
heavy=$(grep -E '^(libx|libsdl|libpulse|libasound|libwayland|libdecor|libgl|libegl|libdrm|libdbus)' \
    <<<"$pulled" || true)
[ -z "$heavy" ] || fail "runes would pull in: $(echo $heavy)"

install_package --no-install-recommends "$program"
test "$(/usr/bin/runes --version)" = "runes $version"
expect_files /usr/share/man/man6/runes.6.gz /usr/share/doc/runes/copyright
if command -v man >/dev/null; then
    man -w runes >/dev/null || fail "man does not find the installed manual page"
fi
if ldd /usr/bin/runes | grep -E 'SDL|libX|wayland|pulse|asound'; then
    fail "/usr/bin/runes maps display or sound libraries"
fi
shots=$(mktemp -d)
status=0
/usr/bin/runes --headless --keys '  2  7 ' --clock 12:00:30.00 --snapshots "$shots" || status=$?
count=$(ls "$shots" | wc -l)
rm -rf "$shots"
[ "$status" -eq 0 ] && [ "$count" -eq 7 ] ||
    fail "the installed runes ended with $status after $count pages"
status=0
said=$(/usr/bin/runes --window 2>&1) || status=$?
[ "$status" -eq 1 ] && [ "$said" = "runes: this installation has no window platform" ] ||
    fail "runes --window without runes-window ended with $status, saying '$said'"
say "runes alone: pulls in no display or sound library, played a one-rune reading headless"

install_package "$window"
expect_files /usr/share/applications/runes.desktop \
    /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/runes.png
dpkg -L runes-window | grep -q '^/usr/lib/.*runes/.*runes-window.so$' ||
    fail "the window module is not in the package's library folder"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    source "$(dirname "$0")/../tests/e2e/xvfb.sh"
    start_xvfb 1280x1024x24
    /usr/bin/runes --window --clock 12:00:30.00 2>"$work/stderr" &
    game_pid=$!
    shown=$(timeout 10 xdotool search --sync --name '^Rune Orvex$' | head -1) ||
        fail "the installed runes opened no window: $(cat "$work/stderr")"
    xdotool windowfocus --sync "$shown"
    xdotool key space space 7 space
    status=0
    wait "$game_pid" || status=$?
    game_pid=
    [ "$status" -eq 0 ] || fail "the installed window ended with $status: $(cat "$work/stderr")"
    say "with runes-window: played to the exit page in a window on Xvfb"
    played="runes headless and runes-window in a window on Xvfb"
else
    say "with runes-window: Xvfb or xdotool is not installed, the window was not played"
    played="runes headless only (the window was not played: no Xvfb or xdotool)"
fi
remove
[ ! -e /usr/bin/runes ] || fail "runes is still installed"
say "installed both, played $played, removed both"
