#!/usr/bin/env bash
# The built program prompting on a real X server with two equal 1080p monitors, the
# talent window showing: grabs of the screen taken while the script scrolls show the talent's text
# moved by whole pixels and nothing else (every row of text the same, pixel for pixel, as a row of
# the grab before it), and, in each grab, the line at the talent's arrow is the line at the
# operator's. A drawing path that moved the picture by a fraction of a pixel, left stale pixels
# behind or let the talent fall behind the operator fails here.
#   prompt_motion_two_screens.sh ORVANE SCRIPT WORKDIR TWO_SCREEN_X
# Exits 77 (skipped) only when the X server, its dummy driver or the X tools cannot be had.
set -euo pipefail

orvane=$1
script=$2
work=$3
two_screen_x=$4
motion="$(dirname "$0")/prompt_motion.py"

source "$(dirname "$0")/two_screen_x.bash"
two_screen_require compare identify python3

rm -rf "$work"
mkdir -p "$work"
fresh_settings
# Numbered lines of different widths, so that no stretch of the script looks like another and a
# shift between two grabs is told by the text alone.
python3 - "$work/Script.ovdocument/Content.rtfd/TXT.rtf" <<'PY'
import sys
lines = ["%04d %s" % (i, "Wm " * ((i * 7) % 19 + 2)) for i in range(3000)]
with open(sys.argv[1], "w") as f:
    f.write("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n\\f0\\fs96 ")
    f.write("\\par\n".join(lines) + "}\n")
PY

talent_area="1920x1080+1920+0"
operator_area="1920x1080+0+0"
start_x 1920x1080 1920x1080
talent_x=1920
talent_width=1920
start_orvane motion
await "the talent window to cover exactly the talent monitor (1920,0 1920x1080)" 60 covers "1920 0 1920 1080"
xdotool windowfocus --sync "$operator"
enter_prompt_mode motion "$operator_area"
xdotool key --clearmodifiers space
await_motion "Space to start the talent window scrolling" 60 started "$talent_area"

# Grabs back to back: each is the whole screen at one moment, both monitors at once.
for i in 1 2 3 4 5 6; do
  shot "moving$i"
done
xdotool key --clearmodifiers space

moved=0
for i in 1 2 3 4 5; do
  result=$(python3 "$motion" step "$work/moving$i.png" "$work/moving$((i + 1)).png" "$talent_area") ||
    fail "grabs $i and $((i + 1)): $result"
  read -r rows matched <<<"$result"
  echo "grabs $i and $((i + 1)): the talent's text moved $rows rows; rows of text the same after the move: $matched"
  awk -v m="$matched" 'BEGIN { exit !(m >= 0.99) }' ||
    fail "grabs $i and $((i + 1)): the talent's text did not move by whole pixels (only $matched of its rows match at the best shift, $rows rows)"
  [ "$rows" -ge 0 ] || fail "grabs $i and $((i + 1)): the talent's text moved back ($rows rows)"
  moved=$((moved + rows))
done
[ "$moved" -gt 0 ] || fail "the talent's text did not move over six grabs"

for i in 1 2 3 4 5 6; do
  result=$(python3 "$motion" line "$work/moving$i.png" "$operator_area" "$talent_area") ||
    fail "grab $i: $result"
  read -r a b shift mismatch <<<"$result"
  echo "grab $i: operator arrow at row $a, talent arrow at row $b, the talent's text $shift rows lower (mismatch $mismatch)"
  awk -v m="$mismatch" 'BEGIN { exit !(m < 0.2) }' ||
    fail "grab $i: the talent's lines do not match the operator's anywhere near the arrow"
  # One tick apart at most: the two windows are drawn one after the other.
  awk -v a="$a" -v b="$b" -v s="$shift" 'BEGIN { d = b - a - s; exit !(d > -8 && d < 8) }' ||
    fail "grab $i: the talent's arrow is $(awk -v a="$a" -v b="$b" -v s="$shift" 'BEGIN { print b - a - s }') rows off the line the operator's arrow marks"
done

xdotool key --clearmodifiers Escape
quit_orvane
echo "passed"
