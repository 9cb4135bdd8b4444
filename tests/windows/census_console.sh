#!/bin/bash
# census_console.sh BUILD RUNNER...: censara.exe's census on a real console - run through
# RUNNER (Wine) inside a private tmux server, which gives the program a console. Over a folder
# of many WADs: the progress line is drawn by the console's own calls (no escape sequence
# shows as text) and is gone at the end, whether the rows go to a file or to the console, and
# when Ctrl+C ends the census (after a whole row); rows on the console show their names in
# its glyphs, and the console's code page is handed back. Exits 77 (skipped) without Wine, tmux or the build.
set -u
BUILD=${1:?usage: census_console.sh BUILD RUNNER...}
shift
RUNNER=("$@")
[ ${#RUNNER[@]} -gt 0 ] || { echo "no runner for the .exe files: skipped"; exit 77; }
for i in "${!RUNNER[@]}"; do
  [[ "${RUNNER[$i]}" == */* && "${RUNNER[$i]}" != /* ]] && RUNNER[$i]=$PWD/${RUNNER[$i]}
done
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
command -v wine >/dev/null 2>&1 || { echo "wine not installed: skipped"; exit 77; }
BUILD=$(cd "$BUILD" 2>/dev/null && pwd) || { echo "no Windows build: skipped"; exit 77; }
EXE=$BUILD/censara.exe
STATE=$BUILD/tests/console_state.exe
[ -f "$EXE" ] || { echo "no $EXE: skipped"; exit 77; }
[ -f "$STATE" ] || { echo "no $STATE: skipped"; exit 77; }
"${RUNNER[@]}" "$STATE" >/dev/null 2>&1  # the runner makes its Wine prefix on first use

. "$SOURCE/tests/tmux/lib/tmux_check.bash"

# Enough WADs (each one map of no things) that the census lasts some seconds, and one real map
# whose name is beyond ASCII, last in byte order; fewer of them where the rows go to the
# console, which takes each row slowly.
COUNT=20000
FEW=300
mkdir -p "$WORK/many" "$WORK/few"
for ((i = 0; i < COUNT; i++)); do
  printf 'PWAD\x01\0\0\0\x0c\0\0\0\x0c\0\0\0\0\0\0\0THINGS\0\0' >"$WORK/many/$i.wad"
  ((i < FEW)) && cp "$WORK/many/$i.wad" "$WORK/few/$i.wad"
done
cp "$SOURCE/tests/data/wads/E3M8.WAD" "$WORK/many/Ürün.wad"
cp "$SOURCE/tests/data/wads/E3M8.WAD" "$WORK/few/Ürün.wad"
TOTAL=$((COUNT + 1))
MANY="Z:${WORK//\//\\}\\many"
FEWER="Z:${WORK//\//\\}\\few"
PROGRESS="^censara: [0-9]+/($TOTAL|$((FEW + 1))) "

# census NAME COMMAND: the census in a session of its own, 80 x 25.
census() { start_session "$1" 80 25 "$2" "unset CENSUS_SOUND" "$WORK"; }
# console_back NAME: the console's modes, code pages and cursor were handed back.
console_back() {
  local before after
  before=$(sed -n 's/^before //p' "$WORK/$1.state" 2>/dev/null | tr -d '\r')
  after=$(sed -n 's/^after //p' "$WORK/$1.state" 2>/dev/null | tr -d '\r')
  [ -n "$before" ] && [ "$before" = "$after" ] && ok ||
    bad "$1: the console was '${before:-unknown}' before and is '${after:-unknown}' after"
}
# no_progress NAME: neither the progress line nor an escape sequence's remains on the screen.
no_progress() {
  local screen
  screen=$($T capture-pane -p -t "$S")
  grep -qE "$PROGRESS" <<<"$screen" && { bad "$1: the progress line stayed"; show; return; }
  grep -qF '[K' <<<"$screen" && { bad "$1: an escape sequence shown as text"; show; return; }
  ok
}
ended() {
  local i
  # Under Wine, with the other tests running beside it, a census of the 20,000 WADs can
  # take half a minute.
  for i in $(seq 3000); do [ -s "$WORK/$S.status" ] && return 0; sleep 0.02; done
  bad "$S: the census did not end"
  return 1
}

# --- Rows to a file, the progress line on the console --------------------------------------
census file "${RUNNER[*]} '$EXE' --csv --jobs 1 '$MANY' > rows.csv"
check drawn "$PROGRESS"
$T capture-pane -p -t "$S" | grep -qF '[K' && bad "file: an escape sequence shown as text" || ok
ended && finished 0
no_progress file
grep -q $'\r' "$WORK/rows.csv" && bad "file: the rows end in CR LF" || ok
[ "$(grep -c '^Z:.*\\many\\Ürün\.wad,E3M8,' "$WORK/rows.csv")" = 3 ] && ok ||
  bad "file: the rows of Ürün.wad: $(tail -c 300 "$WORK/rows.csv")"

# --- Rows on the console, shown in its glyphs; the console handed back ----------------------
census screen "${RUNNER[*]} '$STATE' screen.state 'Z:$EXE' --csv --skill 3 --jobs 1 '$FEWER'"
check screen-drawn "$PROGRESS"
ended && finished 0
no_progress screen
check glyphs '\\few\\Ürün\.wad,E3M8,E3M8,4,5,'
console_back screen

# --- Ctrl+C ends the census: the line is erased, the console handed back ----------------
census break "${RUNNER[*]} '$STATE' break.state 'Z:$EXE' --csv --jobs 1 '$MANY'"
check break-drawn "$PROGRESS"
key C-c
ended
# The last file's rows never came.
$T capture-pane -p -t "$S" | grep -q 'Ürün' && bad "break: the census ran to its end" || ok
no_progress break
console_back break

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
