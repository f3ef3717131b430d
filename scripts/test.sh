#!/usr/bin/env bash
# The one test command: installs what is missing (as root, with apt-get),
# builds the library and its tests, runs the whole suite, then runs it again
# under AddressSanitizer and UndefinedBehaviorSanitizer (built with the portable
# loops only, so that both the vectorised and the portable code are tested),
# and finally builds the Windows DLL with its tests and runs them under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

need_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
      echo "== installing: ${missing[*]}"
      export DEBIAN_FRONTEND=noninteractive
      apt-get update -qq
      apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
      echo "missing packages (run as root to install): ${missing[*]}" >&2
      exit 1
    fi
  fi
}

need_packages cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev binutils \
  libpng-dev libtiff-dev libjpeg-dev libcli11-dev pkg-config

run_suite() {
  local dir=$1; shift
  echo "== configure $dir"
  cmake -S . -B "$dir" -G Ninja "$@"
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 600)
}

run_suite build/release -DCMAKE_BUILD_TYPE=Release -DVRX_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRX_SANITIZE=ON -DVRX_WERROR=ON -DVRX_NO_SIMD=ON

# Windows x64 DLL: cross-built with mingw-w64 and its suite run under wine
# (prefix inside the build folder).  Its exports are compared with the release
# build's library, and its outputs on fixed pages with the release build's.
need_packages g++-mingw-w64-x86-64-posix wine64 wine
windows_start=$SECONDS
windows_dir=build/windows
stop_wine() { WINEPREFIX="$PWD/$windows_dir/wineprefix" wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
run_suite "$windows_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVRX_WERROR=ON -DVRX_BUILD_BENCH=OFF -DVRX_NATIVE_BUILD_DIR="$PWD/build/release"
stop_wine
echo "== Windows stage took $((SECONDS - windows_start)) s"

echo "== all suites passed"
