#!/usr/bin/env bash
# stream_goldens.sh BUILD RUNNER...: the stream front end of censara.exe and vistaro.exe, run
# through RUNNER (Wine), against the stored runs byte for byte: the screen on standard output
# (LF only, no CR added), the report file, and the exit statuses. The answers go in once with
# LF and once with CR LF line ends; both give the same bytes.
set -uo pipefail
build=$(cd "$1" && pwd)
shift
runner=("$@")
[[ "${runner[0]}" == */* && "${runner[0]}" != /* ]] && runner[0]=$PWD/${runner[0]}
here=$(cd "$(dirname "$0")/../.." && pwd)
golden=$here/tests/golden
wads=$here/tests/data/wads
work=$(mktemp -d "$build/stream-goldens.XXXXXX")
trap 'rm -rf "$work"' EXIT
checks=0
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

same() {  # same WHAT EXPECTED ACTUAL
  checks=$((checks + 1))
  if ! cmp -s "$2" "$3"; then
    fail "$1 differs from $(basename "$2")"
    diff <(od -c "$2") <(od -c "$3") | head -n 12
  fi
}

# run NAME PROGRAM WAD ANSWERS SCREEN [REPORT]: ANSWERS is a file of LF-ended lines.
run() {
  local name=$1 program=$2 wad=$3 answers=$4 screen=$5 report=${6:-}
  for ends in lf crlf; do
    local folder=$work/$name-$ends
    mkdir -p "$folder"
    cp "$wads/$wad" "$folder/"
    if [ $ends = crlf ]; then
      sed 's/$/\r/' "$answers" >"$folder/answers"
    else
      cp "$answers" "$folder/answers"
    fi
    local status=0
    (cd "$folder" && "${runner[@]}" "$build/$program.exe" <answers >screen 2>stderr) || status=$?
    checks=$((checks + 1))
    [ $status = 0 ] || fail "$name ($ends) ended with status $status: $(cat "$folder/stderr")"
    same "$name ($ends) screen" "$screen" "$folder/screen"
    [ -z "$report" ] || same "$name ($ends) report" "$report" "$folder/REPORT.TXT"
  done
}

answers() {  # answers LINE...: a file of the lines, each ended by LF
  local file=$work/answers.$RANDOM$RANDOM
  printf '%s\n' "$@" >"$file"
  echo "$file"
}

c=$golden/censara
run censara-example censara E3M8.WAD "$c/censara-answers.txt" "$c/censara-screen.txt" \
  "$c/censara-REPORT.TXT"
run e1m1-skill1 censara E1M1.WAD "$(answers REPORT.TXT N E1M1.WAD 1 N N)" \
  "$c/e1m1-skill1-screen.txt" "$c/e1m1-skill1-REPORT.TXT"
run e4m2-skill6-multi censara E4M2.WAD "$(answers REPORT.TXT N E4M2.WAD 6 Y N)" \
  "$c/e4m2-skill6-multi-screen.txt" "$c/e4m2-skill6-multi-REPORT.TXT"
run dm3-skill5 censara DM3.WAD "$(answers REPORT.TXT N DM3.WAD 5 N N)" \
  "$c/dm3-skill5-screen.txt" "$c/dm3-skill5-REPORT.TXT"
run e1m9-skill7-multi censara E1M9.WAD "$(answers REPORT.TXT N E1M9.WAD 7 YES N)" \
  "$c/e1m9-skill7-multi-screen.txt" "$c/e1m9-skill7-multi-REPORT.TXT"
run ph-skill4 censara PH.WAD "$(answers REPORT.TXT N PH.WAD 4 no N)" \
  "$c/ph-skill4-screen.txt" "$c/ph-skill4-REPORT.TXT"
run vistaro-example vistaro E3M8.WAD "$golden/vistaro/vistaro-answers.txt" \
  "$golden/vistaro/vistaro-screen.txt"

# The exit statuses: the input ending before the dialogue does (3, told on standard error),
# an argument (2), --version (0).
status_of() {  # status_of EXPECTED STDERR-TEXT PROGRAM ARGS...
  local expected=$1 text=$2
  shift 2
  local status=0
  (cd "$work" && printf 'REPORT.TXT\r\n' | "${runner[@]}" "$build/$1.exe" "${@:2}" \
    >/dev/null 2>"$work/stderr") || status=$?
  checks=$((checks + 1))
  [ "$status" = "$expected" ] || fail "$* ended with status $status, not $expected"
  grep -q -- "$text" "$work/stderr" ||
    fail "$*: no \"$text\" on standard error: $(cat "$work/stderr")"
}
status_of 3 "censara: standard input ended" censara
status_of 3 "vistaro: standard input ended" vistaro
status_of 2 "usage: censara" censara --bad
checks=$((checks + 1))
version=$(cd "$work" && "${runner[@]}" "$build/censara.exe" --version </dev/null) ||
  fail "censara --version failed"
[[ "$version" == "censara "* ]] || fail "censara --version printed \"$version\""

echo "$checks checks, $failures failed"
[ $failures = 0 ]
