#!/usr/bin/env bash
# census_paths.sh BUILD RUNNER...: censara.exe's census under RUNNER (Wine) as a Windows user
# types its paths: rows and problem lines end in LF alone, names found in a folder are joined
# by "\" (a separator typed at the end not doubled, "C:" kept as the drive's own folder), a
# folder deeper than 260 characters is walked, a path beginning with "/" is a path and not an
# option, and "/?" is --help.
set -uo pipefail
source "$(dirname "$0")/lib/wine_check.bash" "census paths" "$@"
census() { "${runner[@]}" "$build/censara.exe" "$@"; }
# The Windows form of a path of this machine, through Wine's drive Z:.
windows() { printf 'Z:%s' "${1//\//\\}"; }

mkdir -p "$work/maps/sub"
cp "$here/tests/data/wads/E3M8.WAD" "$work/maps/sub/"
deep=$work/deep
for i in 1 2 3 4 5 6 7; do deep=$deep/$(printf 'folder%.0s' {1..6})$i; done
mkdir -p "$deep"
cp "$here/tests/data/wads/E3M8.WAD" "$deep/"
cd "$work" || exit 1
maps=$(windows "$work/maps")

census --csv "$maps\\" maps 'Z:\nowhere.wad' >rows 2>errors
status=$?
[ $status = 1 ] || fail "status $status, want 1 (one path missing)"
grep -q $'\r' rows errors && fail "a CR in the output: $(od -c rows errors | grep -m 3 '\\r')"
[ "$(grep -c "^$(printf '%s' "$maps" | sed 's/[\\.]/\\&/g')\\\\sub\\\\E3M8\\.WAD,E3M8," rows)" = 3 ] ||
  fail "the names joined with a doubled or a mixed separator: $(head -c 400 rows)"
[ "$(grep -c '^maps\\sub\\E3M8\.WAD,E3M8,' rows)" = 3 ] || fail "maps: $(head -c 400 rows)"
[ "$(wc -l <errors)" = 1 ] && grep -q '^censara: Z:\\nowhere\.wad: cannot open: ' errors ||
  fail "standard error: $(cat errors)"

cd maps/sub || exit 1
census --csv Z: >rows 2>errors || fail "Z: status $?: $(cat errors)"
[ "$(grep -c '^Z:E3M8\.WAD,E3M8,' rows)" = 3 ] || fail "Z: $(head -c 300 rows)"
cd "$work" || exit 1

[ ${#deep} -gt 260 ] || fail "the deep folder is only ${#deep} characters"
census --json "$(windows "$work/deep")" "$(windows "$deep/E3M8.WAD")" >rows 2>errors ||
  fail "deep: status $?: $(cat errors)"
[ "$(grep -c '"map":"E3M8"' rows)" = 6 ] || fail "deep: $(cat errors) $(head -c 300 rows)"

census --csv "$work/maps/sub/E3M8.WAD" >rows 2>errors || fail "/path: status $?: $(cat errors)"
[ "$(grep -c ',E3M8,' rows)" = 3 ] || fail "a path beginning with / was refused: $(cat errors)"

census --help >help 2>&1
census '/?' >asked 2>&1 || fail "/? status $?"
grep -q '^usage: censara' asked && cmp -s help asked || fail "/? is not --help: $(head -n 3 asked)"
grep -q $'\r' help && fail "--help ends its lines in CR LF"

finish
