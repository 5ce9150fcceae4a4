#!/usr/bin/env bash
# The real program on the X server: a DL animation of four 160 x 100 pictures per screen, frames
# 3 to 5 chosen with Edit > Select > Range, then File > Save As with "Selected Frames" chosen,
# once through the raw frame-data saver and once through the GIF saver. Each writes exactly
# three files: the raw files hold the three pictures' own bytes as the DL file stores them, the
# GIF files show those pictures.
#   usage: save_selected_e2e.sh <zoetra> <xwin> <dlgen> <install root with modules/>
set -u
here="${BASH_SOURCE%/*}"
source "$here/save_lib.sh"
saveSetUp "$@"
mkdir -p "$work/raw" "$work/gif"
# The saver the dialog shows first is the one remembered.
printf '# Zoetra Config File\nsaverModule=Video Data\n' > "$work/.zoetrarc"
"$dlgen" --format 1 --screens 2 "$work/eight.dl" || { echo "FAIL: dlgen"; exit 1; }
failMore() { ls -l "$work/raw" "$work/gif"; }

# In the save dialog the module list has the focus; five Tabs (codec, width, height, index)
# reach "All Frames", on as Save As opens the dialog, and Down moves the choice to "Selected
# Frames", as a click does.
chooseSelectedFrames() { xdotool key Tab Tab Tab Tab Tab Down; }

startAndOpen "$work/eight.dl"
selectFrames 3 5

openSaveDialog
chooseSelectedFrames
saveAs "$work/raw/frame" 3
closeDialog

# The dialog remembers the raw saver; GIF is the module above it.
openSaveDialog
xdotool key Up
chooseSelectedFrames
saveAs "$work/gif/anim" 3
closeDialog
endProgram

[ "$(ls "$work/raw")" = "$(printf 'frame0001.dat\nframe0002.dat\nframe0003.dat')" ] ||
    fail "the raw saver did not write exactly three files"
[ "$(ls "$work/gif")" = "$(printf 'anim0001.gif\nanim0002.gif\nanim0003.gif')" ] ||
    fail "the GIF saver did not write exactly three files"

python3 "$here/saved_files.py" raw "$work/eight.dl" 3 "$work"/raw/frame000{1,2,3}.dat ||
    fail "the raw files do not hold frames 3 to 5 as the DL file stores them"
gifsShowFrames 160 100 "$work/eight.dl" 3 "$work"/gif/anim000{1,2,3}.gif
echo "ok: frames 3 to 5 saved as three raw files of their own bytes and three GIF pictures"
