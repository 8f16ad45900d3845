#!/usr/bin/env bash
# Makes the README's pictures with the game's own headless platform, from one fixed key script
# and clock, so they can be made again after any change: tools/make_pictures.sh [OUT] [BINARY]
set -euo pipefail
usage="usage: tools/make_pictures.sh [OUT [BINARY]]   (default: docs/pictures build/runes)"
case "${1:-}" in
  -h | --help) echo "$usage"; exit 0 ;;
  -*) echo "make_pictures: unknown option '$1'; $usage" >&2; exit 2 ;;
esac
[ $# -le 2 ] || { echo "make_pictures: too many arguments; $usage" >&2; exit 2; }
out=${1:-docs/pictures}
binary=${2:-build/runes}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Start-up, then every menu entry once, each page seen through, then the exit page.
keys='  2  3    4       1 5  6  7 '
status=0
# 640 x 480: the 4:3 shape the screen had on the monitors of its time, as the window shows it.
"$binary" --headless --keys "$keys" --clock 21:12:30.00 --snapshots "$work" --snapshot-size 640x480 ||
  status=$?
if [ "$status" -ne 0 ]; then
  echo "make_pictures: the run ended with status $status, not through the exit page" >&2
  exit 1
fi

# Snapshot number -> picture name, in the order the script shows the pages.
pictures=(
  0001:title 0002:chart 0003:menu
  0005:one-rune-reading
  0010:three-rune-reading
  0015:six-rune-reading
  0020:how-to-play
  0025:history
  0028:exit
)
mkdir -p "$out"
for entry in "${pictures[@]}"; do
  cp "$work/${entry%%:*}.png" "$out/${entry#*:}.png"
done
echo "make_pictures: ${#pictures[@]} pictures in $out"
