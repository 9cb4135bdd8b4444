#!/bin/bash
# console_dialogue.sh BUILD RUNNER...: the Windows console front end for real - censara.exe
# run through RUNNER (Wine) inside a private tmux server, which gives the program a console:
# a whole dialogue typed with every editor key, the screen read back, the report of the
# example run, Ctrl+C while typing, a window too small, and a refusal's tone, whole and cut
# off by the end, through Wine's sound output (a HOME of our own whose .asoundrc makes
# ALSA's default device a file over the null device; it also keeps ALSA's complaints about
# a missing sound card off the screen).
# After each way out the terminal's settings must be as before. Exits 77 (skipped) without
# Wine, tmux or the build.
#
# Wine 8's console in tmux knows Home and End only in their xterm form (ESC [ H, ESC [ F),
# so they are sent that way; Ctrl+arrows, Insert and Delete arrive as tmux sends them.
set -u
BUILD=${1:?usage: console_dialogue.sh BUILD RUNNER...}
shift
RUNNER=("$@")
[ ${#RUNNER[@]} -gt 0 ] || { echo "no runner for the .exe files: skipped"; exit 77; }
# The panes start in folders of their own.
for i in "${!RUNNER[@]}"; do
  [[ "${RUNNER[$i]}" == */* && "${RUNNER[$i]}" != /* ]] && RUNNER[$i]=$PWD/${RUNNER[$i]}
done
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
command -v wine >/dev/null 2>&1 || { echo "wine not installed: skipped"; exit 77; }
BUILD=$(cd "$BUILD" 2>/dev/null && pwd) || { echo "no Windows build: skipped"; exit 77; }
EXE=$BUILD/censara.exe
MEASURE=$BUILD/tests/tone_measure.exe
STATE=$BUILD/tests/console_state.exe
[ -f "$EXE" ] || { echo "no $EXE: skipped"; exit 77; }
[ -f "$STATE" ] || { echo "no $STATE: skipped"; exit 77; }
# The runner makes its Wine prefix on first use; made here, before any pane waits on it.
"${RUNNER[@]}" "$MEASURE" >/dev/null 2>&1

. "$SOURCE/tests/tmux/lib/tmux_check.bash"
RAW=$WORK/tone.raw
sound_file_home "$WORK/home" "$RAW"

home() { key -l $'\e[H'; }
end() { key -l $'\e[F'; }
# start NAME COLUMNS ROWS: censara.exe in a session of its own, in a folder holding the
# example WAD, run by console_state on a console set up its own way (its state before and
# after in NAME/console.state).
start() {
  mkdir -p "$WORK/$1"
  cp "$SOURCE/tests/data/wads/E3M8.WAD" "$WORK/$1/"
  start_session "$1" "$2" "$3" "${RUNNER[*]} '$STATE' console.state 'Z:$EXE'" \
    "export HOME=$WORK/home; unset SSH_CONNECTION CENSUS_SOUND" "$WORK/$1"
}
# console_back NAME: the console's modes, code pages and cursor were handed back.
console_back() {
  local before after
  before=$(sed -n 's/^before //p' "$WORK/$1/console.state" 2>/dev/null | tr -d '\r')
  after=$(sed -n 's/^after //p' "$WORK/$1/console.state" 2>/dev/null | tr -d '\r')
  [ -n "$before" ] && [ "$before" = "$after" ] && ok ||
    bad "$1: the console was '${before:-unknown}' before and is '${after:-unknown}' after"
}

# --- A whole dialogue with the editor keys -----------------------------------------------
start dialogue 80 25
wait_for 'FILE NAME OF TEXT FILE TO BE GENERATED \(\.TXT\): \? *$' 30000 ||
  { bad "the report prompt never came"; show; exit 1; }
row_is title 1 'Heretic version of CENSARA'
row_is prompt-row 6 'FILE NAME OF TEXT FILE TO BE GENERATED (.TXT): ?'

# Home, Right, Left and Delete take a stray first letter out.
key -l 'XREPORT.TXT'; home; key Right; key Left; key DC
row_is home-delete 6 'FILE NAME OF TEXT FILE TO BE GENERATED (.TXT): ? REPORT.TXT'
cursor_is home-delete 49 5
key Enter
check mode 'DO YOU WISH TO USE A DIRECTORY FILE \(Y/N\)\? *$'
answer maybe                          # refused: the same question again below
row_is mode-again 9 'DO YOU WISH TO USE A DIRECTORY FILE (Y/N)?'
key -l Q; key BSpace; key -l N        # Backspace
row_is backspace 9 'DO YOU WISH TO USE A DIRECTORY FILE (Y/N)? N'
key Enter
check wad-prompt 'File to be examined \(\.WAD\): \? *$'

# A character of code page 437 is typed as its byte and shown as its glyph; one it lacks is
# refused (with the console's bell, which Wine's console does not pass on to the terminal).
# Escape clears; Tab adds blanks to the next multiple of 8; the Ctrl keys move by words
# and cut the rest of the line.
key -l 'JUNKé€'
check cp437 'File to be examined \(\.WAD\): \? JUNKé$'
key Escape
check escape 'File to be examined \(\.WAD\): \? *$'
key -l 'E3M8.WAD'; key Tab; key -l JUNK
check tab 'File to be examined \(\.WAD\): \? E3M8\.WAD {8}JUNK$'
key C-Left; key C-Left; key C-Right
key Left Left Left Left Left Left Left Left; key C-End
check ctrl-end 'File to be examined \(\.WAD\): \? E3M8\.WAD *$'
end; key Enter
check menu 'ENTER A NUMBER \(1 to 7\)\? *$'

# Insert puts the 7 before the 1; End and Backspace take the 1 away.
key -l 1; key Left; key IC; key -l 7
check insert 'ENTER A NUMBER \(1 to 7\)\? 71$'
end; key BSpace
check end-backspace 'ENTER A NUMBER \(1 to 7\)\? 7$'
key Enter
check multiplayer 'DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED \(Y/N\)\? *$'
answer Y

check final 'DO YOU WANT TO PROCESS ANOTHER FILE\? \(Y/N\)\? *$' 15000
row_is final-row 4 'DO YOU WANT TO PROCESS ANOTHER FILE? (Y/N)?'
row_is final-clear 1 ''
answer N
finished 0
console_back dialogue
row_is last-screen-kept 4 'DO YOU WANT TO PROCESS ANOTHER FILE? (Y/N)? N'
cmp -s "$WORK/dialogue/REPORT.TXT" "$SOURCE/tests/golden/censara/censara-REPORT.TXT" && ok ||
  bad "REPORT.TXT differs from the example run"

# --- Ctrl+C while typing ------------------------------------------------------------------
start break 80 25
wait_for 'FILE NAME OF TEXT FILE TO BE GENERATED \(\.TXT\): \? *$' 30000 || { bad "break: no prompt"; show; }
key -l ABC; key C-c
check break '\? ABC\*Break\*$'
check hit-any-key '^Hit any key to return to system$'
key -l x
finished 130
console_back break

# --- A window too small ---------------------------------------------------------------------
# Wine's console keeps the size the terminal had at the start, so a resize cannot be
# checked here; Ctrl+C still ends the program behind the notice.
start small 60 20
check notice '^This program needs a terminal of 80 columns and 25 rows;$' 30000
check notice-size '^this one has 60 columns and 20 rows\.$'
# The notice hides "Hit any key", so a key goes until the program has ended.
key C-c
for _ in $(seq 100); do [ -s "$WORK/small.status" ] && break; key -l x; sleep 0.05; done
finished 130
console_back small

# --- A refusal's tone: 100 Hz for 10 ticks (0.549 s), and cut off by the end -------------
# tone_session NAME PAUSE: the report name given, "maybe" refused with its tone, and QUIT
# answered after PAUSE seconds; prints what the samples Wine wrote measure.
tone_session() {
  rm -f "$RAW"
  start "$1" 80 25
  wait_for 'FILE NAME OF TEXT FILE TO BE GENERATED \(\.TXT\): \? *$' 30000 ||
    { bad "$1: no prompt"; show; }
  answer REPORT.TXT
  check mode 'DO YOU WISH TO USE A DIRECTORY FILE \(Y/N\)\? *$'
  answer maybe
  row_is mode-again 9 'DO YOU WISH TO USE A DIRECTORY FILE (Y/N)?'
  sleep "$2"
  answer QUIT
  finished 0
  console_back "$1"
  # Wine hands the wave to ALSA as the program made it: mono, 16 bits, 48000 a second.
  measured=$("${RUNNER[@]}" "$MEASURE" "Z:$RAW" 48000 | tr -d '\r')
  echo "$1: $measured"
  read -r seconds hz peak < <(echo "$measured" | sed 's/[a-z]*=//g')
}
if [ -f "$MEASURE" ]; then
  tone_session tone 0.7  # the tone's whole time; the device keeps its samples to the end
  awk -v s="${seconds:-0}" 'BEGIN { exit !(s > 0.54 && s < 0.56) }' && ok ||
    bad "the tone lasts $seconds s, want 0.549"
  awk -v h="${hz:-0}" 'BEGIN { exit !(h > 99 && h < 101) }' && ok || bad "the tone is $hz Hz, want 100"
  tone_session cut 0
  awk -v s="${seconds:-0}" 'BEGIN { exit !(s > 0 && s < 0.5) }' && ok ||
    bad "the tone at the end lasts $seconds s, want it cut off"
else
  echo "no $MEASURE: the tones are not measured"
fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
