#!/usr/bin/env bash
# command_line_names.sh BUILD RUNNER...: censara.exe under RUNNER (Wine) given paths with
# letters beyond ASCII on its command line (a WAD and a folder): they reach the census as the
# names they are, and every one is examined.
set -uo pipefail
source "$(dirname "$0")/lib/wine_check.bash" "command-line names" "$@"
mkdir -p "$work/José"
cp "$here/tests/data/wads/E3M8.WAD" "$work/Ürün.WAD"
cp "$here/tests/data/wads/E3M8.WAD" "$work/José/€uro.wad"
cd "$work" || exit 1

status=0
"${runner[@]}" "$build/censara.exe" --csv Ürün.WAD José >rows 2>stderr || status=$?
[ $status = 0 ] || fail "status $status: $(head -c 300 stderr)"
[ -s stderr ] && fail "standard error: $(head -c 300 stderr)"
[ "$(grep -c '^Ürün\.WAD,E3M8,' rows)" = 3 ] || fail "Ürün.WAD: $(head -c 300 rows)"
[ "$(grep -c '^José.€uro\.wad,E3M8,' rows)" = 3 ] || fail "José: $(head -c 300 rows)"

finish
