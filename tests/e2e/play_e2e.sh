#!/usr/bin/env bash
# The real program on the X server, driven by keys as a user drives it: File > Open a DL
# animation, Settings > Playback > Titlebar > Frame Counter, Play Project with the sound device
# stand-in; the player's title counts frames while it plays, S stops it, Space does not start
# it again and P does. Then the player is closed, no child process is left, and Exit writes the
# settings.
#   usage: play_e2e.sh <zoetra> <xwin> <dlgen> <libldranim.so>
set -u
zoetra="$1"
xwin="$2"
dlgen="$3"
loader="$4"
source "${BASH_SOURCE%/*}/e2e_lib.sh"
e2eSetUp xdotool
useLoader "$loader"
export ZOETRA_FAKE_DSP="$work/sound.raw"
"$dlgen" --format 1 --screens 50 --frames 200 "$work/walk.dl" > /dev/null || { echo "FAIL: dlgen"; exit 1; }

startProgram

# Waits until a window whose name matches the pattern is mapped; prints its line.
waitWindow() {
    local line=""
    for _ in $(seq 150); do
        line="$("$xwin" list | awk -v p="$1" '{ n = $6; for (i = 7; i <= NF; i++) n = n " " $i } n ~ p' | head -1)"
        [ -n "$line" ] && { echo "$line"; return 0; }
        sleep 0.1
    done
    return 1
}
keys() { xdotool windowfocus --sync "$1" 2>/dev/null; shift; xdotool key --delay 80 "$@"; }

main="$(waitWindow '^Zoetra$')" || fail "no main window"
mainId="$(echo "$main" | awk '{print $1}')"
sleep 3.5 # the splash goes first

# File > Open: the file dialog takes the path.
keys "$mainId" ctrl+o
for _ in $(seq 50); do
    dialog="$("$xwin" list | awk -v m="$mainId" '$1 != m && $6 != ""' | head -1)"
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || fail "no file dialog"
dialogId="$(echo "$dialog" | awk '{print $1}')"
xdotool windowfocus --sync "$dialogId" 2>/dev/null
xdotool type --delay 20 "$work/walk.dl"
xdotool key Return
for _ in $(seq 100); do
    "$xwin" list | grep -q "^$dialogId " || break
    sleep 0.1
done
sleep 1

# Settings > Playback > Titlebar > Frame Counter.
keys "$mainId" alt+s
xdotool key --delay 150 Down Right Down Right Down Return
sleep 0.5

# Project > Play Project.
keys "$mainId" ctrl+p
player="$(waitWindow '^Frame [0-9]+$')" || fail "no player counting frames"
first="$(echo "$player" | awk '{print $7}')"
playerId="$(echo "$player" | awk '{print $1}')"
sleep 1
later="$("$xwin" list | awk -v id="$playerId" '$1 == id {print $7}')"
[ -n "$later" ] && [ "$later" != "$first" ] || fail "the title did not count on (Frame $first, then Frame $later)"

# The player's keys: S stops, and neither Space nor Tab then Space (the buttons' keys) starts
# it again; P does.
titleOf() { "$xwin" list | awk -v id="$1" '$1 == id {print $7}'; }
keys "$playerId" s
stopped=""
waitFor 'a="$(titleOf "$playerId")"; sleep 0.3; [ "$a" = "$(titleOf "$playerId")" ] && stopped="$a"' ||
    fail "S did not stop the player"
keys "$playerId" space Tab space Tab Tab space
sleep 1
[ "$(titleOf "$playerId")" = "$stopped" ] || fail "Space started the player (Frame $stopped, then Frame $(titleOf "$playerId"))"
keys "$playerId" p
waitFor '[ "$(titleOf "$playerId")" != "$stopped" ]' || fail "P did not start the player again"

# Closed as a window manager closes it; its title may change in between, so ask again.
for _ in $(seq 50); do
    name="$("$xwin" list | awk -v id="$playerId" '$1 == id { n = $6; for (i = 7; i <= NF; i++) n = n " " $i; print n }')"
    [ -z "$name" ] && break
    "$xwin" close "$name" > /dev/null 2>&1
    sleep 0.2
done
"$xwin" list | grep -q "^$playerId " && fail "the player did not close"
sleep 0.5
children="$(ps -o pid= --ppid "$pid" | wc -l)"
[ "$children" -eq 0 ] || fail "child processes left: $(ps -o pid=,args= --ppid "$pid")"

# File > Exit.
keys "$mainId" ctrl+q
endsCleanly "Exit did not end the program"
grep -qi "^playTitlebar=2\$" "$work/.zoetrarc" || fail "frame counter mode not written: $(cat "$work/.zoetrarc")"
echo "ok: played from Frame $first to Frame $later, stopped by S and not restarted by Space, closed, settings written"
