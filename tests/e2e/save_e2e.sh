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
# Each file is a GIF that ImageMagick decodes to the animation's picture, as the DL file
# stores it and its palette colours it.
for p in 1 2 3; do
    [ "$("$convert" "$work/out/anim000$p.gif" -format '%m %w %h' info:)" = "GIF 320 200" ] ||
        fail "anim000$p.gif is not a 320 x 200 GIF picture"
    "$convert" "$work/out/anim000$p.gif" -depth 8 "rgb:$work/out/anim000$p.rgb" || fail "convert"
done
python3 "${BASH_SOURCE%/*}/saved_files.py" rgb "$work/dance.dl" 1 "$work"/out/anim000{1,2,3}.rgb ||
    fail "the GIF files do not show the animation"
echo "ok: opened, saved through the save dialog, 3 GIF pictures match the animation"
