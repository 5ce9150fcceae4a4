#!/usr/bin/env bash
# The real program on the X server: open a DL animation, File > Save As with the GIF saver and
# a file name, Ok; then the numbered GIF files exist and show the animation's pictures.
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
saveAs "$work/out/anim" 3
closeDialog
endProgram

[ -e "$work/out/anim0004.gif" ] && fail "a fourth picture was written"
gifsShowFrames 320 200 "$work/dance.dl" 1 "$work"/out/anim000{1,2,3}.gif
echo "ok: opened, saved through the save dialog, 3 GIF pictures match the animation"
