#!/usr/bin/env bash
# Writes cmake/startup-order.txt: the program's own functions that a start
# runs (one dock of two applications shown, then quiet; then, in a home of
# its own, ten docks of a hundred web addresses each, whose items, layout
# and drawing run code the small dock never does), in the order the linker
# places them first, so that a start maps only the pages they fill.
# It runs the program of a build (default build/Pelorix.app/...) under
# valgrind's callgrind for ORDER_SECONDS (default 60) in the test environment
# (a build with the benchmarks, which write its dock file), then at full
# speed under perf for FAULT_SECONDS, adding the functions whose code the
# start faults on outside the list's pages; names of the last list the
# program still has stay, so that a list grows over runs toward the whole
# start (build with the list, run again, until a start faults on nothing
# outside it).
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
# Records for FAULT_SECONDS (default 10) where a start at full speed first
# touches each page of the program's code (perf's tracepoint of user page
# faults) into faults-NAME. Valgrind's start is fifty times slower: what runs
# once the companions answer, or on the docks' first events, falls outside
# its profile, and each such function then maps 64 KB of code around it.
# Without perf (or leave to trace) only the profiles count.
faults() {
  command -v perf > /dev/null || return 0
  perf record -q -e exceptions:page_fault_user -o "$root/faults-$1.data" "$program" \
    > "$root/log" 2>&1 &
  local pid=$!
  sleep "${FAULT_SECONDS:-10}"
  kill -TERM $(cat /proc/"$pid"/task/*/children 2>/dev/null) 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  perf script -i "$root/faults-$1.data" --show-mmap-events > "$root/faults-$1" 2>/dev/null || true
}
# Two starts in the same home: the first, and one after it, which reads the
# preferences and dock files the first wrote on quitting (every later start
# does) and so runs code of its own.
profile first
profile again
faults small
# The many docks, as benchmarks/startup.sh starts them.
export HOME="$root/many/home" XDG_CONFIG_HOME="$root/many/config"
export XDG_DATA_HOME="$root/many/data" XDG_CACHE_HOME="$root/many/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME/pelorix/Docks"
bench_url_docks "$bench_docks" "$XDG_CONFIG_HOME/pelorix/Docks" 10 100
bench_prefs "$XDG_CONFIG_HOME/pelorix/example.orrinworks.pelorix.plist" "$bench_dock_list"
profile many
faults many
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
  }' "$root"/profile-* > "$root/profiled"
# The functions holding the code addresses the program's own process faulted
# on (its executable mapping gives the load address), from its symbols.
nm -n --defined-only "$program" | awk '$2 ~ /^[tTwW]$/ {print $1, $3}' > "$root/symbols"
# Numbers in hexadecimal, as awk (mawk) does not read them itself.
hex='function hex(s,  v, i) { sub(/^0x/, "", s); s = tolower(s); v = 0
  for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
  return v }'
exec_delta=$(readelf -lW "$program" | awk "$hex"' $1 == "LOAD" && / E / {print hex($3) - hex($2); exit}')
cat "$root"/faults-* 2>/dev/null | awk -v self="$program" -v delta="$exec_delta" "$hex"'
  FILENAME == ARGV[1] { addr[n] = hex($1); name[n++] = $2; next }
  /PERF_RECORD_MMAP2/ && $NF == self && / r-xp / {
    match($0, /\[0x[0-9a-f]+\(/); start = hex(substr($0, RSTART + 1, RLENGTH - 2))
    match($0, /@ 0x[0-9a-f]+ /); offset = hex(substr($0, RSTART + 2, RLENGTH - 3))
    split($2, p, "/"); ids[p[1]] = start - offset - delta; next
  }
  /page_fault_user/ && ($2 in ids) && match($0, /address=0x[0-9a-f]+/) {
    a = hex(substr($0, RSTART + 8, RLENGTH - 8)) - ids[$2]
    lo = 0; hi = n - 1
    if (a < addr[0] || a > addr[hi] + 65536) next
    while (lo < hi) { mid = int((lo + hi + 1) / 2); if (addr[mid] <= a) lo = mid; else hi = mid - 1 }
    print name[lo]
  }' "$root/symbols" - > "$root/faulted"
# Names the last list held that the program still has stay: the faults of a
# start show only the first function to touch each 64 KB, so a list grows
# toward the whole start over runs, each after the program is built with the
# last one. Removing the file first starts afresh.
touch cmake/startup-order.txt
awk 'FILENAME == ARGV[1] { have[$2] = 1; next } have[$1]' "$root/symbols" cmake/startup-order.txt \
  | cat - "$root/profiled" "$root/faulted" | grep -v '^_start$' | sort -u > "$root/order"
mv "$root/order" cmake/startup-order.txt
echo "cmake/startup-order.txt: $(wc -l < cmake/startup-order.txt) functions"
