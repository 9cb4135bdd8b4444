#!/bin/bash
# terminal_editor.sh BUILD_DIR: drives the terminal front end through a real terminal (a
# private tmux server at 80x25) with the probe program: the glyphs, every editor key, a
# typed UTF-8 character, Ctrl+C, the failure report, a terminal too small, the bell and the
# fatal signals; after each way out the stty settings must be as before and the last screen
# still visible. Exit 77 (skipped) without tmux.
set -u
BUILD=${1:?usage: terminal_editor.sh BUILD_DIR}
PROBE="$(cd "$BUILD" && pwd)/tests/terminal_probe"
[ -x "$PROBE" ] || { echo "no probe program at $PROBE"; exit 1; }

S=editor   # the session the helpers act on
CAPTURE_HISTORY=1
SOCK_NAME=census_terminal
. "$(cd "$(dirname "$0")" && pwd)/lib/tmux_check.bash"

# the visible screen only, no history
check_visible() {
  $T capture-pane -p -t "$S" | grep -qE -- "$2" && ok || { bad "$S: $1 not visible (/$2/)"; show; }
}
# start NAME COLUMNS ROWS [SETUP]: the probe in a session of its own (after the shell command
# SETUP).
start() { start_session "$1" "$2" "$3" "$PROBE" "${4:-true}"; }

# --- The editor keys, then Ctrl+C ---------------------------------------------------------
start editor 80 25
[ "$($T display -p -t editor '#{pane_width}x#{pane_height}')" = 80x25 ] && ok || bad size
wait_for '^READY' 15000 || { bad "probe never became ready"; exit 1; }

check glyphs0 '^0_ \| ☺☻♥♦♣♠•◘○◙♂♀♪♫☼\|$'
check glyphs1 '^1_ \|►◄↕‼¶§▬↨↑↓→←∟↔▲▼\|$'
check glyphs7 '^7_ \|pqrstuvwxyz\{\|\}~⌂\|$'
check glyphsB '^B_ \|░▒▓│┤╡╢╖╕╣║╗╝╜╛┐\|$'
check glyphsF '^F_ \|≡±≥≤⌠⌡÷≈°∙·√ⁿ²■'
check last-column '^ {79}#$'
cursor_is prompt 8 20

key -l 'hello big world';   check text     '^Prompt\? hello big world$'; cursor_is end 23 20
key C-Left;                 cursor_is c-left 18 20
key C-Left; key -l X;       check over     '^Prompt\? hello Xig world$'     # overwrite at the start
key IC; key -l b;           check insert   '^Prompt\? hello Xbig world$';   cursor_is insert 16 20
key C-Right; key C-End;     check c-end    '^Prompt\? hello Xbig *$';       cursor_is c-end 19 20
key Home; key DC;           check home-dc  '^Prompt\? ello Xbig *$';        cursor_is home 8 20
key End; key BSpace;        check end-bs   '^Prompt\? ello Xbig$';          cursor_is end-bs 17 20
key Left; key Left; key -l Q; check left   '^Prompt\? ello XbQg$'           # Left, overwrite again
key End; key Tab;           cursor_is tab 24 20                              # blanks up to 16
key Escape;                 check escape   '^Prompt\? *$';                   cursor_is escape 8 20
key -l 'é€'; key Enter;     check utf8     '^Accepted: \[é\]$'    # the euro sign has no byte
check utf8-bytes '^Bytes: 82$'
key -l 'abc'; key C-c;      check break    '^Prompt\? abc\*Break\*$'
check hit-any-key '^Hit any key to return to system$'
key -l x
finished 130
check_visible final-glyphs '^7_ \|pqrstuvwxyz'
check_visible final-break '^Prompt\? abc\*Break\*$'

# --- A failure report waits for a key, and hands back ---------------------------------------
start failure 80 25
wait_for '^READY' 15000 || bad "failure: probe never became ready"
key -l FAIL; key Enter
check report '^Path not found in module PROBE    at address 0A01:0000$'
check report-wait '^Hit any key to return to system$'
key Escape
finished 1
check_visible final-report '^Path not found in module PROBE'

# --- QUIT ends at once; the shell prompt comes below the last screen ------------------------
start quit 80 25
wait_for '^READY' 15000 || bad "quit: probe never became ready"
key -l QUIT; key Enter
finished 0
check_visible final-quit '^Prompt\? QUIT$'
[ "$($T display -p -t quit '#{cursor_y}')" -ge 21 ] && ok || bad "quit: cursor above the last screen"

# --- Too small: a notice until the window is resized ----------------------------------------
start small 60 20
check notice 'this one has 60 columns and 20 rows'
$T resize-window -t small -x 80 -y 25
check resized '^READY'
check resized-glyphs '^0_ \| ☺☻♥'
key -l QUIT; key Enter
finished 0

