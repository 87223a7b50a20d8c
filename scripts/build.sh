#!/usr/bin/env bash
# Builds Pelorix. Usage: scripts/build.sh [normal|asan]
# normal -> build/ (holds build/Pelorix.app); asan -> build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
variant="${1:-normal}"
case "$variant" in
  normal) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)   dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DPELORIX_SANITIZE=ON) ;;
  *) echo "usage: $0 [normal|asan]" >&2; exit 2 ;;
esac
# PELORIX_BUILD_JOBS bounds the compile jobs on a machine shared with other builds.
jobs="${PELORIX_BUILD_JOBS:-$(nproc)}"
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
