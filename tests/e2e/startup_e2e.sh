#!/usr/bin/env bash
# The real program on the X server: the splash, then the main window, and on close the
# settings in $HOME/.zoetrarc.   usage: startup_e2e.sh <zoetra> <xwin>
set -u
zoetra="$1"
xwin="$2"
source "${BASH_SOURCE%/*}/e2e_lib.sh"
e2eSetUp

startProgram

# The splash: a 485 x 335 window, shown before the main window is up.
splash=""
waitFor 'splash="$(splashWindow)"; [ -n "$splash" ]' || fail "no splash window"
# It shows its picture, not an empty window.
sleep 0.3
xwd -id "$(echo "$splash" | awk '{print $1}')" -silent -out "$work/splash.xwd" || fail "xwd of the splash"
splashSpread="$("$convert" "$work/splash.xwd" -colorspace Gray -format "%[fx:standard_deviation]" info:)"
awk -v s="$splashSpread" 'BEGIN { exit !(s > 0.05) }' || fail "the splash is blank (deviation $splashSpread)"

main=""
for _ in $(seq 100); do
    main="$("$xwin" list | awk '$6 == "Zoetra"')"
    [ -n "$main" ] && break
    sleep 0.1
done
[ -n "$main" ] || fail "no main window"

# The splash goes after its three seconds.
waitFor '[ -z "$(splashWindow)" ]' || fail "the splash stays"
sleep 0.5
main="$("$xwin" list | awk '$6 == "Zoetra"' | head -1)"
read -r _ x y w h _ <<< "$main"

# The window shows something: its area of a screenshot is not one flat colour.
xwd -root -silent -out "$work/screen.xwd" || fail "xwd"
spread="$("$convert" "$work/screen.xwd" -crop "${w}x${h}+${x}+${y}" +repage -colorspace Gray \
          -format "%[fx:standard_deviation]" info:)" || fail "convert"
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the window area is blank (deviation $spread)"
keepScreenshot "$work/screen.xwd"

"$xwin" close Zoetra || fail "could not ask the window to close"
endsCleanly "the program did not end after its window closed"
[ -s "$work/err" ] && fail "the program printed on its error output"
grep -qi "^MainWinWidth=$w\$" "$work/.zoetrarc" || fail "MainWinWidth not written: $(cat "$work/.zoetrarc")"
grep -qi "^MainWinHeight=$h\$" "$work/.zoetrarc" || fail "MainWinHeight not written"
grep -qi "^playVolume=100\$" "$work/.zoetrarc" || fail "playVolume not written"
echo "ok: splash, main window ${w}x${h}, deviation $spread, settings written"
