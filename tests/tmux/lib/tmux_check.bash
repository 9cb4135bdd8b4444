# Helpers of the real-terminal checks, sourced by tests/tmux/*.sh: a private tmux server (its
# own socket and config, so the user's tmux and ~/.tmux.conf are never touched), a work
# folder removed at the end, pass/fail counting, and polling of the pane.
#
# Before sourcing, a script may set SOCK_NAME (default: the script's name). Afterwards: $WORK,
# $T (the tmux command), $S (the session the helpers act on; default S), and the functions
# below. Set CAPTURE_HISTORY=1 to let wait_for search the pane's history as well.

command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }

WORK=$(mktemp -d)
SOCK="${SOCK_NAME:-$(basename "$0" .sh)}_$$"
printf 'set -g status off\n' > "$WORK/tmux.conf"  # in force before the first pane starts
T="tmux -L $SOCK -f $WORK/tmux.conf"
S=${S:-S}
CAPTURE_HISTORY=${CAPTURE_HISTORY:-0}
export LANG=C.UTF-8
# The checks ring the bell and never the machine's sound card; the check of the sound card
# gives its program a device of its own.
export CENSUS_SOUND=bell
pass=0; fail=0

cleanup() {
  local sock; sock=$($T display -p '#{socket_path}' 2>/dev/null)
  $T kill-server 2>/dev/null; [ -n "$sock" ] && rm -f "$sock"  # kill-server leaves the socket
  rm -rf "${WORK:?}"
}
trap cleanup EXIT

ok()  { pass=$((pass+1)); }
bad() { echo "FAIL: $*"; fail=$((fail+1)); }
show() { $T capture-pane -p -t "$S" | sed 's/^/    | /'; }

# wait_for REGEX [MS]: polls the pane until REGEX matches; the only sure sign that the
# screen has settled (fixed sleeps either flake or waste time).
wait_for() {
  local re=$1 t=${2:-10000} w=0 history=()
  [ "$CAPTURE_HISTORY" = 1 ] && history=(-S -)
  while (( w < t )); do
    $T capture-pane -p "${history[@]}" -t "$S" 2>/dev/null | grep -qE -- "$re" && return 0
    sleep 0.02; w=$((w+20))
  done
  return 1
}
check() { wait_for "$2" && ok || { bad "$S: $1 (/$2/)"; show; }; }

# row_is NAME ROW TEXT: the visible row (1-based), trailing blanks removed, becomes TEXT.
row_is() {
  local got w=0
  while (( w < 10000 )); do
    got=$($T capture-pane -p -t "$S" | sed -n "${2}p" | sed 's/ *$//')
    [ "$got" = "$3" ] && { ok; return; }
    sleep 0.02; w=$((w+20))
  done
  bad "$S: $1: row $2 is '$got', want '$3'"; show
}

# cursor_is NAME X Y: capture-pane drops trailing blanks, so states that differ only there
# are told by the cursor (0-based, as tmux counts).
cursor_is() {
  local want="$2,$3" got w=0
  while (( w < 10000 )); do
    got=$($T display -p -t "$S" '#{cursor_x},#{cursor_y}'); [ "$got" = "$want" ] && { ok; return; }
    sleep 0.02; w=$((w+20))
  done
  bad "$S: $1: cursor $got, want $want"; show
}

# Text goes with -l (else "End", "Home" ... are key names).
key() { $T send-keys -t "$S" "$@"; }
answer() { key -l "$1"; key Enter; }

# start_session NAME COLUMNS ROWS COMMAND [SETUP] [FOLDER]: COMMAND in a new session of its own
# size (after the shell command SETUP, in FOLDER), with the stty settings before and after it
# and its exit status recorded; the pane stays open, so the last screen can still be read.
start_session() {
  S=$1
  $T new-session -d -s "$S" -x "$2" -y "$3" -c "${6:-$WORK}" -e TERM=xterm-256color \
    "${5:-true}; stty -g > $WORK/$S.stty0; $4; echo \$? > $WORK/$S.status; stty -g > $WORK/$S.stty1; exec sleep 600"
}

# finished STATUS: the exit status, the stty settings as before, no alternate screen or keypad
# mode left on.
finished() {
  local i
  for i in $(seq 250); do [ -s "$WORK/$S.status" ] && [ -s "$WORK/$S.stty1" ] && break; sleep 0.02; done
  [ "$(cat "$WORK/$S.status" 2>/dev/null)" = "$1" ] && ok || bad "$S: exit status $(cat "$WORK/$S.status" 2>/dev/null), want $1"
  cmp -s "$WORK/$S.stty0" "$WORK/$S.stty1" && ok || bad "$S: stty settings not restored"
  [ "$($T display -p -t "$S" '#{alternate_on}#{keypad_cursor_flag}')" = 00 ] && ok || bad "$S: alternate screen or keypad mode left on"
}

# sound_file_home HOME RAW: a HOME whose .asoundrc makes ALSA's default device a file device
# over the null device, so that the samples of the tones land in RAW (signed 16-bit mono, as
# the program made them) and no sound card is needed or asked about.
sound_file_home() {
  mkdir -p "$1"
  cat > "$1/.asoundrc" <<ASOUNDRC
pcm.!default {
  type file
  slave.pcm "null"
  file "$2"
  format "raw"
}
ASOUNDRC
}
