#!/usr/bin/env bash
# Builds Pelorix. Usage: scripts/build.sh [normal|asan]
# normal -> build/ (holds build/Pelorix.app); asan -> build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
variant="${1:-normal}"
case "$variant" in
  normal) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  # The sanitizer build uses clang: its precompiled headers keep their
  # template instantiations and load quickly, which made this build a third
  # of GCC's time, and its UndefinedBehaviorSanitizer also checks conversions
  # of floating-point values out of an integer's range.
  asan)   dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DPELORIX_SANITIZE=ON)
          export CC=clang CXX=clang++ ;;
  *) echo "usage: $0 [normal|asan]" >&2; exit 2 ;;
esac
# PELORIX_BUILD_JOBS bounds the compile jobs on a machine shared with other builds.
jobs="${PELORIX_BUILD_JOBS:-$(nproc)}"
# A build folder made with another compiler is configured anew.
if [ -n "${CXX:-}" ] && [ -f "$dir/CMakeCache.txt" ] &&
  ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$CXX\$" "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
# PELORIX_DISPLAY_TESTS=OFF leaves out the tests that take turns on the test
# displays (scripts/test runs those in the sanitizer build only).
flags+=(-DPELORIX_DISPLAY_TESTS="${PELORIX_DISPLAY_TESTS:-ON}")
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
