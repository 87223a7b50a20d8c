#!/usr/bin/env bash
# Writes cmake/startup-order.txt: the program's own functions that a start
# runs (one dock of two applications shown, then quiet; then, in a home of
# its own, ten docks of a hundred web addresses each, whose items, layout
# and drawing run code the small dock never does), in the order the linker
# places them first, so that a start maps only the pages they fill.
# It runs the program of a build (default build/Pelorix.app/...) under
# valgrind's callgrind for ORDER_SECONDS (default 60) in the test environment
# (a build with the benchmarks, which write its dock file).
# Run it again when start-up changes much; a stale list only costs memory.
#
# Usage: benchmarks/startup-order.sh [PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/.."
program="$(realpath "${1:-build/Pelorix.app/Contents/MacOS/Pelorix}")"
if [ -z "${PELORIX_ORDER_INSIDE:-}" ]; then
  export PELORIX_ORDER_INSIDE=1
  exec ./scripts/with-test-env "$0" "$program"
fi
root="$(mktemp -d "${TMPDIR:-/tmp}/pelorix-order.XXXXXX")"
trap 'rm -rf "$root"' EXIT
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/pelorix/Docks"
chmod 700 "$XDG_RUNTIME_DIR"
apps=()
for app in display-im6.q16 vim; do
  [ ! -f "/usr/share/applications/$app.desktop" ] || apps+=("/usr/share/applications/$app.desktop")
done
bench_docks="$(dirname "$program")/../../../benchmarks/bench_docks"
source "$(dirname "$0")/bench-home.sh"
"$bench_docks" "$XDG_CONFIG_HOME/pelorix/Docks" Applications 10 files "${apps[@]}"
bench_prefs "$XDG_CONFIG_HOME/pelorix/example.orrinworks.pelorix.plist" \
  "<string>file://$XDG_CONFIG_HOME/pelorix/Docks/Applications.px5d</string>"
openbox --sm-disable > /dev/null 2>&1 &
wm=$!
# Profiles a start for ORDER_SECONDS into profile-NAME, then ends it.
profile() {
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$root/profile-$1" "$program" \
    > "$root/log" 2>&1 &
  local pid=$!
  sleep "${ORDER_SECONDS:-60}"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# Two starts in the same home: the first, and one after it, which reads the
# preferences and dock files the first wrote on quitting (every later start
# does) and so runs code of its own.
profile first
profile again
# The many docks, as benchmarks/startup.sh starts them.
export HOME="$root/many/home" XDG_CONFIG_HOME="$root/many/config"
export XDG_DATA_HOME="$root/many/data" XDG_CACHE_HOME="$root/many/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME/pelorix/Docks"
bench_url_docks "$bench_docks" "$XDG_CONFIG_HOME/pelorix/Docks" 10 100
bench_prefs "$XDG_CONFIG_HOME/pelorix/example.orrinworks.pelorix.plist" "$bench_dock_list"
profile many
kill -TERM "$wm" 2>/dev/null || true
wait "$wm" 2>/dev/null || true
# The functions profiled in the program's own object (objects and functions
# are named once in each profile, then referred to by number).
awk -v self="$program" '
  FNR == 1 { delete obj; delete fn; current = "" }
  match($0, /^c?ob=\([0-9]+\)/) {
    id = substr($0, 1, RLENGTH); sub(/^c?ob=/, "", id)
    if (length($0) > RLENGTH) obj[id] = substr($0, RLENGTH + 2)
    if ($0 !~ /^cob/) current = obj[id]
    next
  }
  /^c?fn=\(/ {
    id = $1; sub(/^c?fn=/, "", id)
    if (NF > 1) fn[id] = $2
    if ($0 ~ /^fn/ && current == self && fn[id] != "" && fn[id] !~ /^0x/) print fn[id]
  }' "$root"/profile-* | sort -u > cmake/startup-order.txt
echo "cmake/startup-order.txt: $(wc -l < cmake/startup-order.txt) functions"
