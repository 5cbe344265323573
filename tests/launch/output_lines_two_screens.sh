#!/usr/bin/env bash
# The built program on a real X server with two equal monitors under openbox, the talent output on
# the second, with a script of one-line paragraphs in ten colours in turn: twice over, jumped to the
# second bookmark, prompted a little and back in Edit mode, the operator's and the talent's arrows
# point at the same line (the same colour, or a neighbour's). Then the talent monitor unplugged
# (xrandr) takes the talent window and the toolbar's Blank button with it; plugged in again, both
# come back: the toolbar is as it was before, Blank enabled.
#   output_lines_two_screens.sh ORVANE SAMPLE_SCRIPT WORKDIR TWO_SCREEN_X
# Exits 77 (skipped) only when the X server, its dummy driver or the X tools cannot be had.
set -euo pipefail

orvane=$1
sample=$2
work=$3
two_screen_x=$4
script=$work/Lines.ovdocument

source "$(dirname "$0")/two_screen_x.bash"
two_screen_require compare openbox xprop

rm -rf "$work"
mkdir -p "$work"

# The script's colours, "R G B" each; none is blue, so the arrow is the only blue on the page.
palette=("220 0 0" "0 150 0" "0 0 0" "240 140 0" "220 0 220" "140 70 20" "120 0 0" "128 128 128" "150 150 0"
  "255 100 150")
# 150 paragraphs of Ms, paragraph i in colour i % 10, with the sample's two bookmarks moved to
# paragraphs 20 and 60.
write_lines_script() {
  local i colors="" text="" length=0 first=0 second=0
  mkdir -p "$script/Content.rtfd"
  for i in "${!palette[@]}"; do
    set -- ${palette[$i]}
    colors+="\\red$1\\green$2\\blue$3;"
  done
  for ((i = 0; i < 150; i++)); do
    [ "$i" -eq 20 ] && first=$length
    [ "$i" -eq 60 ] && second=$length
    text+="\\cf$((i % 10 + 1)) MMMMMMMMMMMMMMMMMMMMMMMM"
    if [ "$i" -lt 149 ]; then text+=$'\\\n'; fi
    length=$((length + 25))
  done
  printf '{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n{\\colortbl;%s}\n\\pard\\f0\\fs60%s}\n' \
    "$colors" "$text" >"$script/Content.rtfd/TXT.rtf"
  sed -e "s|<string>0</string>|<string>$first</string>|" -e "s|<string>330</string>|<string>$second</string>|" \
    "$sample/Properties.plist" >"$script/Properties.plist"
}
write_lines_script
talent_x=1920
talent_width=1920
talent=1920x1080+1920+0

openbox_pid=
start_openbox() {
  openbox >"$work/openbox.log" 2>&1 &
  openbox_pid=$!
  trap 'kill "$openbox_pid" 2>/dev/null || true; report_exit $?; stop_all' EXIT
  await_window_manager openbox
}

# arrow_row SHOT GEOMETRY: the screen row through the middle of the blue arrow within GEOMETRY.
arrow_row() {
  convert "$work/$1.png" -crop "$2" +repage -depth 8 txt:- |
    awk -F'[(),: ]+' -v top="${2##*+}" 'NR > 1 && $5 - $3 > 80 && $5 - $4 > 20 { n++; s += $2 }
      END { if (n > 20) printf "%d\n", top + s / n }'
}
# line_colour SHOT X WIDTH Y: the colour (its index in the palette) most of the text has across rows
# Y-10 to Y+10, from X and WIDTH wide; nothing when no text lies there.
line_colour() {
  convert "$work/$1.png" -crop "$3x21+$2+$(($4 - 10))" +repage -depth 8 txt:- |
    awk -F'[(),: ]+' -v palette="${palette[*]}" '
      BEGIN { n = split(palette, p, " ") / 3 }
      NR > 1 {
        best = -1; nearest = 3600
        for (i = 0; i < n; i++) {
          d = ($3 - p[3 * i + 1])^2 + ($4 - p[3 * i + 2])^2 + ($5 - p[3 * i + 3])^2
          if (d < nearest) { nearest = d; best = i }
        }
        if (best >= 0) count[best]++
      }
      END { most = 0; for (i in count) if (count[i] > most) { most = count[i]; c = i }; if (most > 10) print c }'
}
# arrow_lines SHOT: "OPERATOR TALENT", the colours at the operator's and the talent's arrows.
arrow_lines() {
  eval "$(xdotool getwindowgeometry --shell "$operator")"
  local top=$((Y + 110)) o t
  o=$(arrow_row "$1" "120x$((HEIGHT - 110))+$X+$top")
  t=$(arrow_row "$1" "120x1080+$talent_x+0")
  [ -n "$o" ] && [ -n "$t" ] || { echo "no arrow found (operator row '$o', talent row '$t')"; return; }
  echo "$(line_colour "$1" $((X + 60)) 400 "$o") $(line_colour "$1" $((talent_x + 70)) 400 "$t") (rows $o, $t)"
}
# same_line "OPERATOR TALENT ...": the two colours are one paragraph's or neighbours'.
same_line() {
  set -- $1
  [ -n "${2:-}" ] && [ "$1" != "no" ] && awk -v a="$1" -v b="$2" 'BEGIN { d = (a - b + 10) % 10; exit !(d <= 1 || d == 9) }'
}

