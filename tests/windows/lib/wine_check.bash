# Sourced by the checks of tests/windows/ that run the .exe files under Wine:
#   source "$(dirname "$0")/lib/wine_check.bash" "NAME" BUILD RUNNER...
# sets build (the build folder), runner (the command that runs an .exe, its first word made
# absolute), here (the source tree) and work (a scratch folder in the build, removed at the
# end), and gives fail (counts a failed check) and finish (the summary and the status).
check_name=$1
build=$(cd "$2" && pwd)
runner=("${@:3}")
[[ "${runner[0]}" == */* && "${runner[0]}" != /* ]] && runner[0]=$PWD/${runner[0]}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
work=$(mktemp -d "$build/${check_name// /-}.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {
  [ $failures = 0 ] && echo "$check_name: all checks passed"
  [ $failures = 0 ]
}
