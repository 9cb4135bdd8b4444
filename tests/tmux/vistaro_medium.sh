#!/bin/bash
# vistaro pages through E3M8.WAD at the Medium pace in a real 80x25 terminal, driven through a
# private tmux server: the dialogue, the size line, the lump lines, each group's screen whole
# on the screen at its pause, the line, sector and reject pauses, the final question, the exit
# status and the terminal handed back.
# Usage: vistaro_medium.sh BUILD_FOLDER. Exits 77 (skipped) without tmux.
set -u
BUILD=$(cd "${1:?usage: vistaro_medium.sh BUILD_FOLDER}" && pwd) || exit 1
PROG=$BUILD/vistaro
[ -x "$PROG" ] || { echo "FAIL: no program $PROG"; exit 1; }
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

. "$SOURCE/tests/tmux/lib/tmux_check.bash"
mkdir "$WORK/run"
cp "$SOURCE/tests/data/wads/E3M8.WAD" "$WORK/run/"

# The cursor stands behind the "<enter>? " prompt on the given row (1-based).
pause_on_row() { cursor_is "$1" 9 $(( $2 - 1 )); }

start_session S 80 25 "$PROG" true "$WORK/run"
[ "$($T display -p -t S '#{pane_width}x#{pane_height}')" = 80x25 ] && ok || bad "pane size"

# The dialogue. Keys sent before the program has set up the terminal would be lost, so every
# answer waits for its prompt.
wait_for 'WAD File to be examined \(\.WAD\): \? *$' 15000 || { bad "no WAD prompt"; show; exit 1; }
row_is title 1 'Heretic version of VISTARO'
row_is wad-prompt-row 5 'WAD File to be examined (.WAD): ?'
answer E3M8.WAD
check menu 'TYPE A NUMBER \(1 to 7\)\? *$'
row_is menu-heading 7 'Skill level(s) to examine'
answer 8
check refused 'THAT IS NOT 1 to 7'
row_is menu-again 16 'Skill level(s) to examine'   # the menu's last line scrolled it up
answer 7
check multiplayer 'DO YOU WANT MULTIPLAYER MODE ITEMS INCLUDED \(Y/N\)\? *$'
answer n
check pace 'DO YOU WISH TO USE \(S\)LOW, \(M\)EDIUM OR \(F\)AST VIEW \(S/M/F\)\? *$'
answer m

# The size line on a cleared screen, then the walk.
check size-line '^E3M8\.WAD contains 5867 bytes\.$'
row_is size-row 1 'E3M8.WAD contains 5867 bytes.'
pause_on_row size-pause 2
key Enter

# Each group's screen: on a cleared screen, its heading still in row 1 at its pause, with
# its 19 lines (no MAP line for an ExMy map) above the prompt.
group() {  # group NAME SKILL-LINE
  check "$1" "^$2\$"
  row_is "$1-heading" 1 'E3M8.WAD'
  row_is "$1-map" 2 'E3M8'
  row_is "$1-skill" 3 "$2"
  row_is "$1-totals" 19 'HEALTH IN %  220     ARMOR IN %  400'
  row_is "$1-prompt" 20 '<enter>?'
  pause_on_row "$1-pause" 20
}
group group1 'SKILL:  thou needeth a wet-nurse AND yellowbellies-r-us'
row_is group1-row 9 ' 0   0   0   0   0   0   0   0   0   0   0   0   0   0   1'
key Enter
group group2 'SKILL:  bringest them oneth'
key Enter
group group3 'SKILL:  thou art a smart-meister AND black plague possesses thee'
key Enter   # the pause after the thing screens

# The line totals below their lump line, then the other lumps listed up to SECTORS.
check linedefs '^EXITS :  1       SECRET EXITS :  0       CRUSHERS :  0       TELEPORTERS :  0$'
row_is linedefs-line 21 ' 1032    504   LINEDEFS'
key Enter
check sectors '^MOVERS :  0       LEVEL SECRETS :  0       DAMAGE AREAS :  0$'
check listed '^ 3780    336   NODES$'
key Enter
check reject '^ 4376    13   REJECT$'
key Enter

# The final question on a cleared screen, three empty rows above it.
check final 'DO YOU WISH TO VIEW ANOTHER FILE\? \(Y/N\)\? *$'
row_is final-row 4 'DO YOU WISH TO VIEW ANOTHER FILE? (Y/N)?'
row_is final-clear 1 ''
answer N

finished 0

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
