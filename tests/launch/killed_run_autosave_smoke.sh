#!/usr/bin/env bash
# The built program under openbox, ended with kill -9 as a crash would end it: words typed into a
# named script and into a new Untitled script are on disk once the autosave delay has passed (the
# script's own package, and the Untitled's copy in the autosave folder); the next start shows the
# Untitled words again in a window of their own, Save writes them where the user types, and the
# autosave is gone after that. A second start while the first runs hands over and takes nothing.
#   killed_run_autosave_smoke.sh ORVANE SCRIPT WORKDIR
# Exits 77 (skipped) only when the X tools cannot be had.
set -euo pipefail

orvane=$1
script=$2
work=$3

source "$(dirname "$0")/smoke_common.bash"
smoke_require xvfb-run Xvfb xdotool xprop openbox import
fresh_work

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
work=$1
orvane=$2
source "$3/smoke_common.bash"

openbox >"$work/openbox.log" 2>&1 &
wm=$!
at_exit 'kill $wm 2>/dev/null || true'
await "openbox to take the screen" 30 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -o "0x[0-9a-f]*"'
autosaves="$work/data/Orvane/Autosave Information"

focused_on() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && echo "$1"; }
# holds PACKAGE WORDS: the file of the package (or folder) whose text holds the words (RTF keeps plain
# ASCII words as typed); else what is there, and failure.
holds() {
  local file
  file=$(grep -rlF "$2" "$1" 2>/dev/null | head -1) || true
  [ -n "$file" ] && echo "$file" && return 0
  echo "no \"$2\" in $1, which holds: $(ls -A "$1" 2>/dev/null | tr '\n' ' ')"
  return 1
}
# The Untitled window; else the names of the windows that show, and failure.
untitled_window() {
  local id
  id=$(xdotool search --onlyvisible --name '^Untitled' 2>/dev/null | head -1) || true
  [ -n "$id" ] && echo "$id" && return 0
  echo "windows showing: $(for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xdotool getwindowname "$id"
  done | sort -u | paste -sd '|')"
  return 1
}
# What the autosave folder holds, for a failure to show.
folder_listing() { ls -A "$autosaves" 2>/dev/null | tr '\n' ' '; }

start_program
xdotool windowactivate --sync "$window" || true
await "the keyboard in the script's window (focus $(xdotool getwindowfocus))" 30 focused_on "$window"
xdotool key ctrl+Home
xdotool type --delay 30 'Killed words one. '

xdotool key ctrl+n
await "Ctrl+N to show an Untitled window" 30 untitled_window
untitled=$found
await "the keyboard in the Untitled window" 30 focused_on "$untitled"
xdotool type --delay 30 'Killed words two'

# A second start while this one runs hands over (it comes forward) and leaves the autosaves alone.
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  timeout 60 "$orvane" >"$work/second.log" 2>&1 || fail "the second start failed ($(cat "$work/second.log"))"

# The autosave delay is thirty seconds.
await "the Untitled words in the autosave folder" 90 holds "$autosaves" 'Killed words two'
await "the named script's words written into the script itself" 90 holds "$work/Script.ovdocument" 'Killed words one.'
if ls "$autosaves" | grep -q '^Script'; then
  fail "the named script was copied into the autosave folder instead of saved in place ($(folder_listing))"
fi
echo "autosaved: $(folder_listing)"

kill -9 "$pid"
wait "$pid" 2>/dev/null || true
program_ended || fail "kill -9 did not end the program"
holds "$autosaves" 'Killed words two' >/dev/null || fail "the Untitled autosave went with the program ($(folder_listing))"
shot killed

# The next start: the script as its file holds it, and the Untitled words in a window of their own.
start_program
await "the Untitled work to come back in a window of its own" 60 untitled_window
untitled=$found
shot reopened
xdotool windowactivate --sync "$untitled" || true
await "the keyboard in the reopened Untitled window" 30 focused_on "$untitled"
# Saving asks where; the name typed with its folder puts it there and the autosave goes.
xdotool key ctrl+s
save_dialog() { xdotool search --onlyvisible --name '^Save' 2>/dev/null | head -1; }
await "Ctrl+S to ask where to save the reopened work" 60 save_dialog
dialog=$found
await "the keyboard in the save dialog" 30 focused_on "$dialog"
xdotool type --delay 30 "$work/Rescued"
xdotool key Return
await "the reopened words saved where typed" 60 holds "$work/Rescued.ovdocument" 'Killed words two'
no_untitled_autosave() {
  if holds "$autosaves" 'Killed words two' >/dev/null; then
    echo "the folder still holds $(folder_listing)"
    return 1
  fi
  echo gone
}
await "the autosave to go once saved" 30 no_untitled_autosave
shot saved

xdotool key ctrl+q
wait_for_exit
program_ended || fail "Ctrl+Q did not end the program within 60s"
echo "passed"
SESSION

run_session 1440x900x24
