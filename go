#!/usr/bin/env bash
# ./go censara | ./go vistaro   build, then start the program
# ./go test                     build, then run every test
# ./go bench                    build, then run the benchmark
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CENSUS_BUILD_DIR:-$here/build}
packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev tmux libasound2)

missing=()
command -v g++ >/dev/null || missing+=(g++)
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing the build dependencies: ${packages[*]}" >&2
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq && $sudo apt-get install -y -qq "${packages[@]}"
fi

configure() {
  [ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

case "${1:-censara}" in
  censara|vistaro)
    configure; cmake --build "$build" --target "$1" >/dev/null; exec "$build/$1" ;;
  test)
    configure; cmake --build "$build"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ;;
  bench)
    configure; cmake --build "$build"; exec "$here/bench/run" "$build" ;;
  *) echo "usage: ./go censara | vistaro | test | bench" >&2; exit 2 ;;
esac
