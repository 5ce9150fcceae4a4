#!/usr/bin/env bash
# The real program on the X server: open a DL animation, File > Save As with the GIF saver and
# a file name, Ok; then the numbered GIF files exist and show the animation's pictures. Before
# that, a name longer than a saver can take is refused with a message, and nothing is written.
#   usage: save_e2e.sh <zoetra> <xwin> <dlgen> <install root with modules/>
set -u
source "${BASH_SOURCE%/*}/save_lib.sh"
saveSetUp "$@"
mkdir -p "$work/out"
# The saver the dialog shows first is the one remembered.
printf '# Zoetra Config File\nsaverModule=GIF\n' > "$work/.zoetrarc"
"$dlgen" --screens 3 "$work/dance.dl" || { echo "FAIL: dlgen"; exit 1; }

failMore() { ls -l "$work/out"; }

startAndOpen "$work/dance.dl" out.log
openSaveDialog

# "Save..." with a name of more than 79 characters, folders included: a message instead of a
# run. Its box stays on the screen however long the name, and OK goes back to the save dialog.
long="$work/out/$(printf 'n%.0s' $(seq 100))"
xdotool key Return
waitFor '[ "$(windows)" -eq 3 ]' || fail "no file dialog for the output"
focusTop
typeText "$long"
xdotool key Return
waitFor '[ -n "$(windowNamed "Zoetra Video Editor Message")" ]' || fail "a name too long was not refused"
read -r _ bx by bw bh <<< "$(windowNamed "Zoetra Video Editor Message")"
read -r screenW screenH < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
[ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $((bx + bw)) -le "$screenW" ] && [ $((by + bh)) -le "$screenH" ] ||
    fail "the message ${bw}x${bh}+${bx}+${by} leaves the ${screenW}x${screenH} screen"
[ -z "$(ls -A "$work/out")" ] || fail "a name too long wrote $(ls -A "$work/out")"
focusTop
xdotool key Return # the message's OK
waitFor '[ -z "$(windowNamed "Zoetra Video Editor Message")" ] && [ "$(windows)" -eq 2 ]' ||
    fail "the message stays"
focusTop
# The refused run leaves the keyboard on Cancel, so the save below starts from a new dialog.
closeDialog
openSaveDialog

saveAs "$work/out/anim" 3
closeDialog
endProgram

[ -e "$work/out/anim0004.gif" ] && fail "a fourth picture was written"
gifsShowFrames 320 200 "$work/dance.dl" 1 "$work"/out/anim000{1,2,3}.gif
echo "ok: opened, saved through the save dialog, 3 GIF pictures match the animation"
