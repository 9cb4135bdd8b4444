#!/bin/bash
# Ctrl+Z in a real terminal under an interactive shell: censara stops with the terminal
# handed back (the shell's prompt and its own line settings), and fg brings back its raw mode
# and its whole screen, where the dialogue goes on.
# Usage: censara_suspend.sh BUILD_FOLDER. Exits 77 (skipped) without tmux.
set -u
BUILD=${1:?usage: censara_suspend.sh BUILD_FOLDER}
PROG=$(cd "$BUILD" 2>/dev/null && pwd)/censara
[ -x "$PROG" ] || { echo "FAIL: no program $PROG"; exit 1; }
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

. "$SOURCE/tests/tmux/lib/tmux_check.bash"
mkdir "$WORK/run"

start_session S 80 25 "env PS1='shell> ' bash --norc --noprofile -i" true "$WORK/run"
wait_for 'shell> *$' 15000 || { bad "no shell prompt"; show; exit 1; }
answer "stty -g > $WORK/before; $PROG"
wait_for 'FILE NAME OF TEXT FILE TO BE GENERATED \(\.TXT\): \? *$' 15000 ||
  { bad "the report prompt never came"; show; exit 1; }
key -l 'REP'
key C-z
CAPTURE_HISTORY=1 check stopped 'Stopped'
answer "stty -g > $WORK/stopped"
for _ in $(seq 100); do [ -s "$WORK/stopped" ] && break; sleep 0.05; done
cmp -s "$WORK/before" "$WORK/stopped" && ok || bad "the terminal was not handed back at the stop"
$T clear-history -t S
answer fg
# The whole screen again, the answer typed so far with it; the editor goes on from there.
check repainted 'FILE NAME OF TEXT FILE TO BE GENERATED \(\.TXT\): \? REP *$'
row_is title 1 'Heretic version of CENSARA'
answer 'ORT.TXT'
check mode 'DO YOU WISH TO USE A DIRECTORY FILE \(Y/N\)\? *$'
answer QUIT
# The status of fg is the program's.
check prompt-again 'shell> *$'
answer "echo status \$? > $WORK/status"
for _ in $(seq 100); do [ -s "$WORK/status" ] && break; sleep 0.05; done
[ "$(cat "$WORK/status" 2>/dev/null)" = "status 0" ] && ok || bad "exit: $(cat "$WORK/status" 2>/dev/null)"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
