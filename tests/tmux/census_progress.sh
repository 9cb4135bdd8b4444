#!/bin/bash
# censara's census in a real terminal, driven through a private tmux server: the rows go to a
# file while standard error is the terminal; the progress line that stands there during the
# run is gone at the end, a bad file's line stands whole on a row of its own, and the
# terminal is handed back as it was.
# Usage: census_progress.sh BUILD_FOLDER. Exits 77 (skipped) without tmux.
set -u
BUILD=$(cd "${1:?usage: census_progress.sh BUILD_FOLDER}" && pwd) || exit 1
PROG=$BUILD/censara
[ -x "$PROG" ] || { echo "FAIL: no program $PROG"; exit 1; }
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

. "$SOURCE/tests/tmux/lib/tmux_check.bash"
mkdir -p "$WORK/run/maps"
for copy in 1 2 3 4 5 6 7 8 9 10; do
  for wad in "$SOURCE"/tests/data/wads/*.WAD; do
    cp "$wad" "$WORK/run/maps/$copy-$(basename "$wad")"
  done
done
printf 'not a WAD' > "$WORK/run/maps/bad.wad"
files=$(ls "$WORK/run/maps" | wc -l)

start_session S 80 25 "$PROG --csv --jobs 2 maps > ../rows.csv" true "$WORK/run"
finished 1
row_is problem 1 'censara: maps/bad.wad: not a WAD file (it does not start with IWAD or PWAD)'
row_is after 2 ''
$T capture-pane -p -t S | grep -qE 'censara: [0-9]+/[0-9]+' && bad "the progress line is still there" || ok
[ "$(head -c 5 "$WORK/rows.csv")" = "file," ] && ok || bad "no CSV header in the rows"
rows=$(($(wc -l < "$WORK/rows.csv") - 1))
[ "$rows" -gt $(( 3 * (files - 1) - 1 )) ] && ok || bad "only $rows rows for $files files"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
