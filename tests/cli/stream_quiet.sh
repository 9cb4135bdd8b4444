#!/bin/bash
# stream_quiet.sh BUILD_FOLDER: a scripted dialogue (standard input a pipe, standard output a
# file) whose refusals ask for tones, whatever the sound setting, on a machine without a sound
# device: nothing on standard error, and the sound library is never loaded.
set -u
BUILD=$(cd "${1:?usage: stream_quiet.sh BUILD_FOLDER}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
bad() { echo "FAIL: $1"; failures=$((failures + 1)); }
cd "$WORK" || exit 1
cp "$SOURCE/tests/data/wads/E3M8.WAD" .

# Refused report and WAD names, a wrong menu answer, an unknown answer to the final question,
# a missing WAD: every kind of tone.
printf 'X.WAD\nR.TXT\nN\nE3M8.TXT\nE3M8.WAD\n9\n1\nN\nMAYBE\nY\nR.TXT\nN\nNOPE.WAD\n1\nN\n\nQUIT\n' \
  >answers
for sound in "" speaker card bell off; do
  CENSUS_SOUND=$sound "$BUILD/censara" <answers >screen 2>stderr
  status=$?
  [ $status = 0 ] || bad "CENSUS_SOUND=$sound: status $status"
  [ -s stderr ] && bad "CENSUS_SOUND=$sound: standard error: $(head -n 3 stderr)"
  grep -q 'THAT IS NOT 1 TO 7' screen || bad "CENSUS_SOUND=$sound: the dialogue did not run"
done
printf 'E3M8.WAD\n1\nN\nF\n\nQUIT\n' | "$BUILD/vistaro" >screen 2>stderr
[ -s stderr ] && bad "vistaro: standard error: $(head -n 3 stderr)"

# The dynamic loader tells every library it loads (glibc's LD_DEBUG); where it tells nothing,
# this check has nothing to look at.
LD_DEBUG=files "$BUILD/censara" <answers >screen 2>loaded
if grep -q 'file=' loaded; then
  grep -q 'libasound' loaded && bad "the stream front end loaded the sound library"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "stream quiet: all checks passed"
