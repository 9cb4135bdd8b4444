#!/usr/bin/env bash
# stream_listing.sh BUILD RUNNER...: batch mode of censara.exe under RUNNER (Wine) on a wide
# listing that Wine's own cmd writes with dir /w for a folder of today's names, letter case
# kept: every name ending in .wad in any letter case is examined under the name as listed,
# and mymap.wad.bak is not.
set -uo pipefail
source "$(dirname "$0")/lib/wine_check.bash" "stream listing" "$@"
mkdir -p "$work/Maps/Old"
for name in castle_of_the_long_name.wAd mymap.wad mymap.wad.bak Other.Wad PH.WAD; do
  cp "$here/tests/data/wads/E3M8.WAD" "$work/Maps/$name"
done
echo hi >"$work/Maps/readme.txt"
cd "$work/Maps" || exit 1
"${runner[@]}" cmd /c 'dir /w > ..\LIST.TXT' </dev/null >/dev/null 2>&1
cd "$work" || exit 1
if ! grep -q 'Other\.Wad' LIST.TXT; then
  fail "dir /w wrote no listing: $(head -c 300 LIST.TXT)"
  exit 1
fi

status=0
printf 'R.TXT\r\nY\r\nLIST.TXT\r\n1\r\nN\r\nN\r\n' |
  "${runner[@]}" "$build/censara.exe" >screen 2>stderr || status=$?
[ $status = 0 ] || fail "status $status: $(cat stderr)"
for name in castle_of_the_long_name.wAd mymap.wad Other.Wad PH.WAD; do
  # The listed name is shown whole, over two rows when it is longer than one.
  tr -d '\n' <screen | grep -qF "\\Maps\\$name" || fail "$name was not listed"
  grep -qxF "$name contains 5867 bytes." screen || fail "$name was not examined"
  grep -qF -x -e "$name" <(tr -d '\r' <R.TXT) || fail "$name has no heading in the report"
done
[ "$(grep -c ' contains ' screen)" = 4 ] || fail "not 4 WADs examined"
grep -q 'wad\.bak' screen && fail "mymap.wad.bak was examined"
grep -q 'MISSING FILE' screen && fail "a listed name was not found"

finish
