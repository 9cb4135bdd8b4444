#!/bin/bash
# censara's census in a real terminal, driven through a private tmux server: the rows go to a
# file while standard error is the terminal; the progress line that stands there during the
# run is gone at the end, a bad file's line stands whole on a row of its own, and the
# terminal is handed back as it was, with the summary line below; Ctrl+C in the middle of a
# run erases the progress line and ends the program with status 130 after the summary; with
# the rows on the terminal as well, the progress line never stands on a row cut in two.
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
row_is summary 2 "censara: $files files, $((files - 1)) maps, $((3 * (files - 1))) rows, 0 notes, 1 problem"
row_is after 3 ''
if $T capture-pane -p -t S | grep -qE 'censara: [0-9]+/[0-9]+'; then
  bad "the progress line is still there"
else
  ok
fi
[ "$(head -c 5 "$WORK/rows.csv")" = "file," ] && ok || bad "no CSV header in the rows"
rows=$(($(wc -l < "$WORK/rows.csv") - 1))
[ "$rows" -gt $(( 3 * (files - 1) - 1 )) ] && ok || bad "only $rows rows for $files files"

# Rows on the terminal too: the progress line is drawn only between whole rows, never over
# a row that standard output's buffer had cut in two (its start would be erased).
start_session R 80 25 "$PROG --csv --jobs 2 maps maps maps maps" "sleep 0.3" "$WORK/run"
$T pipe-pane -t R -o "cat > $WORK/R.raw"
finished 1
if LC_ALL=C grep -aqP '[^K]\rcensara: [0-9]' "$WORK/R.raw"; then
  bad "R: the progress line was drawn over a row cut in two"
else
  ok
fi

# Ctrl+C: three slow WADs (20,000 THINGS entries, each over the rest of a 1 MB file), one at
# a time; the interrupt comes while the second is examined, once the progress line stands.
le4() {  # the escapes of a 32-bit little-endian number, appended to $wad
  printf -v piece '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
    $(($1 >> 16 & 255)) $(($1 >> 24 & 255))
  wad+=$piece
}
mkdir "$WORK/slow"
directory=""
for ((i = 0; i < 20000; i++)); do
  wad=""; le4 $((12 + i * 50)); le4 4000000000; directory+="${wad}THINGS\\0\\0"
done
{ printf 'PWAD'; printf '\x20\x4e\x00\x00\x4c\x42\x0f\x00'; head -c 1000000 /dev/zero
  printf "$directory"; } > "$WORK/slow/a.wad"
cp "$WORK/slow/a.wad" "$WORK/slow/b.wad"
cp "$WORK/slow/a.wad" "$WORK/slow/c.wad"
start_session C 80 25 "$PROG --csv --jobs 1 slow > /dev/null" true "$WORK"
$T pipe-pane -t C -o "cat > $WORK/C.raw"  # what the pane receives, byte for byte
if wait_for 'censara: 1/3 ' 30000; then
  ok
  key C-c
  # The census ends by itself once the row being written is whole, with the interrupt's
  # status, and the shell behind it goes on.
  for i in $(seq 750); do [ -s "$WORK/C.status" ] && break; sleep 0.02; done
  status=$(cat "$WORK/C.status" 2>/dev/null)
  [ "$status" = 130 ] && ok || bad "C: exit status ${status:-none}, want 130"
  # The last things written, behind the terminal's echo of ^C: the line erased, then the
  # summary.
  tail=$(sed 's/\^C//g' "$WORK/C.raw" | od -An -c | tr -s ' \n' ' ')
  [[ "$tail" == *'\r 033 [ K c e n s a r a : '*' p r o b l e m s \r \n ' ]] && ok ||
    bad "C: the progress line was not erased before the summary:$tail"
else
  bad "C: no progress line"; show
fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
