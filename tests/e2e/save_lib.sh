# Sourced by the end-to-end scripts that save: the program started on an animation, frames
# chosen from the Edit menu and runs of the save dialog, all by keyboard.
source "${BASH_SOURCE%/*}/e2e_lib.sh"

# The arguments every saving script takes, <zoetra> <xwin> <dlgen> <install root with
# modules/>; then the scratch home (e2eSetUp), the plug-ins of the install root, and waits of up
# to 20 seconds.
saveSetUp() {
    zoetra="$1"
    xwin="$2"
    dlgen="$3"
    export ZOETRA_ROOT="$4"
    e2eSetUp xdotool
    waitTenths=200
}

# Starts the program, waits for its main window alone (the splash goes after three seconds) and
# opens the DL file $1 through File > Open, its path typed into the file dialog.
startAndOpen() {
    startProgram "${2:-out}"
    waitFor '[ -n "$(windowNamed Zoetra)" ]' || fail "no main window"
    waitFor '[ "$(windows)" -eq 1 ]' || fail "the splash stays"
    focusTop
    xdotool key ctrl+o
    waitFor '[ "$(windows)" -eq 2 ]' || fail "no file dialog"
    focusTop
    typeText "$1"
    xdotool key Return
    waitFor '[ "$(windows)" -eq 1 ]' || fail "the file dialog stays"
    focusTop
}

# Edit > Deselect > All (Ctrl+D), then Edit > Select > Range with frames $1 to $2. The Edit
# menu opens on its first usable item, Select.
selectFrames() {
    xdotool key ctrl+d
    xdotool key alt+e
    waitFor '[ "$(windows)" -eq 2 ]' || fail "no Edit menu"
    xdotool key Right
    waitFor '[ "$(windows)" -eq 3 ]' || fail "no Select menu"
    xdotool key Down Return
    waitFor '[ -n "$(windowNamed "Select Range")" ]' || fail "no Select Range dialog"
    focusTop
    xdotool key ctrl+a
    typeText "$1"
    xdotool key Tab ctrl+a
    typeText "$2"
    xdotool key Return
    waitFor '[ "$(windows)" -eq 1 ]' || fail "the Select Range dialog stays"
    focusTop
}

# File > Save As (Ctrl+S, sent again until the project is there); the save dialog has the focus.
openSaveDialog() {
    waitFor 'xdotool key ctrl+s; sleep 0.3; [ "$(windows)" -eq 2 ]' || fail "no save dialog"
    focusTop
}

# "Save..." (the default button) in the save dialog, the output name $1 typed into the file
# dialog; returns once the files named $1 (a folder of their own) number $2 and the file dialog
# has gone. The save dialog stays open.
saveAs() {
    local base="$1" count="$2"
    xdotool key Return
    waitFor '[ "$(windows)" -eq 3 ]' || fail "no file dialog for the output"
    focusTop
    typeText "$base"
    xdotool key Return
    waitFor '[ "$(windows)" -eq 2 ] && [ "$(ls "${base%/*}" | wc -l)" -ge "$count" ]' ||
        fail "$count files were not written to ${base%/*}"
    focusTop
}

# Closes the dialog on top with Escape.
closeDialog() {
    local before
    before="$(windows)"
    xdotool key Escape
    waitFor '[ "$(windows)" -lt "$before" ]' || fail "the dialog stays after Escape"
    focusTop
}

# Asks the main window to close; the program ends with status 0.
endProgram() {
    "$xwin" close Zoetra || fail "could not ask the window to close"
    endsCleanly "the program did not end after its window closed"
}

# The GIF files $5... are $1 x $2 pictures that ImageMagick decodes to the pictures of the DL
# file $3 from its frame $4 on, as the file stores them and its palette colours them; else the
# script fails.
gifsShowFrames() {
    local width="$1" height="$2" dl="$3" first="$4" gif rgbs=()
    shift 4
    for gif in "$@"; do
        [ "$("$convert" "$gif" -format '%m %w %h' info:)" = "GIF $width $height" ] ||
            fail "${gif##*/} is not a $width x $height GIF picture"
        rgbs+=("$work/${gif##*/}.rgb")
        "$convert" "$gif" -depth 8 "rgb:${rgbs[-1]}" || fail "convert"
    done
    python3 "${BASH_SOURCE%/*}/saved_files.py" rgb "$dl" "$first" "${rgbs[@]}" ||
        fail "the GIF files do not show frames $first to $((first + $# - 1))"
}
