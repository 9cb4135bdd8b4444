#!/bin/bash
# stream_names.sh BUILD_FOLDER: both programs through the stream front end on real files:
# a listing with LF line ends whose heading names C:\MY WADS, with drive C: mapped by
# CENSUS_DRIVE_C; a wide listing as Windows writes it today (names in any letter case) over a
# folder holding those names; a WAD name streamed in UTF-8 that opens the UTF-8 name on disk;
# missing names; and afterwards no file but the report left anywhere.
set -u
BUILD=$(cd "${1:?usage: stream_names.sh BUILD_FOLDER}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
bad() { echo "FAIL: $1"; failures=$((failures + 1)); }
has() { grep -qF -- "$2" "$WORK/out/$1" || { bad "$1 lacks: $2"; sed 's/^/    | /' "$WORK/out/$1" | tail -n 20; }; }

mkdir -p "$WORK/dos/MY WADS" "$WORK/run" "$WORK/out"
cp "$SOURCE/tests/data/wads/E3M8.WAD" "$WORK/dos/MY WADS/E3M8.WAD"
cp "$SOURCE/tests/data/wads/E3M8.WAD" "$WORK/run/é.wad"
printf ' Volume in drive C is MAPS\n Directory of C:\\MY WADS\n\nE3M8.WAD    GONE.WAD\n' \
  >"$WORK/run/LIST.TXT"
cd "$WORK/run" || exit 1

# Batch mode over the listing, through the mapped drive.
printf 'R.TXT\nY\nLIST.TXT\n1\nN\nN\n' |
  CENSUS_DRIVE_c="$WORK/dos" "$BUILD/censara" >"$WORK/out/batch" 2>&1
[ $? = 0 ] || bad "batch run status"
has batch 'C:\MY WADS\E3M8.WAD'
has batch 'E3M8.WAD contains 5867 bytes.'
has batch 'C:\MY WADS\GONE.WAD'
has batch '**LOADING NEXT FILE**'

# A listing of today's names, letter case kept, as Windows's dir /w wrote it for C:\Maps.
mkdir -p "$WORK/dos/Maps/Old"
for name in castle_of_the_long_name.wAd mymap.wad mymap.wad.bak Other.Wad PH.WAD; do
  cp "$SOURCE/tests/data/wads/E3M8.WAD" "$WORK/dos/Maps/$name"
done
echo hi >"$WORK/dos/Maps/readme.txt"
cp "$SOURCE/tests/data/listings/dir-w-today.txt" "$WORK/run/TODAY.TXT"
printf 'R2.TXT\nY\nTODAY.TXT\n1\nN\nN\n' |
  CENSUS_DRIVE_c="$WORK/dos" "$BUILD/censara" >"$WORK/out/today" 2>&1
[ $? = 0 ] || bad "today's listing run status"
for name in castle_of_the_long_name.wAd mymap.wad Other.Wad PH.WAD; do
  has today "C:\\Maps\\$name"
  has today "$name contains 5867 bytes."
done
[ "$(grep -c ' contains ' "$WORK/out/today")" = 4 ] || bad "today's listing: not 4 WADs examined"
grep -q 'wad.bak' "$WORK/out/today" && bad "today's listing examined mymap.wad.bak"
rm -r "$WORK/dos/Maps" "$WORK/run/TODAY.TXT" "$WORK/run/R2.TXT"

# Without the variable the drive is a folder nobody has.
printf 'R.TXT\nY\nLIST.TXT\n1\nN\nN\n' | "$BUILD/censara" >"$WORK/out/unmapped" 2>&1
[ $? = 1 ] || bad "unmapped run status"
has unmapped 'Path not found in module CENSARA'

# A name streamed in UTF-8: one character on the screen and in the size line.
printf 'R.TXT\nN\né.wad\n1\nN\nN\n' | "$BUILD/censara" >"$WORK/out/utf8" 2>&1
[ $? = 0 ] || bad "UTF-8 name run status"
has utf8 'é.WAD contains 5867 bytes.'

# Missing names in both programs: the usual answers, and nothing created.
printf 'R.TXT\nN\nnope.wad\n1\nN\n\nQUIT\n' | "$BUILD/censara" >"$WORK/out/missing" 2>&1
has missing 'MISSPELLED OR MISSING FILE'
printf 'nope.wad\n1\nN\nF\n\nQUIT\n' | "$BUILD/vistaro" >"$WORK/out/viewer" 2>&1
has viewer 'MISSPELLED OR MISSING FILE'

left=$(cd "$WORK" && find dos run -type f | LC_ALL=C sort | tr '\n' '|')
want='dos/MY WADS/E3M8.WAD|run/LIST.TXT|run/R.TXT|run/é.wad|'
[ "$left" = "$want" ] || bad "files left: $left"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "stream names: all checks passed"
