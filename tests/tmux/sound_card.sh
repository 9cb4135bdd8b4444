#!/bin/bash
# A refusal's tone through the sound card, in a real terminal driven through a private tmux
# server: a HOME of our own whose .asoundrc makes ALSA's default device a file device over the
# null device, censara asked a yes/no question and given an answer it does not know, and the
# samples written checked for the tone of a refusal, 100 Hz for 10 ticks (0.549 s); then the
# exit status and the terminal handed back. Over SSH the same refusal rings the bell, and so
# do the tones after the sound card has failed in the middle of the run.
# Usage: sound_card.sh BUILD_FOLDER. Exits 77 (skipped) without tmux or libasound.so.2.
set -u
BUILD=$(cd "${1:?usage: sound_card.sh BUILD_FOLDER}" && pwd) || exit 1
PROG=$BUILD/censara
MEASURE=$BUILD/tests/tone_measure
[ -x "$PROG" ] && [ -x "$MEASURE" ] || { echo "FAIL: no program $PROG or $MEASURE"; exit 1; }
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
{ /sbin/ldconfig -p 2>/dev/null || ldconfig -p 2>/dev/null; } | grep -q 'libasound\.so\.2 ' ||
  { echo "libasound.so.2 not installed: skipped"; exit 77; }

. "$SOURCE/tests/tmux/lib/tmux_check.bash"
mkdir "$WORK/run"
RAW=$WORK/tone.raw
sound_file_home "$WORK/home" "$RAW"

# refuse_once SESSION HOME SETUP: censara in a session of its own with that HOME (after the
# shell command SETUP), the report name given, and "maybe" answered to the yes/no question,
# which refuses it with a tone alone and asks again.
refuse_once() {
  start_session "$1" 80 25 "$PROG" "export HOME=$2; $3" "$WORK/run"
  wait_for 'FILE NAME OF TEXT FILE TO BE GENERATED \(\.TXT\): \? *$' 15000 ||
    { bad "$1: the report prompt never came"; show; return; }
  answer REPORT.TXT
  check mode 'DO YOU WISH TO USE A DIRECTORY FILE \(Y/N\)\? *$'
  answer maybe
  row_is mode-again 9 'DO YOU WISH TO USE A DIRECTORY FILE (Y/N)?'
}
# The bell flag of the session's window: 1 once the bell has rung. A bell comes in the frame
# before the question is asked again, so once the question shows, the flag is settled.
bell_flag() { $T display -p -t "$S" '#{window_bell_flag}'; }

# The default setting at the machine itself: the sound card.
refuse_once S "$WORK/home" "unset SSH_CONNECTION CENSUS_SOUND"
[ "$(bell_flag)" = 0 ] && ok || bad "S: the bell rang beside the sound card"

# The tone plays on while the question waits. A QUIT within its 0.549 s would cut it off,
# so it is given its time (the file device keeps the samples until it is closed, so there
# is nothing to watch for).
sleep 0.7
answer QUIT
finished 0

measured=$("$MEASURE" "$RAW" 48000)
echo "written: $measured"
read -r seconds hz peak < <(echo "$measured" | sed 's/[a-z]*=//g')
awk -v s="$seconds" 'BEGIN { exit !(s > 0.54 && s < 0.56) }' && ok || bad "the tone lasts $seconds s, want 0.549"
awk -v h="$hz" 'BEGIN { exit !(h > 99 && h < 101) }' && ok || bad "the tone is $hz Hz, want 100"
[ "$peak" = 4096 ] && ok || bad "the tone peaks at $peak, want 4096"

# Over SSH the sound card would be another person's: the same refusal rings the bell.
rm -f "$RAW"
refuse_once R "$WORK/home" "export SSH_CONNECTION='192.0.2.1 50000 192.0.2.2 22'; unset CENSUS_SOUND"
[ "$(bell_flag)" = 1 ] && ok || bad "R: no bell over SSH"
answer QUIT
finished 0
[ ! -e "$RAW" ] && ok || bad "R: the sound card was opened over SSH"

# A sound card that fails in the middle of the run: the file device writes into /dev/full.
# The first refusal's tone meets the failure; from then on the tones ring the bell, and
# nothing is said about it.
mkdir "$WORK/full"
sed 's|file ".*"|file "/dev/full"|' "$WORK/home/.asoundrc" > "$WORK/full/.asoundrc"
refuse_once F "$WORK/full" "unset SSH_CONNECTION CENSUS_SOUND"
[ "$(bell_flag)" = 0 ] && ok || bad "F: the bell rang while the sound card worked"
answer maybe
row_is mode-third 10 'DO YOU WISH TO USE A DIRECTORY FILE (Y/N)?'
[ "$(bell_flag)" = 1 ] && ok || bad "F: no bell after the sound card failed"
row_is nothing-said 11 ''
answer QUIT
finished 0

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
