#!/usr/bin/env bash
# The real program on the X server: open a DL animation, File > Save As with the GIF saver and
# a file name, Ok; then the numbered GIF files exist and show the animation's pictures.
#   usage: save_e2e.sh <zoetra> <xwin> <dlgen> <install root with modules/>
set -u
zoetra="$1"
xwin="$2"
dlgen="$3"
root="$4"
source "${BASH_SOURCE%/*}/e2e_lib.sh"
e2eSetUp xdotool
export ZOETRA_ROOT="$root"
# Every wait here lasts up to 20 seconds.
waitTenths=200
mkdir -p "$work/out"
# The saver the dialog shows first is the one remembered.
printf '# Zoetra Config File\nsaverModule=GIF\n' > "$work/.zoetrarc"
"$dlgen" --screens 3 "$work/dance.dl" || { echo "FAIL: dlgen"; exit 1; }

failMore() { ls -l "$work/out"; }
windows() { "$xwin" list | wc -l; }
# Types into whatever window has the focus.
typeText() { xdotool type --delay 20 "$1"; }
# Without a window manager nobody hands out the focus: give it to the window mapped last (the
# list runs bottom to top).
focusTop() { xdotool windowfocus --sync "$("$xwin" list | tail -1 | awk '{print $1}')" 2>/dev/null; sleep 0.3; }

startProgram out.log
waitFor '[ -n "$("$xwin" list | awk '"'"'$6 == "Zoetra"'"'"')" ]' || fail "no main window"
# The splash goes after its three seconds; then the main window alone is mapped.
waitFor '[ "$(windows)" -eq 1 ]' || fail "the splash stays"
focusTop

# File > Open: the file dialog takes a typed path.
xdotool key ctrl+o
waitFor '[ "$(windows)" -eq 2 ]' || fail "no file dialog"
focusTop
typeText "$work/dance.dl"
xdotool key Return
waitFor '[ "$(windows)" -eq 1 ]' || fail "the file dialog stays"
focusTop

# File > Save As opens the save dialog once the project is there.
waitFor 'xdotool key ctrl+s; sleep 0.3; [ "$(windows)" -eq 2 ]' || fail "no save dialog"
focusTop
# "Save..." is the default button; it asks for the file name.
xdotool key Return
waitFor '[ "$(windows)" -eq 3 ]' || fail "no file dialog for the output"
focusTop
typeText "$work/out/anim"
xdotool key Return
waitFor '[ -s "$work/out/anim0003.gif" ] && [ "$(windows)" -eq 2 ]' || fail "the GIF files were not written"
focusTop
xdotool key Escape
waitFor '[ "$(windows)" -eq 1 ]' || fail "the save dialog stays"
"$xwin" close Zoetra || fail "could not ask the window to close"
waitFor '! kill -0 "$pid" 2>/dev/null' 2>/dev/null
wait "$pid"
pid=""

[ -e "$work/out/anim0004.gif" ] && fail "a fourth picture was written"
# Each file is a GIF that ImageMagick decodes to the animation's picture: picture
# p has the palette index (p * 17 + row * 5 + column) mod 256 at (row, column), and the DL
# palette entry i is the 6-bit colour (i & 63, 63 - (i & 63), i & 63) scaled to 8 bits. The
# saver's palette keeps each colour's 5-5-5 cell.
for p in 1 2 3; do
    [ "$("$convert" "$work/out/anim000$p.gif" -format '%m %w %h' info:)" = "GIF 320 200" ] ||
        fail "anim000$p.gif is not a 320 x 200 GIF picture"
    "$convert" "$work/out/anim000$p.gif" -depth 8 "rgb:$work/out/anim000$p.rgb" || fail "convert"
done
python3 - "$work/out" <<'PY' || fail "the GIF files do not show the animation"
import sys
out = sys.argv[1]
def cell(r, g, b):
    return (r >> 3, g >> 3, b >> 3)
for p in range(3):
    data = open(f"{out}/anim{p + 1:04d}.rgb", "rb").read()
    assert len(data) == 320 * 200 * 3, len(data)
    wrong = 0
    for y in range(200):
        for x in range(320):
            i = (p * 17 + y * 5 + x) & 0xFF
            six = (i & 63, 63 - (i & 63), i & 63)
            want = cell(*(v * 255 // 63 for v in six))
            o = (y * 320 + x) * 3
            wrong += cell(data[o], data[o + 1], data[o + 2]) != want
    assert wrong == 0, f"picture {p + 1}: {wrong} pixels differ"
print("3 pictures match")
PY
echo "ok: opened, saved through the save dialog, 3 GIF pictures match the animation"