# --- Shrunk while an answer is typed, then grown again: the answer and cursor as they were --
start shrink 80 25
wait_for '^READY' 15000 || bad "shrink: probe never became ready"
key -l 'abc def';           check shrink-typed '^Prompt\? abc def$'
key Left; key Left
$T resize-window -t shrink -x 60 -y 20
check shrink-notice 'this one has 60 columns and 20 rows'
key -l 'XY'                 # typed blind over "ef": overwrite mode
$T resize-window -t shrink -x 80 -y 25
check shrink-back '^Prompt\? abc dXY$'
check_visible shrink-glyphs '^F_ \|≡±≥≤⌠⌡÷≈°∙·√ⁿ²■'
cursor_is shrink-cursor 15 20
key Enter;                  check shrink-answer '^Accepted: \[abc dXY\]$'
key -l QUIT; key Enter
finished 0

# --- A tone rings the bell; a long walk is shown as it goes ---------------------------------
start bell 80 25
wait_for '^READY' 15000 || bad "bell: probe never became ready"
key -l TONE; key Enter
check tone-answer '^Accepted: \[TONE\]$'
for i in $(seq 100); do [ "$($T display -p -t bell '#{window_bell_flag}')" = 1 ] && break; sleep 0.02; done
[ "$($T display -p -t bell '#{window_bell_flag}')" = 1 ] && ok || bad "bell: no bell from the tone"
key -l LONG; key Enter
check long-end '^line 3000$'
check long-prompt '^More\?$'; cursor_is long-prompt 6 23
key C-c; key Enter
finished 130

# probe_pid: the probe running in the current session's pane
probe_pid() {
  local i pane child=
  for i in $(seq 50); do
    pane=$($T display -p -t "$S" '#{pane_pid}')
    child=$(pgrep -P "$pane" -f terminal_probe | head -1)
    [ -n "$child" ] && break; sleep 0.02
  done
  echo "$child"
}

# --- Stops and SIGINT: back in raw mode after a stop, SIGINT breaks as Ctrl+C --------------
start stop 80 25
wait_for '^READY' 15000 || bad "stop: probe never became ready"
child=$(probe_pid)
key -l abc;                 check stop-typed '^Prompt\? abc$'
kill -TSTP "$child"         # discarded in this orphaned group: the probe goes on at once
key -l def;                 check after-tstp '^Prompt\? abcdef$'
kill -STOP "$child"; key -l ghi; kill -CONT "$child"
check after-cont '^Prompt\? abcdefghi$'
kill -INT "$child";         check sigint '^Prompt\? abcdefghi\*Break\*$'
key Enter
finished 130

# --- Job control in an interactive shell: stopped, the shell's terminal; fg, ours again -----
S=job
$T new-session -d -s job -x 80 -y 25 -e TERM=xterm-256color "env PS1='SHELL\$ ' bash --norc --noprofile -i"
wait_for '^SHELL\$' 15000 || bad "job: no shell prompt"
key -l "stty -g > $WORK/job.stty0; $PROBE"; key Enter
wait_for '^READY' 15000 || bad "job: probe never became ready"
child=$(probe_pid)
[ -z "$child" ] && child=$(pgrep -f "^$PROBE$" | head -1)
kill -TSTP "$child"
check job-stopped '\[1\]\+ +Stopped'
key -l "stty -g > $WORK/job.stty1"; key Enter
for i in $(seq 100); do [ -s "$WORK/job.stty1" ] && break; sleep 0.02; done
cmp -s "$WORK/job.stty0" "$WORK/job.stty1" && ok || bad "job: stty not the shell's while stopped"
key -l fg; key Enter
check job-back '^READY'
check_visible job-glyphs '^0_ \| ☺☻♥'
cursor_is job-prompt 8 20
key -l QUIT; key Enter
for i in $(seq 150); do kill -0 "$child" 2>/dev/null || break; sleep 0.02; done
key -l 'echo status=$?'; key Enter   # the status of fg is the probe's
check job-status '^status=0$'

# --- Fatal signals: hand back, then die by the signal ----------------------------------------
for sig in TERM HUP QUIT; do
  start "sig$sig" 80 25
  wait_for '^READY' 15000 || bad "sig$sig: probe never became ready"
  key -l 'typed'
  check "sig$sig-typed" '^Prompt\? typed$'
  child=$(probe_pid)
  [ -n "$child" ] && kill -"$sig" "$child"
  case $sig in TERM) want=143;; HUP) want=129;; QUIT) want=131;; esac
  finished "$want"
  check_visible "sig$sig-final" '^Prompt\? typed$'
done

# --- A hangup that was ignored when the program started stays ignored (nohup) -------------
start nohup 80 25 "trap '' HUP"
wait_for '^READY' 15000 || bad "nohup: probe never became ready"
child=$(probe_pid)
kill -HUP "$child"
key -l QUIT; key Enter
finished 0

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
