#!/usr/bin/env bash
# The one test command: installs what is missing (as root, with apt-get),
# builds the library and its tests, runs the whole suite, then runs it again
# under AddressSanitizer and UndefinedBehaviorSanitizer (the tests that force
# each processor level run the portable loops, the SSE2 paths and the AVX2
# loops there too), runs the thread test under ThreadSanitizer and each fuzz
# target for a short while,
# and finally builds the Windows DLL with its tests and runs them under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

# shellcheck source=scripts/packages.sh
source scripts/packages.sh

need_packages "${vrx_build_packages[@]}"

run_suite() {
  local dir=$1; shift
  echo "== configure $dir"
  cmake -S . -B "$dir" -G Ninja "$@"
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 600 ${ctest_repeat:+--repeat "$ctest_repeat"})
}

run_suite build/release -DCMAKE_BUILD_TYPE=Release -DVRX_WERROR=ON

# The installed tree: `cmake --install` into a temporary prefix, then a
# separate project built against it with find_package and one with
# pkg-config, both run; the installed vrx filters a page with the installed
# default parameter file; and the sources consumed through add_subdirectory.
check_install() {
  local build=$1 prefix
  prefix=$(mktemp -d)
  echo "== install $build into $prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  local library
  library=$(find "$prefix" -name libTqVRX.so.1)
  objdump -p "$library" | grep -q 'SONAME *libTqVRX.so.1'
  test -f "$(dirname "$library")/TqVRX.prm"  # the default parameter file beside the library
  test -x "$prefix/bin/prmtool"
  cmake -S tests/install -B "$prefix/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$prefix/consumer-cmake" >/dev/null
  "$prefix/consumer-cmake/consumer"
  local pc_dir
  pc_dir=$(dirname "$(find "$prefix" -name TqVRX.pc)")
  # shellcheck disable=SC2046
  cc -std=c11 -o "$prefix/consumer-pkgconfig" tests/install/consumer.c \
    $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs TqVRX) \
    -Wl,-rpath,"$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir TqVRX)"
  "$prefix/consumer-pkgconfig"
  { printf 'P5\n64 48\n255\n'; head -c 3072 /dev/zero | tr '\0' '\334'; } >"$prefix/page.pgm"
  "$prefix/bin/vrx" bin "$prefix/page.pgm" -o "$prefix/page.tif" --quiet
  "$prefix/bin/vrx" info "$prefix/page.tif"
  # the installed Python module filters the same page with the installed library
  PYTHONPATH=$(dirname "$(find "$prefix" -type d -name tqvrx)") /usr/bin/python3 -c \
    'import numpy, tqvrx; print("tqvrx:", tqvrx.Bin(1, 300).process(numpy.full((48, 64), 220, numpy.uint8)).shape)'
  cmake -S tests/install -B "$prefix/consumer-subdir" -G Ninja -DVRX_SOURCE_DIR="$PWD" -DVRX_BUILD_TOOLS=OFF >/dev/null
  cmake --build "$prefix/consumer-subdir" -j "$jobs" >/dev/null
  rm -rf "$prefix"
  echo "== installed tree consumed through find_package, pkg-config and add_subdirectory"
}
check_install build/release
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRX_SANITIZE=ON -DVRX_WERROR=ON

# ThreadSanitizer: the library with its vector code and the test that uses
# handles of every family on eight threads at once, built alone; any report
# fails the stage.
echo "== ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRX_TSAN=ON -DVRX_WERROR=ON \
  -DVRX_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target threaded_handles_test
TSAN_OPTIONS=halt_on_error=1:exitcode=66 build/tsan/bin/threaded_handles_test

# A short fuzzing run: every fuzz target for 1,500 runs from a fixed seed,
# all at once, with the library instrumented (clang and libFuzzer); any
# crash, leak, timeout or sanitizer report fails it.  Long runs: see
# fuzz/README.md.
need_packages "${vrx_fuzz_packages[@]}"
echo "== fuzzing"
VRX_FUZZ_RUNS=1500 bash scripts/fuzz.sh

# Windows x64 DLL: cross-built with mingw-w64 and its suite run under wine
# (prefix inside the build folder).  Its exports are compared with the release
# build's library, and its outputs on fixed pages with the release build's.
need_packages g++-mingw-w64-x86-64-posix wine64 wine
windows_start=$SECONDS
windows_dir=build/windows
stop_wine() { WINEPREFIX="$PWD/$windows_dir/wineprefix" wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
# Under wine a test process now and then ends before it prints anything (a
# start-up failure of wine itself, seen once in about 1,500 test
# starts); such a test is run once more.  A test that fails in its own code
# fails again and still fails the stage.
ctest_repeat=until-pass:2 run_suite "$windows_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVRX_WERROR=ON -DVRX_BUILD_BENCH=OFF -DVRX_NATIVE_BUILD_DIR="$PWD/build/release"
stop_wine
echo "== Windows stage took $((SECONDS - windows_start)) s"

echo "== all suites passed"
