#!/usr/bin/env bash
# The built program under openbox, started after an upgrade: What's New opens above the preview panel
# that floats at the start, with its title bar and its note menu in sight, and holds the keyboard;
# it stays on top once the script's window and the panel have settled.
#   whats_new_stacking_smoke.sh ORVANE SCRIPT WORKDIR
# Exits 77 (skipped) only when the X tools cannot be had.
set -euo pipefail

orvane=$1
script=$2
work=$3

source "$(dirname "$0")/smoke_common.bash"
smoke_require xvfb-run Xvfb xdotool xprop xwininfo import convert openbox
fresh_work
# The settings an earlier build (900) left, with the preview panel open at the start.
write_settings $'\t<key>appBuildNumber</key>\n\t<integer>900</integer>\n\t<key>highestLaunchedAppBuildNumber</key>\n\t<integer>900</integer>\n\t<key>openPreviewWindowOnStartup</key>\n\t<true/>'

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
work=$1
orvane=$2
source "$3/smoke_common.bash"
fail() { echo "FAIL: $1"; shot failed || true; exit 1; }
# The window manager's stacking order, bottom to top, as decimal window numbers.
stacked() { xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r id; do echo $((id)); done; }
# Whether What's New stands above the panel and holds the keyboard; says what it saw.
notes_on_top() {
  local order place=0 panel_at=-1 notes_at=-1 id
  order=$(stacked | tr '\n' ' ')
  for id in $order; do
    [ "$id" = "$panel" ] && panel_at=$place
    [ "$id" = "$notes" ] && notes_at=$place
    place=$((place + 1))
  done
  echo "stacking $order(panel $panel, notes $notes, active $(xdotool getactivewindow 2>/dev/null))"
  [ "$panel_at" -ge 0 ] && [ "$notes_at" -gt "$panel_at" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$notes" ]
}
# For await, which takes what a command prints once it succeeds.
notes_on_top_now() { notes_on_top >/dev/null && notes_on_top; }

openbox >"$work/openbox.log" 2>&1 &
wm=$!
at_exit 'kill $wm 2>/dev/null || true'
await_true "openbox to take the screen" 30 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 0x'
start_program
at_exit 'kill $pid 2>/dev/null || true'
notes=$(timeout 60 xdotool search --sync --onlyvisible --name "What's New" | head -1 || true)
[ -n "$notes" ] || fail "What's New did not show within 60s of the start after the upgrade"
panel=$(timeout 60 xdotool search --sync --onlyvisible --name "^Preview" | head -1 || true)
[ -n "$panel" ] || fail "the preview panel did not show within 60s of the start"
await "What's New above the preview panel, holding the keyboard" 60 notes_on_top_now
# The start is over once the screen is at rest; What's New must still be on top then.
await_quiet "the windows of the start drawn and at rest" 60 start "1280x900+0+0"
shot whats_new
notes_on_top || fail "What's New went under the preview panel or lost the keyboard after the start: $(notes_on_top)"
echo "$(notes_on_top)"
kill $pid
echo "passed"
SESSION

run_session 1280x900x24
