#!/bin/bash
# A whole censara dialogue in a real 80x25 terminal, driven through a private tmux server:
# the title screen, a refused answer, line editing, the final question, the exit status,
# the terminal handed back, and the report bytes of the example run.
# Usage: censara_dialogue.sh BUILD_FOLDER. Exits 77 (skipped) without tmux.
set -u
BUILD=${1:?usage: censara_dialogue.sh BUILD_FOLDER}
PROG=$(cd "$BUILD" 2>/dev/null && pwd)/censara
[ -x "$PROG" ] || { echo "FAIL: no program $PROG"; exit 1; }
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

. "$SOURCE/tests/tmux/lib/tmux_check.bash"
mkdir "$WORK/run"
cp "$SOURCE/tests/data/wads/E3M8.WAD" "$WORK/run/"

start_session S 80 25 "$PROG" true "$WORK/run"
[ "$($T display -p -t S '#{pane_width}x#{pane_height}')" = 80x25 ] && ok || bad "pane size"

# The title screen: the title, an empty line, the two (empty) names, an empty line, the prompt.
wait_for 'FILE NAME OF TEXT FILE TO BE GENERATED \(\.TXT\): \? *$' 15000 ||
  { bad "the report prompt never came"; show; exit 1; }
row_is title 1 'Heretic version of CENSARA'
row_is title-empty 2 ''
row_is prompt-row 6 'FILE NAME OF TEXT FILE TO BE GENERATED (.TXT): ?'

# Line editing: a stray first letter removed with Home and Delete.
key -l 'XREPORT.TXT'; key Home; key DC
check edited 'FILE NAME OF TEXT FILE TO BE GENERATED \(\.TXT\): \? REPORT\.TXT *$'
key Enter
check mode 'DO YOU WISH TO USE A DIRECTORY FILE \(Y/N\)\? *$'
# An unrecognised answer gets the tone alone and the same question on the next row.
answer maybe
row_is mode-again 9 'DO YOU WISH TO USE A DIRECTORY FILE (Y/N)?'
answer N
check wad-prompt 'File to be examined \(\.WAD\): \? *$'
answer E3M8.WAD
check menu 'ENTER A NUMBER \(1 to 7\)\? *$'
row_is menu-heading 13 'Skill level(s) to examine'
answer 7
check multiplayer 'DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED \(Y/N\)\? *$'
answer Y

# The walk runs without a pause; the final question clears the screen, three empty rows above.
check final 'DO YOU WANT TO PROCESS ANOTHER FILE\? \(Y/N\)\? *$' 10000
row_is final-row 4 'DO YOU WANT TO PROCESS ANOTHER FILE? (Y/N)?'
row_is final-clear 1 ''
answer N

finished 0
cmp -s "$WORK/run/REPORT.TXT" "$SOURCE/tests/golden/censara/censara-REPORT.TXT" && ok ||
  bad "REPORT.TXT differs from the example run"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
