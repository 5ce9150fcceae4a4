#!/usr/bin/env bash
# The real program on the X server: Settings > Font, a size of 300 typed into the size box and
# Ok; the program takes 64, the largest size the box offers, and keeps it in the settings. The
# font dialog opened again at that size looks as it did at the default font, its labels and
# buttons whole; only its example shows the chosen size.
#   usage: font_e2e.sh <zoetra> <xwin>
set -u
zoetra="$1"
xwin="$2"
source "${BASH_SOURCE%/*}/e2e_lib.sh"
e2eSetUp xdotool

# Settings > Font, the menu's last item, from the main window; the dialog has the keyboard and
# `dialog` holds its "id x y width height".
openFontDialog() {
    xdotool windowfocus --sync "$((id))"
    xdotool key alt+s
    waitFor '[ "$(windows)" -eq 2 ]' || fail "alt+s opened no Settings menu"
    xdotool key Up Return
    waitFor '[ -n "$(windowNamed "Select font")" ]' || fail "Settings > Font showed no font dialog"
    dialog="$(windowNamed "Select font")"
    focusTop
    # Mapped is not yet drawn: wait until the dialog shows more than one colour, the same twice.
    lastDrawn=""
    waitFor drawnTwice || fail "the font dialog was not drawn"
}
drawnTwice() {
    local now
    now="$(dialogPart 505 330 0 0)"
    [ "$now" = "$lastDrawn" ] && ! flat && return 0
    lastDrawn="$now"
    return 1
}

# A digest of the pixels of the part `width height left top` of the font dialog, from the
# window itself (xwd's picture of the whole screen shows dialogs black on this X server).
dialogPart() {
    local did
    read -r did _ <<< "$dialog"
    xwd -id "$did" -silent -out "$work/shot.xwd" || fail "xwd"
    "$convert" "$work/shot.xwd" -crop "${1}x${2}+${3}+${4}" +repage "$work/part.ppm" || fail "convert"
    md5sum < "$work/part.ppm"
}
# Whether the screenshot of the last dialogPart is one colour throughout.
flat() { [ "$("$convert" "$work/part.ppm" -format "%[fx:standard_deviation]" info:)" = 0 ]; }
# The labels left of the boxes with the two group titles, the Ok and Cancel buttons, the example.
labels() { dialogPart 100 290 0 0; }
buttons() { dialogPart 230 38 0 292; }
example() { dialogPart 230 80 230 190; }

startProgram
waitFor '[ -n "$(windowNamed Zoetra)" ]' || fail "no main window"
waitFor '[ -z "$(splashWindow)" ]' || fail "the splash stays"
read -r id _ <<< "$(windowNamed Zoetra)"

openFontDialog
read -r _ _ _ dw dh <<< "$dialog"
[ "$dw" -eq 505 ] && [ "$dh" -eq 330 ] || fail "the font dialog is ${dw}x${dh}"
labelsBefore="$(labels)"
buttonsBefore="$(buttons)"
exampleBefore="$(example)"
# The family box has the keyboard; Tab to the size box, 300, Return; Tab past the weight and
# style boxes and Cancel to Ok.
xdotool key Tab ctrl+a
typeText 300
xdotool key Return Tab Tab Tab Tab space
waitFor '[ -z "$(windowNamed "Select font")" ]' || fail "Ok did not close the font dialog"

openFontDialog
read -r _ _ _ dw dh <<< "$dialog"
[ "$dw" -eq 505 ] && [ "$dh" -eq 330 ] || fail "at 64 points the font dialog is ${dw}x${dh}"
[ "$(labels)" = "$labelsBefore" ] || fail "at 64 points the font dialog's labels look different"
[ "$(buttons)" = "$buttonsBefore" ] || fail "at 64 points the font dialog's buttons look different"
[ "$(example)" != "$exampleBefore" ] || fail "the example does not show the chosen size"
keepScreenshot "$work/shot.xwd"
xdotool key Escape
waitFor '[ -z "$(windowNamed "Select font")" ]' || fail "Escape did not close the font dialog"

"$xwin" close Zoetra || fail "could not ask the window to close"
endsCleanly "the program did not end after its window closed"
# The settings are written as the program ends.
grep -q "^FontSize=64\$" "$work/.zoetrarc" || fail "FontSize=64 not kept: $(grep -i fontsize "$work/.zoetrarc")"
echo "ok: 300 points typed give 64, and the font dialog at 64 points looks as at the default size"
