#!/usr/bin/env bash
# stream_quiet.sh BUILD RUNNER...: a scripted dialogue of censara.exe and vistaro.exe under
# RUNNER (Wine, on a machine without a sound device), whose refusals ask for tones, with any
# sound setting: nothing on standard error. Opening the sound output there would print the
# sound system's complaints.
set -uo pipefail
source "$(dirname "$0")/lib/wine_check.bash" "stream quiet" "$@"
cd "$work" || exit 1
cp "$here/tests/data/wads/E3M8.WAD" .

# Refused report and WAD names, a wrong menu answer, an unknown answer to the final question,
# a missing WAD: every kind of tone.
printf 'X.WAD\nR.TXT\nN\nE3M8.TXT\nE3M8.WAD\n9\n1\nN\nMAYBE\nY\nR.TXT\nN\nNOPE.WAD\n1\nN\n\nQUIT\n' \
  >answers
for sound in "" card; do
  status=0
  CENSUS_SOUND=$sound "${runner[@]}" "$build/censara.exe" <answers >screen 2>stderr ||
    status=$?
  [ $status = 0 ] || fail "CENSUS_SOUND=$sound: status $status"
  [ -s stderr ] && fail "CENSUS_SOUND=$sound: standard error: $(head -n 3 stderr)"
  grep -q 'THAT IS NOT 1 TO 7' screen || fail "CENSUS_SOUND=$sound: the dialogue did not run"
done
printf 'E3M8.WAD\n1\nN\nF\n\nQUIT\n' | "${runner[@]}" "$build/vistaro.exe" >screen 2>stderr
[ -s stderr ] && fail "vistaro: standard error: $(head -n 3 stderr)"

finish