# The talent window, once one covers exactly the talent monitor (the window manager's frame parts
# are windows too).
talent_back() { talent_windows | grep -x "1920 0 1920 1080"; }
# The talent monitor's mean lightness (0 ... 1000) in a new shot NAME, printed when TEST holds.
talent_lit() {
  shot "$1"
  local v
  v=$(lit "$1" "$talent")
  awk -v v="$v" "BEGIN { exit !($2) }" && echo "$v"
}
# toolbar_as BEFORE NAME: a new shot NAME whose toolbar has the pixels of BEFORE's.
toolbar_as() {
  shot "$2"
  local n
  n=$(changed "$1" "$2" "$toolbar")
  [ "$n" -eq 0 ] && echo "$n"
}
# toolbar_changed BEFORE NAME: a new shot NAME whose toolbar differs from BEFORE's.
toolbar_changed() {
  shot "$2"
  local n
  n=$(changed "$1" "$2" "$toolbar")
  [ "$n" -gt 100 ] && echo "$n"
}

start_x 1920x1080 1920x1080
start_openbox
fresh_settings
start_orvane monitors
await "the talent output on the second monitor" 60 talent_back
await "the script on the talent monitor" 30 talent_lit start 'v > 30'
eval "$(xdotool getwindowgeometry --shell "$operator")"
# The menus and the toolbar of the script's window.
toolbar="${WIDTH}x110+$X+$((Y - 40))"
await_quiet "the toolbar at rest" 30 toolbar "$toolbar"

# Twice: the second bookmark, a little prompting, and Edit mode again. The operator and the talent
# then read the same line.
operator_monitor="1920x1080+0+0"
for round in 1 2; do
  xdotool key --clearmodifiers ctrl+alt+2
  enter_prompt_mode "round$round" "$operator_monitor"
  xdotool key --clearmodifiers space
  cp "$work/round$round-prompt-2.png" "$work/round$round-moving.png"
  await_change "the script to move after Space (round $round)" 60 "round$round-moving" "$operator_monitor"
  xdotool key --clearmodifiers space
  await_quiet "the script paused (round $round)" 60 "round$round-paused" "$operator_monitor"
  xdotool key --clearmodifiers Escape
  cp "$work/round$round-paused-2.png" "$work/round$round-edit.png"
  await_change "Esc to leave Prompt mode (round $round)" 60 "round$round-edit" "$operator_monitor"
  await_quiet "both monitors at rest in Edit mode (round $round)" 60 "round$round-rest" "3840x1080+0+0"
  seen=$(arrow_lines "round$round-rest-2")
  echo "round $round, colours at the operator's and the talent's arrows: $seen"
  same_line "$seen" ||
    fail "round $round: after Esc the operator and the talent read different lines (colours at their arrows: $seen; see $work/round$round-rest-2.png)"
done
shot enabled

# The talent monitor unplugged: nothing to blank, and the Blank button turns grey.
xrandr --delmonitor TALENT >/dev/null
await "the toolbar's Blank button to turn grey" 30 toolbar_changed enabled disabled
# Plugged in again: the talent window comes back, and the toolbar is as it was, Blank enabled.
xrandr --setmonitor TALENT 1920/508x1080/286+1920+0 none >/dev/null
await "the talent window back on its monitor" 30 talent_back
await "the toolbar as it was before the monitor went (Blank enabled)" 30 toolbar_as enabled back
quit_orvane
echo "passed"
