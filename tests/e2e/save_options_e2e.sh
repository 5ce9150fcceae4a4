#!/usr/bin/env bash
# The real program on the X server: the GIF saver's options set in Module Options (interlaced
# rows, transparent colour 3) reach the saves of a later save dialog, and of the program started
# again from another working folder. With ~/.zoetra/config a symbolic link to another folder,
# Accept says "Error While Saving" and writes nothing there. Then, as root, a home folder on a
# 64 KB file system that is full: Accept in Module Options keeps the old options file whole and
# says "Error While Saving".
#   usage: save_options_e2e.sh <zoetra> <xwin> <dlgen> <install root with modules/>
set -u
here="${BASH_SOURCE%/*}"
source "$here/save_lib.sh"
saveSetUp "$@"
full=""
# The small file system goes once the program is gone, before the scratch home.
cleanMore() { [ -n "$full" ] && umount -l "$full"; }
mkdir -p "$work/laced" "$work/again" "$work/elsewhere"
printf '# Zoetra Config File\nsaverModule=GIF\n' > "$work/.zoetrarc"
"$dlgen" --format 1 --screens 1 "$work/four.dl" || { echo "FAIL: dlgen"; exit 1; }
options="$work/.zoetra/config/svrlzw.cfg"
failMore() { ls -lR "$work"; }

# Save dialog > Options > Module Options: the page of the GIF saver, its interlace box focused.
openGifPage() {
    xdotool key alt+o
    waitFor '[ "$(windows)" -eq 3 ]' || fail "no save options dialog"
    focusTop
    xdotool key alt+m
    waitFor '[ -n "$(windowNamed "GIF options")" ]' || fail "no GIF options page"
    focusTop
}
# The stored options as numbers, type and value of each object.
storedOptions() { od -An -t d4 -v "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
gifLooks() { python3 "$here/saved_files.py" gif "$1"; }

# Interlace on; Tab, Tab to "Transparent colour index" on; Tab to its number, 3; Tab, Accept.
startAndOpen "$work/four.dl"
openSaveDialog
openGifPage
xdotool key space Tab Tab space Tab
typeText 3
xdotool key Tab space
waitFor '[ -z "$(windowNamed "GIF options")" ]' || fail "the GIF options page stays after Accept"
focusTop
xdotool key Return # Ok
waitFor '[ "$(windows)" -eq 2 ]' || fail "the save options dialog stays after Ok"
focusTop
closeDialog
[ "$(storedOptions "$options")" = "2 1 1 0 2 1 1 3" ] || fail "options stored: $(storedOptions "$options")"

# A save from a new dialog into the folder $1 gives GIF files with the options; the program
# ends after it.
savesWithTheOptions() {
    openSaveDialog
    saveAs "$work/$1/anim" 4
    closeDialog
    endProgram
    [ "$(gifLooks "$work/$1/anim0001.gif")" = "GIF89a interlaced transparent=3" ] ||
        fail "$2 the save was $(gifLooks "$work/$1/anim0001.gif")"
}
savesWithTheOptions laced "in a later dialog"

# Started again, from another working folder.
cd "$work/elsewhere"
startAndOpen "$work/four.dl"
savesWithTheOptions again "after a restart"
[ -e "$work/elsewhere/config" ] && fail "an options file was written in the working folder"
echo "ok: the options of the GIF page reach a later dialog and a new start from another folder"

# The options folder a link to an empty folder, so the page shows the saver's own options,
# transparency off and its number disabled: Tab past interlace, the background index and the
# transparency box to Accept.
mv "$work/.zoetra/config" "$work/config.kept"
mkdir -p "$work/linked"
ln -s "$work/linked" "$work/.zoetra/config"
startAndOpen "$work/four.dl"
openSaveDialog
openGifPage
xdotool key Tab Tab Tab space
waitFor '[ -n "$(windowNamed "Zoetra Video Editor Message")" ]' || fail "a write through a link said nothing"
[ -z "$(ls -A "$work/linked")" ] || fail "options were written through the link: $(ls -A "$work/linked")"
focusTop
xdotool key Return # the message's OK
waitFor '[ -z "$(windowNamed "Zoetra Video Editor Message")" ]' || fail "the message stays"
focusTop
closeDialog # save options
closeDialog # save dialog
endProgram
[ -z "$(ls -A "$work/linked")" ] || fail "options were written through the link: $(ls -A "$work/linked")"
rm "$work/.zoetra/config"
mv "$work/config.kept" "$work/.zoetra/config"
echo "ok: Accept writes no options through a linked folder and says so"

# A full disk while the options are written.
if [ "$(id -u)" -ne 0 ]; then
    echo "full disk: skipped, mounting a small file system needs root"
    exit 0
fi
full="$work/full"
mkdir -p "$full"
if ! mount -t tmpfs -o size=64k,mode=0700 tmpfs "$full" 2>/dev/null; then
    full=""
    echo "full disk: skipped, no tmpfs could be mounted here"
    exit 0
fi
cp -a "$work/.zoetrarc" "$work/.zoetra" "$full/"
cp "$options" "$work/options.before"
export HOME="$full"
startAndOpen "$work/four.dl"
openSaveDialog
openGifPage
cat /dev/zero > "$full/filler" 2>/dev/null
# Interlace off, then Tab past the background index, the transparency box and its number to
# Accept.
xdotool key space Tab Tab Tab Tab space
waitFor '[ -n "$(windowNamed "Zoetra Video Editor Message")" ]' || fail "a failed write of the options said nothing"
cmp -s "$full/.zoetra/config/svrlzw.cfg" "$work/options.before" || fail "the options file changed on a full disk"
[ "$(ls -A "$full/.zoetra/config")" = "svrlzw.cfg" ] || fail "the failed write left files: $(ls -A "$full/.zoetra/config")"
focusTop
xdotool key Return # the message's OK
waitFor '[ -z "$(windowNamed "Zoetra Video Editor Message")" ]' || fail "the message stays"
rm -f "$full/filler"
focusTop
closeDialog # save options
closeDialog # save dialog
endProgram
cmp -s "$full/.zoetra/config/svrlzw.cfg" "$work/options.before" || fail "the options file changed after the failed write"
echo "ok: on a full disk the options file stays whole and the user is told"
