#!/usr/bin/env bash
# The real program against what a user's surroundings may hold: a settings file with window
# and font sizes no screen has still gives a window on the screen with menus to read, and
# File > Open of a named pipe says "Unknown File Format" instead of freezing the window; a DL
# file opens afterwards as usual.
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
printf 'MainWinWidth=-2147483648\nMainWinHeight=2147483647\nFontSize=300\n' > "$work/.zoetrarc"
read -r screenW screenH < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')

# Whether the rectangle `x y width height` lies on the screen.
onScreen() { [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le "$screenW" ] && [ $(($2 + $4)) -le "$screenH" ]; }

# Starts the program and waits for its main window once the splash has gone; `id x y w h` are
# the window's, and the window must lie on the screen. `$1` tells the start in a failure.
startOnScreen() {
    startProgram
    waitFor '[ -n "$(windowNamed Zoetra)" ]' || fail "$1: no main window"
    waitFor '[ -z "$(splashWindow)" ]' || fail "$1: the splash stays"
    read -r id x y w h <<< "$(windowNamed Zoetra)"
    onScreen "$x" "$y" "$w" "$h" || fail "$1: the window ${w}x${h}+${x}+${y} leaves the ${screenW}x${screenH} screen"
}

# Opens the File menu of the main window `id` by keyboard and closes it again; `menu` holds
# "x y width height" of its drop-down, the one window without a name.
readFileMenu() {
    xdotool windowfocus --sync "$((id))"
    xdotool key alt+f
    waitFor '[ -n "$("$xwin" list | awk "NF == 5")" ]' || fail "alt+f opened no File menu"
    menu="$("$xwin" list | awk 'NF == 5 { print $2, $3, $4, $5; exit }')"
    xdotool key Escape
    waitFor '[ -z "$("$xwin" list | awk "NF == 5")" ]' || fail "the File menu stays"
}

startOnScreen "first start"
[ "$w" -ge 100 ] && [ "$h" -ge 100 ] || fail "the window is ${w}x${h}, too small to use"
# 300 points are held to the largest size the font dialog offers: the File menu's drop-down
# fits the screen with room to spare instead of covering it.
readFileMenu
read -r mx my mw mh <<< "$menu"
onScreen "$mx" "$my" "$mw" "$mh" && [ "$mw" -lt "$screenW" ] && [ "$mh" -lt "$screenH" ] ||
    fail "the File menu ${mw}x${mh}+${mx}+${my} does not fit the ${screenW}x${screenH} screen"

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

# The largest number a size can be is held to the same size: the File menu looks as it did,
# where it once had no room for a single letter.
sed -i 's/^FontSize=.*/FontSize=2147483647/' "$work/.zoetrarc"
startOnScreen "start with FontSize=2147483647"
readFileMenu
read -r _ _ mw2 mh2 <<< "$menu"
[ "$mw2" -eq "$mw" ] && [ "$mh2" -eq "$mh" ] ||
    fail "with FontSize=2147483647 the File menu is ${mw2}x${mh2}, with 300 it was ${mw}x${mh}"
"$xwin" close Zoetra || fail "could not ask the window to close at the second start"
endsCleanly "the program did not end after its window closed at the second start"
echo "ok: a ${w}x${h} window and a ${mw}x${mh} File menu from impossible sizes, a named pipe refused, a DL file opened after it"
