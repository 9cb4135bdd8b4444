#!/usr/bin/env bash
# ./go censara | ./go vistaro   build, then start the program
# ./go test                     build, then run every test
# ./go bench                    build, then run the benchmark
# ./go windows                  cross-build build-windows/censara.exe and vistaro.exe
# ./go test-windows             cross-build, then run every test under Wine
# ./go package-windows          cross-build, then zip the .exe files, manuals and licences
# ./go fuzz [SECONDS]           build the fuzz targets, run them all at once for SECONDS (600)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${CENSUS_BUILD_DIR:-$here/build}
packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libfast-float-dev tmux libasound2
          nlohmann-json3-dev zlib1g-dev hyperfine python3 sqlite3)

missing=()
command -v g++ >/dev/null || missing+=(g++)
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev libgmock-dev)
[ -f /usr/include/fast_float/fast_float.h ] || missing+=(libfast-float-dev)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
[ -f /usr/include/zlib.h ] || missing+=(zlib1g-dev)
command -v hyperfine >/dev/null || missing+=(hyperfine)
# The page's tests read it back with Python; the census's pipeline test imports into sqlite3.
command -v python3 >/dev/null || missing+=(python3)
command -v sqlite3 >/dev/null || missing+=(sqlite3)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing the build dependencies: ${packages[*]}" >&2
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq && $sudo apt-get install -y -qq "${packages[@]}"
fi

windows_build=${CENSUS_WINDOWS_BUILD_DIR:-$here/build-windows}

install() {
  echo "Installing: $*" >&2
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq && $sudo apt-get install -y -qq "$@"
}

# Warnings are errors here, where we work; a build folder made without that is set up again.
werror() { [ -f "$1/build.ninja" ] && grep -q '^CENSUS_WERROR:BOOL=ON$' "$1/CMakeCache.txt"; }

# The cross-build needs MinGW-w64, the GoogleTest sources and zlib for MinGW (linked into
# the .exe files); running it needs Wine.
configure_windows() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || install g++-mingw-w64-x86-64
  [ -f /usr/src/googletest/CMakeLists.txt ] || install googletest
  [ -f /usr/x86_64-w64-mingw32/include/zlib.h ] || install libz-mingw-w64-dev
  werror "$windows_build" || cmake -S "$here" -B "$windows_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCENSUS_BENCH=OFF -DCENSUS_WERROR=ON >/dev/null
}

configure() {
  werror "$build" ||
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCENSUS_WERROR=ON \
      >/dev/null
}

case "${1:-censara}" in
  censara|vistaro)
    configure; cmake --build "$build" --target "$1" >/dev/null; exec "$build/$1" ;;
  test)
    configure; cmake --build "$build"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ;;
  bench)
    configure; cmake --build "$build"; "$here/bench/run" "$build"; exec "$here/bench/census" "$build" ;;
  windows)
    configure_windows; cmake --build "$windows_build" --target censara vistaro
    ls -l "$windows_build/censara.exe" "$windows_build/vistaro.exe" ;;
  test-windows)
    configure_windows
    command -v wine >/dev/null && command -v wine64 >/dev/null || install wine wine64
    cmake --build "$windows_build"
    ctest --test-dir "$windows_build" --output-on-failure -j "$(nproc)" ;;
  package-windows)
    configure_windows
    command -v groff >/dev/null || install groff-base
    command -v zip >/dev/null || install zip
    cmake --build "$windows_build" --target censara vistaro
    "$here/cmake/package-windows" "$windows_build" ;;
  fuzz)
    # Every target at once, each from its seed corpus and what earlier runs found, for the
    # time given. A run goes on past a finding (a crash, a broken rule, an input over 10 s,
    # an allocation over 64 MiB): each is kept apart, in build-fuzz/findings/TARGET/.
    seconds=${2:-600}
    fuzz_build=${CENSUS_FUZZ_BUILD_DIR:-$here/build-fuzz}
    command -v clang++ >/dev/null || install clang
    [ -f "$fuzz_build/build.ninja" ] ||
      CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz_build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCENSUS_FUZZ=ON -DCENSUS_TESTS=OFF \
        -DCENSUS_BENCH=OFF >/dev/null
    cmake --build "$fuzz_build"
    pids=(); names=()
    for program in "$fuzz_build"/fuzz/fuzz_*; do
      target=${program##*/fuzz_}
      corpus=$fuzz_build/corpus/$target findings=$fuzz_build/findings/$target
      mkdir -p "$corpus" "$findings"
      seeds=(); [ -d "$here/fuzz/corpus/$target" ] && seeds=("$here/fuzz/corpus/$target")
      (cd "$findings" && "$program" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
         -ignore_ooms=1 -max_total_time="$seconds" -timeout=10 -max_len=8192 \
         -rss_limit_mb=2048 -malloc_limit_mb=64 -artifact_prefix="$findings/" \
         "$corpus" "${seeds[@]}" >"$fuzz_build/$target.log" 2>&1) &
      pids+=($!); names+=("$target")
    done
    status=0
    for i in "${!pids[@]}"; do
      wait "${pids[$i]}" || true
      found=$(find "$fuzz_build/findings/${names[$i]}" -type f ! -name 'fuzz-*.log' | wc -l)
      echo "fuzz_${names[$i]}: $(ls "$fuzz_build/corpus/${names[$i]}" | wc -l) inputs in its" \
           "corpus, $found finding(s) in build-fuzz/findings/${names[$i]}/"
      [ "$found" = 0 ] || status=1
    done
    exit "$status" ;;
  *) echo "usage: ./go censara | vistaro | test | bench | windows | test-windows |" \
          "package-windows | fuzz [SECONDS]" >&2
     exit 2 ;;
esac
