#!/bin/bash
# report_sharing.sh BUILD_FOLDER: the report as others share it and as the system limits it.
# Two censara runs and a shell >> loop append to one report at once: nothing is lost and no
# line is garbled; another program's text lands between two maps, never inside one. A
# file-size limit answers as a full disk: the failure report, status 1, the report ending at
# a lump's end. SIGTERM and SIGHUP in the middle of a batch end it as
# SIGINT does, after the lump being written, with status 143 and 129.
set -u
BUILD=$(cd "${1:?usage: report_sharing.sh BUILD_FOLDER}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
bad() { echo "FAIL: $1"; failures=$((failures + 1)); }

cd "$WORK" || exit 1
cp "$SOURCE/tests/data/wads/E1M1.WAD" E1M1.WAD
names() { for _ in $(seq "$1"); do printf 'E1M1.WAD '; done; printf '\r\n'; }
names 40 >LIST40.TXT
names 30000 >LIST30000.TXT
batch() { printf '%s\nY\n%s\n7\nY\nN\n' "$1" "$2"; }

# The bytes of one WAD's output, alone.
names 1 >ONE.LST
batch ONE.TXT ONE.LST | "$BUILD/censara" >/dev/null 2>&1 || bad "single run status"
[ -s ONE.TXT ] || bad "no report of one WAD"

# Is the report (of WADs that all give ONE.TXT) whole lumps of them, in order?
whole_lumps() {
  python3 - "$1" <<'EOF'
import sys
one = open("ONE.TXT", "rb").read()
report = open(sys.argv[1], "rb").read()
whole, rest = divmod(len(report), len(one))
ok = report[: whole * len(one)] == one * whole and one.startswith(report[whole * len(one):])
# An output ends with a line end; a cut inside one would hardly end with CR LF.
ok = ok and (rest == 0 or report.endswith(b"\r\n"))
sys.exit(0 if ok else 1)
EOF
}

# --- two censara runs and a writer loop on one report ---
: >SHARED.TXT
(for i in $(seq 400); do echo "WRITER LINE $i" >>SHARED.TXT; done) &
writer=$!
batch SHARED.TXT LIST40.TXT | "$BUILD/censara" >/dev/null 2>&1 &
first=$!
batch SHARED.TXT LIST40.TXT | "$BUILD/censara" >/dev/null 2>&1 &
second=$!
wait "$first" || bad "first shared run status"
wait "$second" || bad "second shared run status"
wait "$writer"
python3 - <<'EOF' || bad "the shared report lost or garbled text"
one = open("ONE.TXT", "rb").read()
shared = open("SHARED.TXT", "rb").read()
lines = shared.split(b"\n")
writer = [l for l in lines if l.startswith(b"WRITER LINE ")]
expected_writer = [b"WRITER LINE %d" % i for i in range(1, 401)]
assert writer == expected_writer, "writer lines lost or out of order"
rest = b"\n".join(l for l in lines if not l.startswith(b"WRITER LINE "))
assert sorted(rest.split(b"\r\n")) == sorted((one * 80).split(b"\r\n")), "censara text lost or garbled"
# Each WAD is one map, written at once: between two writer lines stand whole WADs' outputs.
import re
for chunk in re.split(rb"WRITER LINE \d+\n", shared):
    assert chunk == one * (len(chunk) // len(one)), "a writer line inside a map"
EOF

# --- a file-size limit ---
# The screen goes through a pipe, out of the limit's reach: only the report meets it.
(ulimit -f 7 && batch LIMITED.TXT LIST40.TXT | "$BUILD/censara" 2>&1) | cat >limited.out
status=${PIPESTATUS[0]}
[ "$status" = 1 ] || bad "file-size limit status $status, not 1"
grep -q "Disk full" limited.out || bad "no Disk full report under the file-size limit"
[ "$(stat -c %s LIMITED.TXT)" -le 7168 ] || bad "the report grew past the limit"
whole_lumps LIMITED.TXT || bad "the report under the file-size limit is cut inside a lump"

# --- SIGTERM and SIGHUP in the middle of a batch ---
for signal in TERM:143 HUP:129; do
  name=${signal%%:*}
  want=${signal##*:}
  rm -f "CUT$name.TXT"
  batch "CUT$name.TXT" LIST30000.TXT | "$BUILD/censara" >"cut$name.out" 2>&1 &
  run=$!
  for _ in $(seq 200); do [ -s "CUT$name.TXT" ] && break; sleep 0.01; done
  kill -s "$name" "$run" 2>/dev/null
  # The pipe's writer is the shell's subshell; the run's status is the pipeline's.
  wait "$run"
  status=$?
  [ "$status" = "$want" ] || bad "SIG$name status $status, not $want"
  whole_lumps "CUT$name.TXT" || bad "SIG$name cut the report inside a lump"
  grep -qF '*Break*' "cut$name.out" || bad "SIG$name did not end the run as a break"
  [ "$(stat -c %s "CUT$name.TXT")" -lt $(($(stat -c %s ONE.TXT) * 30000)) ] ||
    bad "SIG$name came after the whole batch"
done

[ "$failures" = 0 ] && echo "report sharing: all passed"
exit "$failures"
