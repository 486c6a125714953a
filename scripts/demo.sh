#!/usr/bin/env bash
# A small pair of files that shows what the program does, written into DIR (make demo
# writes them into build/demo/ and opens them side by side). The right file is the left
# one with a few bytes replaced and a block inserted: the panes show the replaced bytes
# in red on lines otherwise blue, and every line after the insertion in red, as it is
# shifted; the list of differences (Ctrl+L) lines the files up again and shows the
# replacements and the one insertion.
#
#   scripts/demo.sh [DIR]      (default build/demo); prints the two files' names
set -euo pipefail
dir=${1:-build/demo}
mkdir -p "$dir"
left=$dir/left.bin
right=$dir/right.bin

# About 2 KiB: a line of text, then every byte value in order, eight times.
{
  printf 'Quorvel demo pair: every byte value follows.\n'
  for _ in 1 2 3 4 5 6 7 8; do
    for i in $(seq 0 255); do printf "\\$(printf '%03o' "$i")"; done
  done
} >"$left"

# The same with three bytes replaced (two side by side, one alone) and 40 bytes inserted
# at 0x500.
cp "$left" "$dir/right.tmp"
printf '\xde\xad' | dd of="$dir/right.tmp" bs=1 seek=$((0x98)) conv=notrunc status=none
printf '\xff' | dd of="$dir/right.tmp" bs=1 seek=$((0x2c3)) conv=notrunc status=none
{
  head -c $((0x500)) "$dir/right.tmp"
  printf 'INSERTED: forty bytes the left lacks. ##'
  tail -c +$((0x500 + 1)) "$dir/right.tmp"
} >"$right"
rm -f "$dir/right.tmp"
echo "$left"
echo "$right"
