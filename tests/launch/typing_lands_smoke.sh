#!/usr/bin/env bash
# The built program under openbox, driven as a new user drives it. A click into the script, the Edit
# menu opened with the mouse and closed with Esc, then " a b c" typed: every key, spaces too, reaches
# the script and no menu opens again. Then File > Properties… and a name typed at once, before the
# window manager could map the sheet: the whole name becomes the script's author. Saved, the script
# holds both.
#   typing_lands_smoke.sh ORVANE SCRIPT WORKDIR
# Exits 77 (skipped) only when the X tools or the window manager cannot be had.
set -euo pipefail

orvane=$1
script=$2
work=$3

source "$(dirname "$0")/smoke_common.bash"
smoke_require Xvfb xdotool xwininfo xprop import openbox
fresh_work

claim_display
export DISPLAY=":$display_number"

xvfb_pid= wm_pid= pid=
stop_everything() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
at_exit stop_everything

# The shared verdict, with a screenshot of what the screen showed.
fail() {
  echo "FAIL: $*"
  failed=yes
  shot failure || true
  echo "(screenshot: $work/failure.png; program output: $work/orvane.log)"
  exit 1
}

start_x_and_window_manager 1920x1080x24 openbox

XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache QT_QPA_PLATFORM=xcb \
  "$orvane" "$work/Script.ovdocument" >"$work/orvane.log" 2>&1 &
pid=$!

named() { xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1; }
focus_is() {
  local now
  now=$(xdotool getwindowfocus)
  echo "$now $(xdotool getwindowname "$now" 2>/dev/null || true)"
  [ "$now" = "$1" ]
}
focus_named() {
  local now
  now=$(xdotool getwindowfocus)
  xdotool getwindowname "$now" 2>/dev/null | grep -q -- "$1" && echo "$now"
}
# saved_text: the saved script's text as one line (the writer may break its lines anywhere).
saved_text() { cat "$work/Script.ovdocument"/Content.rtfd/*.rtf 2>/dev/null | tr -d '\r\n'; }
# saved_with TEXT...: succeeds once the saved script holds every TEXT; prints what it holds near the
# typed words.
saved_with() {
  local text now
  now=$(saved_text)
  grep -o '.\{0,30\}Zq.\{0,30\}' <<<"$now" | head -1
  for text in "$@"; do
    grep -qF -- "$text" <<<"$now" || return 1
  done
}

await "the script's window" 60 named '^Script$'
window=$found
xdotool windowmove --sync "$window" 40 40 2>/dev/null || true
timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
await "the keyboard in the script's window" 30 focus_is "$window"
# Where the window's contents are on the screen (the window manager's frame is around them).
info=$(xwininfo -id "$window")
X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
WIDTH=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
HEIGHT=$(awk '/^ *Height:/ {print $NF}' <<<"$info")

# Into the script, at its end.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 40)) click 1
xdotool key ctrl+End
xdotool type --delay 40 Zq

for round in 1 2 3; do
  # The Edit menu, the bar's second, opened with the mouse and closed with Esc.
  closed=$(popup_windows)
  xdotool mousemove $((X + 56)) $((Y + 10)) click 1
  await_true "the Edit menu to open (round $round)" 30 menu_opened "$closed"
  xdotool key Escape
  await_true "the Edit menu to close on Esc (round $round)" 30 popups_at_most "$closed"
  xdotool type --delay 60 " a b c"
  # A menu that the keys opened again would show by now: the keys after it were handled.
  xdotool type --delay 60 "."
  within 2 menu_opened "$closed" && fail "a menu opened as \" a b c\" was typed after Esc (round $round)"
done
echo "three times the Edit menu opened with the mouse and closed with Esc gave the keys back"

# File > Properties… from the keyboard in the File menu opened with the mouse, then a name at once.
closed=$(popup_windows)
xdotool mousemove $((X + 19)) $((Y + 10)) click 1
await_true "the File menu to open" 30 menu_opened "$closed"
# Properties… is the third item from the end. The window manager is held while the sheet opens, so
# that it cannot be mapped and given the keyboard before the name is typed: as on a busy machine,
# the keys go to the script's window, which the sheet blocks, and must reach the sheet all the same.
xdotool key Up Up Up
kill -STOP "$wm_pid"
at_exit 'kill -CONT $wm_pid 2>/dev/null || true'
xdotool key Return
await_true "the File menu to close" 30 popups_at_most "$closed"
xdotool type --delay 20 "Jane Doe"
kill -CONT "$wm_pid"
await "the Properties sheet" 30 focus_named '^Properties$'
sheet=$found
xdotool key Return Return
await_true "the Properties sheet to close" 30 sh -c "! xwininfo -id $sheet 2>/dev/null | grep -q IsViewable"

await_true "the keyboard back in the script's window" 30 focus_is "$window"
xdotool key ctrl+s
await "the saved script to hold every key typed" 60 saved_with "Zq a b c. a b c. a b c." "Jane Doe"
echo "the saved script holds \"$found\" and its author Jane Doe"

kill "$pid"
pid=
echo "passed"
