#!/usr/bin/env bash
# The real program on the X server: the splash, then the main window, and on close the
# settings in $HOME/.zoetrarc.   usage: startup_e2e.sh <zoetra> <xwin>
set -u
zoetra="$1"
xwin="$2"
if [ -z "${DISPLAY:-}" ]; then
    echo "no X display; skipped"
    exit 77
fi
convert=/usr/bin/convert-im6.q16
[ -x "$convert" ] || convert=convert
work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work"
unset ZOETRA_FAKE_FB

"$zoetra" > "$work/out" 2> "$work/err" &
pid=$!

fail() { echo "FAIL: $*"; echo "--- windows"; "$xwin" list; echo "--- stderr"; cat "$work/err"; exit 1; }

# The splash: a 485 x 335 window, shown before the main window is up.
splash=""
for _ in $(seq 100); do
    splash="$("$xwin" list | awk '$4 == 485 && $5 == 335')"
    [ -n "$splash" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    sleep 0.1
done
[ -n "$splash" ] || fail "no splash window"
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
for _ in $(seq 100); do
    [ -z "$("$xwin" list | awk '$4 == 485 && $5 == 335')" ] && break
    sleep 0.1
done
[ -z "$("$xwin" list | awk '$4 == 485 && $5 == 335')" ] || fail "the splash stays"
sleep 0.5
main="$("$xwin" list | awk '$6 == "Zoetra"' | head -1)"
read -r _ x y w h _ <<< "$main"

# The window shows something: its area of a screenshot is not one flat colour.
xwd -root -silent -out "$work/screen.xwd" || fail "xwd"
spread="$("$convert" "$work/screen.xwd" -crop "${w}x${h}+${x}+${y}" +repage -colorspace Gray \
          -format "%[fx:standard_deviation]" info:)" || fail "convert"
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the window area is blank (deviation $spread)"
[ -n "${ZOETRA_E2E_SCREENSHOT:-}" ] && "$convert" "$work/screen.xwd" "$ZOETRA_E2E_SCREENSHOT"

"$xwin" close Zoetra || fail "could not ask the window to close"
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after its window closed"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -s "$work/err" ] && fail "the program printed on its error output"
grep -qi "^MainWinWidth=$w\$" "$work/.zoetrarc" || fail "MainWinWidth not written: $(cat "$work/.zoetrarc")"
grep -qi "^MainWinHeight=$h\$" "$work/.zoetrarc" || fail "MainWinHeight not written"
grep -qi "^playVolume=100\$" "$work/.zoetrarc" || fail "playVolume not written"
echo "ok: splash, main window ${w}x${h}, deviation $spread, settings written"
