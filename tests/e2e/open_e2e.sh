#!/usr/bin/env bash
# The real program on the X server: File > Open by keyboard, a DL file's path typed into the
# file dialog, its frames listed in the frame list, then Ctrl+W closes the project again.
#   usage: open_e2e.sh <zoetra> <xwin> <dlgen> <libldranim.so>
set -u
zoetra="$1"
xwin="$2"
dlgen="$3"
loader="$4"
source "${BASH_SOURCE%/*}/e2e_lib.sh"
e2eSetUp xdotool
useLoader "$loader"
mkdir -p "$work/animations"
frames=7
"$dlgen" --format 1 --screens 2 --frames "$frames" "$work/animations/seven.dl" || exit 1

# Lines of text in the right two thirds of the main window (frame list and preview, below the
# tool bar): runs of pixel rows that hold dark pixels. Each listed frame adds one.
textLines() {
    xwd -root -silent -out "$work/shot.xwd" || return 1
    "$convert" "$work/shot.xwd" -crop "$((w * 2 / 3 - 10))x$((h - 80))+$((x + w / 3 + 5))+$((y + 40))" +repage \
        -colorspace Gray -threshold 45% -negate -scale "1x$((h - 80))!" -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 { dark = ($3 + 0) > 0; if (dark && !was) n++; was = dark } END { print n + 0 }'
}

startProgram

waitFor '[ -n "$(windowNamed Zoetra)" ]' || fail "no main window"
# The splash (485 x 335) goes after its three seconds; then the main window has the keyboard.
waitFor '[ -z "$(splashWindow)" ]' || fail "the splash stays"
read -r id x y w h _ <<< "$(windowNamed Zoetra)"
xdotool windowfocus --sync "$((id))" || fail "could not focus the main window"
waitFor 'lines="$(textLines)"; [ -n "$lines" ]' || fail "no screenshot"
empty="$(textLines)"

openThroughFileMenu "$id" "$work/animations/seven.dl"

waitFor '[ "$(textLines)" -eq $((empty + frames)) ]' ||
    fail "the frame list does not show $frames frames (text lines: $empty before, $(textLines) now)"
keepScreenshot "$work/shot.xwd"

xdotool windowfocus --sync "$((id))"
xdotool key ctrl+w
waitFor '[ "$(textLines)" -eq "$empty" ]' || fail "Ctrl+W left rows in the frame list ($(textLines) text lines)"

"$xwin" close Zoetra || fail "could not ask the window to close"
endsCleanly "the program did not end after its window closed"
[ -s "$work/err" ] && fail "the program printed on its error output"
grep -qi "^LoaderPath=$work/animations\$" "$work/.zoetrarc" || fail "LoaderPath not written: $(cat "$work/.zoetrarc")"
echo "ok: $frames frames listed after File > Open, none after Ctrl+W"
