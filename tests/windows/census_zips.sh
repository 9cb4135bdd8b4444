#!/usr/bin/env bash
# census_zips.sh BUILD RUNNER...: censara.exe under RUNNER (Wine), with nothing beside it, reads
# zip archives: a zip, a pk3 whose WADs lie in maps/, a zip inside a zip, a WAD named .zip; the
# same rows at --jobs 1 and --jobs 8. Skipped (77) without the zip program.
set -uo pipefail
command -v zip >/dev/null || { echo "no zip program: skipped"; exit 77; }
source "$(dirname "$0")/lib/wine_check.bash" "census zips" "$@"
# The program alone in a folder of its own: no DLL of any kind beside it.
mkdir -p "$work/program" "$work/set/maps" "$work/inner"
cp "$build/censara.exe" "$work/program/"
wad=$here/tests/data/wads/E3M8.WAD
cp "$wad" "$work/set/maps/E3M8.WAD"
cp "$wad" "$work/set/wad-named.zip"
cp "$wad" "$work/inner/IN.WAD"
(cd "$work/set" && zip -q -r mod.pk3 maps && zip -q plain.zip maps/E3M8.WAD) || exit 1
(cd "$work/inner" && zip -q inner.zip IN.WAD && zip -q ../set/outer.zip inner.zip) || exit 1
rm -r "$work/set/maps"
cd "$work" || exit 1

status=0
"${runner[@]}" "$work/program/censara.exe" --csv --jobs 1 set >rows1 2>stderr || status=$?
[ $status = 0 ] || fail "status $status: $(head -c 300 stderr)"
[ -s stderr ] && fail "standard error: $(head -c 300 stderr)"
# A folder's files are named with Windows' separator, members with the archive's.
for file in 'set.mod.pk3::maps/E3M8.WAD' 'set.outer.zip::inner.zip::IN.WAD' \
            'set.plain.zip::maps/E3M8.WAD' 'set.wad-named.zip'; do
  [ "$(grep -c "^$file,E3M8," rows1)" = 3 ] || fail "$file: $(head -c 300 rows1)"
done
"${runner[@]}" "$work/program/censara.exe" --csv --jobs 8 set >rows8 2>/dev/null
cmp -s rows1 rows8 || fail "--jobs 8 gave other rows than --jobs 1"

finish
