#!/usr/bin/env bash
# stream_break.sh BUILD RUNNER...: Ctrl+C in the stream front end of censara.exe under Wine,
# which delivers SIGINT to a console program as its Ctrl+C event. The answer being waited for
# never comes (a pipe held open and silent): the break must cut the wait short and show
# "*Break*" while the pipe is still open, then the program waits for a key and ends with 130.
set -uo pipefail
build=$(cd "$1" && pwd)
shift
runner=("$@")
[[ "${runner[0]}" == */* && "${runner[0]}" != /* ]] && runner[0]=$PWD/${runner[0]}
work=$(mktemp -d "$build/stream-break.XXXXXX")
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
program=break-check-$$.exe  # a name of its own, so that only this run gets the signal
cp "$build/censara.exe" "$work/$program"
mkfifo "$work/in"
cd "$work"
("${runner[@]}" "./$program" <in >out 2>err; echo $? >status) &
sleep 600 >in &  # holds the pipe open without a byte
holder=$!

wait_for() {  # wait_for SECONDS TEST...: polls until the test holds
  local tries=$(($1 * 10))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || return 1
    sleep 0.1
  done
}
asked() { grep -q "TO BE GENERATED" out 2>/dev/null; }
broken() { grep -q '\*Break\*' out 2>/dev/null; }
ended() { [ -s status ]; }

wait_for 30 asked || { echo "FAIL: the first question never came"; exit 1; }
pid=$(pgrep -f "$program" | head -n 1)
[ -n "$pid" ] || { echo "FAIL: the program is not to be found"; exit 1; }
kill -INT "$pid"
if ! wait_for 10 broken; then
  echo "FAIL: no *Break* while the input stayed open:"
  od -c out | tail -n 3
  exit 1
fi
kill "$holder"
holder=
wait_for 10 ended || { echo "FAIL: the program did not end after the key wait"; exit 1; }
[ "$(cat status)" = 130 ] || { echo "FAIL: status $(cat status), not 130"; exit 1; }
grep -q "Hit any key to return to system" out ||
  { echo "FAIL: no key wait after the break"; exit 1; }
echo "Ctrl+C cut the wait short: *Break*, the key wait, status 130"
