#!/usr/bin/env bash
# The real program against what a user's surroundings may hold: a settings file with window
# sizes no screen has still gives a window on the screen, and File > Open of a named pipe says
# "Unknown File Format" instead of freezing the window; a DL file opens afterwards as usual.
#   usage: hostile_open_e2e.sh <zoetra> <xwin> <dlgen> <libldranim.so>
set -u
zoetra="$1"
xwin="$2"
dlgen="$3"
loader="$4"
source "${BASH_SOURCE%/*}/e2e_lib.sh"
e2eSetUp xdotool
useLoader "$loader"
mkdir -p "$work/animations"
"$dlgen" --format 1 --screens 2 --frames 7 "$work/animations/seven.dl" || exit 1
mkfifo "$work/animations/pipe.dl" || exit 1
printf 'MainWinWidth=-2147483648\nMainWinHeight=2147483647\n' > "$work/.zoetrarc"
read -r screenW screenH < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')

startProgram
waitFor '[ -n "$(windowNamed Zoetra)" ]' || fail "no main window"
waitFor '[ -z "$(splashWindow)" ]' || fail "the splash stays"
read -r id x y w h <<< "$(windowNamed Zoetra)"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screenW" ] && [ $((y + h)) -le "$screenH" ] ||
    fail "the window ${w}x${h}+${x}+${y} leaves the ${screenW}x${screenH} screen"
[ "$w" -ge 100 ] && [ "$h" -ge 100 ] || fail "the window is ${w}x${h}, too small to use"

# The pipe has no writer: a blocking open would never return, and no box would come.
openThroughFileMenu "$id" "$work/animations/pipe.dl"
waitFor '[ -n "$(windowNamed "Zoetra Video Editor Message")" ]' || fail "opening a named pipe said nothing"
focusTop
xdotool key Return # the message's OK
waitFor '[ -z "$(windowNamed "Zoetra Video Editor Message")" ]' || fail "the message stays"

# The window still answers: a DL file opens, and its folder is remembered.
openThroughFileMenu "$id" "$work/animations/seven.dl"

"$xwin" close Zoetra || fail "could not ask the window to close"
endsCleanly "the program did not end after its window closed"
grep -qi "^LoaderPath=$work/animations\$" "$work/.zoetrarc" || fail "LoaderPath not written: $(cat "$work/.zoetrarc")"
grep -qi "^MainWinWidth=$w\$" "$work/.zoetrarc" || fail "the window's width was not written back: $(cat "$work/.zoetrarc")"
grep -qi "^MainWinHeight=$h\$" "$work/.zoetrarc" || fail "the window's height was not written back"
echo "ok: a ${w}x${h} window from impossible sizes, a named pipe refused, a DL file opened after it"
