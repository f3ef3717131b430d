# Shared by the project's commands: installs the Debian packages that are
# missing (as root, with apt-get), or names them and stops.
# shellcheck shell=bash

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

# What building the library, its tools and the test suite needs.
vrx_build_packages=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev binutils
  libpng-dev libtiff-dev libjpeg-dev libcli11-dev pkg-config
  python3-dev pybind11-dev python3-numpy python3-pytest python3-dask python3-distributed)

# What the test command's fuzzing run needs: clang with libFuzzer and the
# sanitizer runtimes.
vrx_fuzz_packages=(clang libclang-rt-14-dev)
