# Sourced by the end-to-end scripts once they have set `zoetra` and `xwin`: a scratch home, the
# program started and ended, waiting on conditions, and the failure report.

# Skips the script (exit 77, as CTest expects) without an X display, or without xdotool when
# the script drives the keyboard ("xdotool" as the argument); then makes the scratch home
# `work`, removed on exit with a still running program killed, and finds ImageMagick's convert.
e2eSetUp() {
    if [ -z "${DISPLAY:-}" ]; then
        echo "no X display; skipped"
        exit 77
    fi
    if [ "${1:-}" = xdotool ]; then
        command -v xdotool > /dev/null || { echo "xdotool missing; skipped"; exit 77; }
    fi
    convert=/usr/bin/convert-im6.q16
    [ -x "$convert" ] || convert=convert
    work="$(mktemp -d)"
    pid=""
    holder=""
    trap e2eCleanUp EXIT
    export HOME="$work"
    unset ZOETRA_FAKE_FB
    # One connection held for the whole script: the X server resets whenever its last client
    # leaves, and a program started meanwhile cannot connect (nor can the holder itself, which
    # therefore tries again).
    for _ in $(seq 50); do
        [ -n "$holder" ] && kill -0 "$holder" 2>/dev/null || { "$xwin" hold > "$work/hold" 2>/dev/null < /dev/null & holder=$!; }
        sleep 0.1
        [ -s "$work/hold" ] && break
    done
}

# On exit: a program still running is ended, then what a script adds in `cleanMore`, then the
# held connection and the scratch home go.
e2eCleanUp() {
    [ -n "$pid" ] && { kill "$pid"; wait "$pid"; } 2>/dev/null
    [ "$(type -t cleanMore)" = function ] && cleanMore
    [ -n "$holder" ] && kill "$holder" 2>/dev/null
    rm -rf "$work"
}

# Reports the failure with the windows on the screen and the program's error output; a script
# may define `failMore` to add what it knows.
fail() {
    echo "FAIL: $*"
    echo "--- windows"
    "$xwin" list
    echo "--- stderr"
    cat "$work/err"
    [ "$(type -t failMore)" = function ] && failMore
    exit 1
}

# Starts the program with its output in $work/<name> (default "out") and its errors in $work/err.
# A program that aborts within its first half second never reached its window: on a virtual X
# server shared by many parallel tests a connection can be refused by chance, so that start is
# tried once more, and said so.
startProgram() {
    local attempt status
    for attempt in 1 2; do
        "$zoetra" > "$work/${1:-out}" 2> "$work/err" &
        pid=$!
        sleep 0.5
        kill -0 "$pid" 2>/dev/null && return 0
        status=0
        wait "$pid" || status=$?
        [ "$status" -eq 134 ] || return 0
        echo "the program aborted at start (attempt $attempt)"
    done
}

# Polls `condition` (a shell command) every tenth of a second, `tenths` times (default
# $waitTenths, else 100); a program that has ended fails the script at once.
waitFor() {
    for _ in $(seq "${2:-${waitTenths:-100}}"); do
        eval "$1" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program ended early"
        sleep 0.1
    done
    return 1
}

# The splash's window, 485 x 335, while it is mapped.
splashWindow() { "$xwin" list | awk '$4 == 485 && $5 == 335'; }

# After the program was asked to end: it ends within ten seconds (else fails with `message`)
# and with status 0.
endsCleanly() {
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$1"
    wait "$pid"
    local status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
}

# Keeps the screenshot where ZOETRA_E2E_SCREENSHOT says, if it says.
keepScreenshot() {
    [ -n "${ZOETRA_E2E_SCREENSHOT:-}" ] && "$convert" "$1" "$ZOETRA_E2E_SCREENSHOT"
    return 0
}

# The number of mapped top-level windows (menus and message boxes count).
windows() { "$xwin" list | wc -l; }

# The first mapped window named $1: "id x y width height".
windowNamed() {
    "$xwin" list | while read -r wid wx wy ww wh name; do
        [ "$name" = "$1" ] && { echo "$wid $wx $wy $ww $wh"; break; }
    done
}

# Types into whatever window has the focus.
typeText() { xdotool type --delay 20 "$1"; }

# Without a window manager nobody hands out the focus: give it to the window mapped last (the
# list runs bottom to top).
focusTop() { xdotool windowfocus --sync "$("$xwin" list | tail -1 | awk '{print $1}')" 2>/dev/null; sleep 0.3; }

# An install root of the scratch home holding only the loader plug-in `$1`, for the program.
useLoader() {
    export ZOETRA_ROOT="$work/root"
    mkdir -p "$work/root/modules"
    cp "$1" "$work/root/modules/" || exit 1
}

# File > Open from the main window `$1` (its id): `$2` typed into the file dialog, which then
# goes.
openThroughFileMenu() {
    xdotool windowfocus --sync "$(($1))"
    xdotool key ctrl+o
    waitFor '[ -n "$(windowNamed "Select Project")" ]' || fail "File > Open showed no file dialog"
    local dialog
    read -r dialog _ <<< "$(windowNamed "Select Project")"
    xdotool windowfocus --sync "$((dialog))"
    xdotool type --delay 10 "$2"
    xdotool key Return
    waitFor '[ -z "$(windowNamed "Select Project")" ]' || fail "the file dialog stays"
}
