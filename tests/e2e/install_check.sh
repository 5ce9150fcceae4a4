#!/usr/bin/env bash
# An install holds the program, the help pages of both languages, and nothing set-user-id.
#   usage: install_check.sh <build dir>
set -eu
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" > /dev/null
[ -x "$prefix/bin/zoetra" ] || { echo "FAIL: no program"; exit 1; }
for page in ztdocu.htm ztdocug.htm zoetr.htm zoetrg.htm; do
    [ -s "$prefix/doc/$page" ] || { echo "FAIL: no doc/$page"; exit 1; }
done
grep -q 'id="RES-13114"' "$prefix/doc/zoetr.htm" || { echo "FAIL: no context anchors"; exit 1; }
special="$(find "$prefix" -perm /6000)"
[ -z "$special" ] || { echo "FAIL: set-id files: $special"; exit 1; }
echo ok
