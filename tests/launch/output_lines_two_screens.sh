#!/usr/bin/env bash
# The built program on a real X server with two equal monitors under openbox, the talent output on
# the second: the talent monitor unplugged (xrandr) takes the talent window and the toolbar's Blank
# button with it; plugged in again, both come back: the toolbar is as it was before, Blank enabled.
#   output_lines_two_screens.sh ORVANE SCRIPT WORKDIR TWO_SCREEN_X
# Exits 77 (skipped) only when the X server, its dummy driver or the X tools cannot be had.
set -euo pipefail

orvane=$1
script=$2
work=$3
two_screen_x=$4

source "$(dirname "$0")/two_screen_x.bash"
two_screen_require compare openbox xprop

rm -rf "$work"
mkdir -p "$work"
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
