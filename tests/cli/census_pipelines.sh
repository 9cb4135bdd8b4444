#!/bin/bash
# census_pipelines.sh BUILD_FOLDER: the census in the pipelines that its manual shows. Paths
# from find, as lines or NUL-separated, give the rows the same paths give as arguments; a WAD
# or zip archive on standard input is examined as "-"; the header imports into sqlite3 as it
# is and the rows read back with Python's csv module; an interrupt, a request to end or a
# hang-up ends the census after a whole row with 130, 143 or 129; a closed pipe ends it
# quietly by SIGPIPE.
set -u
BUILD=$(cd "${1:?usage: census_pipelines.sh BUILD_FOLDER}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
CENSARA=$BUILD/censara
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
bad() { echo "FAIL: $1"; failures=$((failures + 1)); }
cd "$WORK" || exit 1

mkdir -p "maps/with space" maps/sub
cp "$SOURCE"/tests/data/wads/*.WAD maps/
cp "$SOURCE/tests/data/wads/E1M1.WAD" "maps/with space/two
lines.wad"
cp "$SOURCE/tests/data/wads/E3M8.WAD" maps/sub/e3m8.wad
(cd maps && zip -q ../maps.zip ./*.WAD)

# --files-from: the same rows as the same paths given as arguments.
found() { find maps \( -name '*.wad' -o -name '*.WAD' \) -print0 | LC_ALL=C sort -z; }
mapfile -d '' -t paths < <(found)
"$CENSARA" --csv "${paths[@]}" > expected.csv
found | "$CENSARA" --csv -0 --files-from - > null.csv || bad "-0 --files-from -: status $?"
cmp -s null.csv expected.csv || bad "-0 --files-from - differs from the paths as arguments"
linePaths=()
for path in "${paths[@]}"; do [[ $path == *$'\n'* ]] || linePaths+=("$path"); done
printf '%s\n' "${linePaths[@]}" > lines.list
"$CENSARA" --csv "${linePaths[@]}" > lines-expected.csv
"$CENSARA" --csv --files-from lines.list > lines.csv || bad "--files-from FILE: status $?"
cmp -s lines.csv lines-expected.csv || bad "--files-from FILE differs from the paths as arguments"
printf '%s\r\n' "${linePaths[@]}" > crlf.list
"$CENSARA" --csv --files-from crlf.list > crlf.csv
cmp -s crlf.csv lines-expected.csv || bad "a list with CR LF line ends differs"
"$CENSARA" --csv --no-header --files-from lines.list > bare.csv
tail -n +2 lines-expected.csv | cmp -s - bare.csv || bad "--no-header is not the rows alone"
"$CENSARA" --csv --files-from missing.list > /dev/null 2> err
status=$?
[ $status = 2 ] || bad "an unreadable --files-from list: status $status, want 2"
grep -q '^censara: --files-from missing.list: ' err || bad "an unreadable list: $(cat err)"

# "-": one WAD or zip archive on standard input.
"$CENSARA" --csv maps/E3M8.WAD | tail -n +2 | sed 's|^maps/E3M8.WAD,||' > file.rows
"$CENSARA" --csv - < maps/E3M8.WAD > stdin.csv || bad "- (a WAD): status $?"
tail -n +2 stdin.csv | sed 's|^-,||' | cmp -s - file.rows || bad "- (a WAD) differs from the file"
"$CENSARA" --csv - < maps.zip > stdin-zip.csv || bad "- (a zip): status $?"
[ "$(cut -d, -f1 stdin-zip.csv | grep -c '^-::E3M8.WAD$')" = 3 ] ||
  bad "- (a zip): no rows of -::E3M8.WAD"

# sqlite3 takes the header as it is: every column name its own, whatever the letter case.
if command -v sqlite3 >/dev/null; then
  sqlite3 maps.db ".import --csv expected.csv maps" 2> sqlite.err || bad "sqlite3 .import failed"
  [ -s sqlite.err ] && bad "sqlite3 .import: $(head -n 3 sqlite.err)"
  columns=$(sqlite3 maps.db "select count(*) from pragma_table_info('maps')")
  [ "$columns" = "$(head -n 1 expected.csv | tr ',' '\n' | wc -l)" ] ||
    bad "sqlite3 made $columns columns"
  sqlite3 maps.db "select name from pragma_table_info('maps')" > names
  cmp -s names <(head -n 1 expected.csv | tr ',' '\n') || bad "sqlite3 renamed columns"
  top=$(sqlite3 maps.db "select marker from maps where skill_low = 4
                         order by cast(monster_hit_points as real) / max(health, 1) desc limit 1")
  [ -n "$top" ] || bad "sqlite3: no map ranked"
fi

# Python's csv module reads every row whole, with the header's number of fields.
python3 - expected.csv <<'EOF' || bad "the rows do not read back with Python's csv module"
import csv, sys
with open(sys.argv[1], newline="") as f:
    rows = list(csv.reader(f))
header = rows[0]
assert len({name.lower() for name in header}) == len(header), "a name repeats"
assert all(len(row) == len(header) for row in rows), "a row of another length"
first = dict(zip(header, rows[1]))
assert int(first["monsters"]) == sum(int(first[n]) for n in header[11:26]), "monsters"
EOF

# Interrupts end the census after a whole row; the rows before it are all there. The WAD has
# 20,000 THINGS entries over 1 MB of records of its own each, so the census is still at it.
python3 - "$CENSARA" <<'EOF' || bad "an interrupt cut a row or gave another status"
import os, signal, struct, subprocess, sys
entries = 20000
data = bytes(1000000)
directory = b"".join(struct.pack("<II8s", 12 + i * 50, 4000000000, b"THINGS") for i in range(entries))
with open("slow.wad", "wb") as f:
    f.write(b"PWAD" + struct.pack("<II", entries, 12 + len(data)) + data + directory)
for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 129)):
    census = subprocess.Popen([sys.argv[1], "--csv", "--jobs", "1", "slow.wad", "slow.wad"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = census.stdout.read(100000)
    census.send_signal(sig)
    out += census.stdout.read()
    census.wait()
    assert census.returncode == status, (sig, census.returncode)
    assert out.endswith(b"\n"), (sig, out[-80:])
    lines = out.split(b"\n")[:-1]
    assert all(line.count(b",") == lines[0].count(b",") for line in lines), sig
EOF

# An interrupted page is not written at all, or, once it is begun, ends whole.
python3 - "$CENSARA" <<'EOF' || bad "an interrupted --html census cut its page or gave another status"
import signal, subprocess, sys, time
census = subprocess.Popen([sys.argv[1], "--html", "--jobs", "1", "slow.wad", "slow.wad"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
time.sleep(0.1)
census.send_signal(signal.SIGINT)
out = census.stdout.read()
census.wait()
assert census.returncode == 130, census.returncode
assert out == b"" or out.endswith(b"</html>\n"), out[-80:]
EOF

# A closed pipe ends the census quietly by SIGPIPE, as grep and sort end.
"$CENSARA" --csv --jobs 1 slow.wad slow.wad 2> pipe.err | head -n 1 > /dev/null
status=${PIPESTATUS[0]}
[ "$status" = 141 ] || bad "into a closed pipe: status $status, want 141 (SIGPIPE)"
[ -s pipe.err ] && bad "into a closed pipe: $(head -n 3 pipe.err)"

[ $failures = 0 ] && echo "census pipelines: all passed"
exit $failures
