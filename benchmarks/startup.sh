#!/usr/bin/env bash
# Whole-program start-up and idle benchmark, beside Plank (another dock) on
# the same virtual display with openbox. Plank's dock is given a fixed set of
# application launchers (those of LAUNCHER_APPS installed here, at most
# LAUNCHERS of them).
#
# First the equal-work comparison: RUNS warm starts (after one cold start
# thrown away) of Plank and of the program with one dock holding the same
# applications (its process dock and desktop trash off), alternating; the
# medians of the time to the dock shown, the CPU used by then, the peak
# resident memory and the PSS alone and with companions, each beside Plank's.
#
# Then the program from its bundle with a home of its own holding DOCKS dock
# files of ITEMS items each (all listed in the stored preferences, so all are
# opened at start-up), beside Plank's one dock, reporting for both:
#   - the time from exec to all docks shown (every dock window mapped, as the
#     X server says; for Plank its dock window), and beside them the time a
#     bare toolkit program (benchmarks/bare_windows.c) takes to show as many
#     empty dock windows of the docks' size: what the toolkit, the window
#     manager and the X server cost for that many windows, whatever a dock
#     holds,
#   - the CPU time the program had used when its docks were shown,
#   - the peak resident memory (VmHWM), and at the end the resident memory
#     split into anonymous (heap, window images) and mapped files (libraries),
#   - the proportional set size (PSS: shared pages split among the processes
#     that map them) of the program alone and with every companion it started
#     (by then, once settled, it has started those it starts by default);
#     for Plank alone and with its window-matching daemon,
#   - the CPU used while idle for IDLE seconds, as a share of one core, from
#     the process's own user and system time, with the pointer resting away
#     from every dock,
#   - the same for HOVER seconds with the pointer resting on a dock (the
#     program wakes only while the delay of the hovered item's label runs),
# then ends the program with SIGTERM and checks that it exits with 0, and
# last times the redraw of a themed 20 x 20 dock (whole, and one slot) with two
# CPU-bound processes beside it, where the benchmarks are built.
#
# Plank is only compared, never needed, and never installed on the machine:
# its window-matching daemon (bamfdaemon), once installed, is started by the
# session bus for every program and disturbs the tests. It runs from a private
# folder unpacked by benchmarks/unpack-plank.sh (PLANK_ROOT, default
# /opt/plank-bench/root), its daemon started just before it on the
# benchmark's own session bus (Plank's time is given without and with the
# daemon's start). Without it the script says so loudly and reports the
# program alone.
#
# Every dock file is written by benchmarks/bench_docks (the program's own
# model code writes it as the program would), so the benchmarks must be built
# (cmake -DPELORIX_BENCHMARKS=ON).
#
# Usage: benchmarks/startup.sh [PROGRAM] (default build/Pelorix.app/...)
# Environment: DOCKS (10), ITEMS (100, in rows of 10), IDLE (60), HOVER (10),
# ACTIVE (0), PLANK_ROOT, REDRAW (1), RUNS (3), LAUNCHERS (4), SMAPS (a file
# for the program's memory map at the end of the many docks' run). With
# ACTIVE=1 the program runs with hot keys on, two hot spots
# (the top left corner and the right edge) and its status item shown on a
# StatusNotifierWatcher of the benchmark's own (benchmarks/status_watcher.c,
# built on the fly), so that the idle figures include what watches for them.
# Without a display (or a private home) it runs itself under
# scripts/with-test-env.
set -euo pipefail
cd "$(dirname "$0")/.."
program="$(realpath "${1:-build/Pelorix.app/Contents/MacOS/Pelorix}")"
docks="${DOCKS:-10}" items="${ITEMS:-100}" idle="${IDLE:-60}" hover="${HOVER:-10}"
active="${ACTIVE:-0}" plank_root="${PLANK_ROOT:-/opt/plank-bench/root}"
if [ -z "${PELORIX_BENCH_INSIDE:-}" ]; then
  export PELORIX_BENCH_INSIDE=1 DOCKS="$docks" ITEMS="$items" IDLE="$idle" HOVER="$hover"
  export ACTIVE="$active" PLANK_ROOT="$plank_root" REDRAW="${REDRAW:-1}"
  export RUNS="${RUNS:-3}" LAUNCHERS="${LAUNCHERS:-4}" SMAPS="${SMAPS:+$(realpath "$SMAPS")}"
  exec ./scripts/with-test-env "$0" "$program"
fi

root="$(mktemp -d "${TMPDIR:-/tmp}/pelorix-bench.XXXXXX")"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" \
  "$XDG_CONFIG_HOME/pelorix/Docks"
chmod 700 "$XDG_RUNTIME_DIR"

bench_docks="$(dirname "$program")/../../../benchmarks/bench_docks"
source "$(dirname "$0")/bench-home.sh"
if [ ! -x "$bench_docks" ]; then
  echo "$bench_docks is missing: build the benchmarks (cmake -DPELORIX_BENCHMARKS=ON)." >&2
  exit 1
fi
# The applications of the equal-work comparison, in this order, those
# installed here: Plank's launchers and the program's one dock.
apps=()
for app in ${LAUNCHER_APPS:-org.gnome.Nautilus org.gnome.Gnote display-im6.q16 vim \
  org.gnome.Terminal firefox-esr firefox org.gnome.gedit}; do
  entry="/usr/share/applications/$app.desktop"
  [ -f "$entry" ] && (( ${#apps[@]} < LAUNCHERS )) && apps+=("$entry")
done
(( ${#apps[@]} > 0 )) || { echo "none of the launcher applications is installed" >&2; exit 1; }

bench_url_docks "$bench_docks" "$XDG_CONFIG_HOME/pelorix/Docks" "$docks" "$items"
# Hot keys (the five default chords of the dock actions; the application
# switcher's Alt+Tab is openbox's own), two hot spots, and no Dock icon, so that the status item is shown.
watched=""
if [ "$active" = 1 ]; then
  watched="<key>UseHotKeys</key><true/>
<key>TopLeftHotspotAction</key><string>HotspotShowAllDocks</string>
<key>RightHotspotAction</key><string>HotspotToggleDockFloating</string>
<key>LSUIElement</key><true/>"
fi
bench_prefs "$XDG_CONFIG_HOME/pelorix/example.orrinworks.pelorix.plist" "$bench_dock_list" \
  "$watched"

# The equal-work home: one dock of the applications, no process dock and no
# desktop trash.
equal="$root/equal"
mkdir -p "$equal/home" "$equal/data" "$equal/cache" "$equal/runtime" "$equal/config/pelorix/Docks"
chmod 700 "$equal/runtime"
"$bench_docks" "$equal/config/pelorix/Docks" Applications 10 files "${apps[@]}"
bench_prefs "$equal/config/pelorix/example.orrinworks.pelorix.plist" \
  "<string>file://$equal/config/pelorix/Docks/Applications.px5d</string>" \
  "<key>ProcessDockVisible</key><false/><key>ShowTrashOnDesktop</key><false/>"
equal_env=(env HOME="$equal/home" XDG_CONFIG_HOME="$equal/config" XDG_DATA_HOME="$equal/data"
  XDG_CACHE_HOME="$equal/cache" XDG_RUNTIME_DIR="$equal/runtime")

ticks=$(getconf CLK_TCK)
now_ns() { date +%s%N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_kb() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
# Resident memory by kind (KiB): RssAnon (heap, window images) or RssFile
# (mapped libraries and data files).
rss_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }
# The process and every process it started, still running (ids).
family() {
  local p
  echo "$1"
  for p in $(cat /proc/"$1"/task/*/children 2>/dev/null); do family "$p"; done
}
# The proportional set size (KiB) of processes together: pages shared among
# them or with others count in part, as the machine pays for them.
pss_kb() {
  local total=0 p kb
  for p in "$@"; do
    kb=$(awk '$1 == "Pss:" {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || true)
    total=$((total + ${kb:-0}))
  done
  echo "$total"
}
# The names of processes, for the note of what a family held.
names() { local p; for p in "$@"; do tr '\0' ' ' < "/proc/$p/comm"; done | xargs echo; }
# CPU time (ms) a process had used by now.
cpu_ms() { echo $(( $(cpu_ticks "$1") * 1000 / ticks )); }
# The watcher of shown windows (benchmarks/window_watcher.c): it follows the
# X server's events, where a search of every window on a poll (xdotool) costs
# hundreds of milliseconds on a display full of a window manager's frames and
# would be counted against the program with the most windows.
cc -O2 -o "$root/window_watcher" benchmarks/window_watcher.c -lX11
cc -O2 -o "$root/bare_windows" benchmarks/bare_windows.c $(pkg-config --cflags --libs gtk+-3.0)
# Starts watching for COUNT viewable windows whose name or class (MODE)
# matches PATTERN; watch_done then prints the ms from START until they were
# shown, or nothing when PID ended or two minutes passed.
watch_start() {
  "$root/window_watcher" "$@" > "$root/watch.out" 2>&1 &
  watcher_pid=$!
  until grep -q '^ready' "$root/watch.out"; do
    kill -0 "$watcher_pid" 2>/dev/null || { cat "$root/watch.out" >&2; exit 1; }
    sleep 0.01
  done
}
watch_done() {
  local pid="$1" start="$2" at
  while kill -0 "$watcher_pid" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  kill "$watcher_pid" 2>/dev/null || true
  wait "$watcher_pid" 2>/dev/null || true
  at=$(awk '$1 == "shown" {print $2}' "$root/watch.out")
  [ -n "$at" ] && echo $(( (at - start) / 1000000 ))
  return 0
}

# Starts a program (the command after LOG) and times it until COUNT windows
# matching PATTERN by MODE are shown, its output going to LOG: started_pid,
# started_ms (empty when it did not show them) and started_cpu.
timed_start() {
  local count="$1" mode="$2" pattern="$3" log="$4" start
  shift 4
  watch_start "$count" "$mode" "$pattern"
  start=$(now_ns)
  "$@" > "$log" 2>&1 &
  started_pid=$!
  pids+=("$started_pid")
  started_ms=$(watch_done "$started_pid" "$start")
  started_cpu=$(cpu_ms "$started_pid" 2>/dev/null || echo -)
}

# A window manager, as on a desktop (docks ask it to keep them above, on
# every workspace, out of the task bar).
wm_pid=""
if command -v openbox >/dev/null; then
  openbox --sm-disable > "$root/openbox.log" 2>&1 &
  wm_pid=$!
  sleep 0.5
else
  echo "WARNING: openbox is missing; the docks run without a window manager." >&2
fi
pids=()
# Every process is ended and waited for before its files go; how each one
# ends is not reported (Plank aborts on SIGTERM, saying so).
stop_all() {
  for p in "${pids[@]}" $wm_pid; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}" $wm_pid; do { wait "$p"; } 2>/dev/null || true; done
  rm -rf "$root"
}
trap stop_all EXIT

# The program is settled once it has used no CPU for QUIET quarter seconds
# (at most 60 s of waiting): the first drawing of its docks and what follows
# the start-up can go on for seconds after the windows are mapped on a busy
# machine, and by then it has started the companions it starts by default.
settle() {
  local pid="$1" want="$2" quiet=0 i last now
  last=$(cpu_ticks "$pid")
  for ((i = 0; i < 240 && quiet < want; i++)); do
    sleep 0.25
    now=$(cpu_ticks "$pid")
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$now
  done
  (( quiet >= want ))
}
# Ends a process and the companions it started, and waits for it.
end_family() {
  local kin
  mapfile -t kin < <(family "$1")
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  for p in "${kin[@]:1}"; do kill -TERM "$p" 2>/dev/null || true; done
}
# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : "-" }'; }

# Plank, with a home of its own.
plank_pid="" plank_ms="" bamf_ms=0
plank_libs="$plank_root/usr/lib/x86_64-linux-gnu"
have_plank=""
[ -x "$plank_root/usr/bin/plank" ] && have_plank=1
# Starts Plank and waits for its dock: plank_pid, plank_ms and plank_cpu.
plank_start() {
  timed_start 1 class '^[Pp]lank$' "$root/plank.log" "${plank_env[@]}" "$plank_root/usr/bin/plank"
  plank_pid=$started_pid plank_ms=$started_ms plank_cpu=$started_cpu
  if [ -z "$plank_ms" ]; then
    echo "WARNING: Plank did not show its dock (see its output below)." >&2
    cat "$root/bamf.log" "$root/plank.log" >&2
  fi
}
if [ -n "$have_plank" ]; then
  mkdir -p "$root/plank/home" "$root/plank/data" "$root/plank/cache" \
    "$root/plank/config/plank/dock1/launchers"
  for entry in "${apps[@]}"; do
    printf '[PlankDockItemPreferences]\nLauncher=file://%s\n' "$entry" \
      > "$root/plank/config/plank/dock1/launchers/$(basename "$entry" .desktop).dockitem"
  done
  # Plank's environment: its libraries, settings schema and data files.
  plank_env=(env LD_LIBRARY_PATH="$plank_libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    GSETTINGS_SCHEMA_DIR="$plank_root/usr/share/glib-2.0/schemas"
    XDG_DATA_DIRS="$plank_root/usr/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
    HOME="$root/plank/home" XDG_CONFIG_HOME="$root/plank/config"
    XDG_DATA_HOME="$root/plank/data" XDG_CACHE_HOME="$root/plank/cache")
  # The daemon's own start is timed too: where the bus starts it on Plank's
  # first request, Plank waits for it.
  start=$(now_ns)
  "${plank_env[@]}" "$plank_root/usr/libexec/bamf/bamfdaemon" > "$root/bamf.log" 2>&1 &
  pids+=("$!")
  for ((i = 0; i < 500; i++)); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.ayatana.bamf 2>/dev/null |
      grep -q true && break
    sleep 0.01
  done
  bamf_ms=$(( ($(now_ns) - start) / 1000000 ))
else
  cat >&2 <<WARN
****************************************************************************
WARNING: Plank is not unpacked at $plank_root, so there is nothing to
         compare with. Run benchmarks/unpack-plank.sh (never install it on
         the machine) and run this benchmark again to see both docks.
****************************************************************************
WARN
fi

# The equal-work comparison: alternating starts, the first of each (cold)
# thrown away. Each line of a record: ms, CPU ms, peak KiB, PSS KiB, PSS
# with companions KiB.
: > "$root/equal-pelorix" ; : > "$root/equal-plank"
equal_family=""
for ((run = 0; run <= RUNS; run++)); do
  if [ -n "$have_plank" ]; then
    plank_start
    settle "$plank_pid" 4 || true
    (( run > 0 )) && [ -n "$plank_ms" ] &&
      echo "$plank_ms $plank_cpu $(peak_kb "$plank_pid") $(pss_kb "$plank_pid")" \
        "$(pss_kb "${pids[0]}" "$plank_pid")" >> "$root/equal-plank"
    end_family "$plank_pid"
  fi
  timed_start 1 name '^Applications$' "$root/equal.log" "${equal_env[@]}" "$program"
  epid=$started_pid ems=$started_ms ecpu=$started_cpu
  if [ -z "$ems" ]; then
    echo "The program did not show its dock of applications (see its output below)." >&2
    cat "$root/equal.log" >&2
    exit 1
  fi
  settle "$epid" 4 || true
  mapfile -t kin < <(family "$epid")
  equal_family=$(names "${kin[@]}")
  (( run > 0 )) && echo "$ems $ecpu $(peak_kb "$epid") $(pss_kb "$epid") $(pss_kb "${kin[@]}")" \
    >> "$root/equal-pelorix"
  end_family "$epid"
done

# Plank again, for the comparison with the program's many docks and for the
# idle figures: it stays up while the program runs.
[ -n "$have_plank" ] && plank_start

# The status item's watcher, on the session bus of the test environment.
if [ "$active" = 1 ]; then
  cc -I tests/support -o "$root/status_watcher" benchmarks/status_watcher.c \
    $(pkg-config --cflags --libs gio-2.0 gio-unix-2.0)
  "$root/status_watcher" > "$root/watcher.log" 2>&1 &
  pids+=("$!")
  for ((i = 0; i < 500; i++)); do
    grep -q '^ready' "$root/watcher.log" && break
    sleep 0.01
  done
  grep -q '^ready' "$root/watcher.log" || { cat "$root/watcher.log" >&2; exit 1; }
fi

timed_start "$docks" name '^Bench [0-9]+$' "$root/program.log" "$program"
pid=$started_pid shown_ms=$started_ms shown_cpu=$started_cpu
if [ -z "$shown_ms" ]; then
  echo "The program did not show its $docks docks (see its output below)." >&2
  cat "$root/program.log" >&2
  exit 1
fi
# The docks' size, for the bare windows timed after the program.
first=$(xdotool search --onlyvisible --pid "$pid" --name '^Bench 1$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$first")"
dock_w=$WIDTH dock_h=$HEIGHT

if [ "$active" = 1 ]; then
  for ((i = 0; i < 1000; i++)); do
    grep -q '^registered' "$root/watcher.log" && break
    sleep 0.01
  done
  if ! grep -q '^registered' "$root/watcher.log"; then
    echo "The program's status item did not register with the watcher." >&2
    cat "$root/program.log" >&2
    exit 1
  fi
fi

# The pointer rests where nothing needs it: off every dock, Plank's dock (at
# the bottom in the middle) and the hot spots.
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
xdotool mousemove $((screen_w - 100)) $((screen_h - 100))
# The idle time starts once the program has settled (2 s without CPU).
settle "$pid" 8 || echo "WARNING: the program did not settle within 60 s" >&2
before=$(cpu_ticks "$pid"); t0=$(now_ns)
[ -n "$plank_pid" ] && plank_before=$(cpu_ticks "$plank_pid")
sleep "$idle"
after=$(cpu_ticks "$pid"); t1=$(now_ns)
[ -n "$plank_pid" ] && plank_after=$(cpu_ticks "$plank_pid")

# Then resting on the first dock (Pelorix only: Plank's dock is elsewhere).
hover_share="-"
if (( hover > 0 )); then
  eval "$(xdotool getwindowgeometry --shell "$first")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 1
  hover_before=$(cpu_ticks "$pid"); h0=$(now_ns)
  sleep "$hover"
  hover_after=$(cpu_ticks "$pid"); h1=$(now_ns)
  hover_share=$(awk -v t=$((hover_after - hover_before)) -v hz="$ticks" -v ns=$((h1 - h0)) \
    'BEGIN { printf "%.3f", 100 * (t / hz) / (ns / 1e9) }')
fi
# The family: the program and the companions it started (once settled it
# has started those it starts by default); Plank and its daemon.
mapfile -t kin < <(family "$pid")
family_pss=$(pss_kb "${kin[@]}") family_names=$(names "${kin[@]}")
own_pss=$(pss_kb "$pid")
if [ -n "$plank_pid" ]; then
  plank_kin=("${pids[0]}" "$plank_pid")
  plank_family_pss=$(pss_kb "${plank_kin[@]}") plank_own_pss=$(pss_kb "$plank_pid")
fi
peak=$(peak_kb "$pid")
anon=$(rss_kb "$pid" RssAnon) file=$(rss_kb "$pid" RssFile)
# SMAPS=FILE keeps the program's memory map at the end, for a look at what
# each mapping holds, and Plank's beside it (FILE.plank).
[ -n "${SMAPS:-}" ] && cp "/proc/$pid/smaps" "$SMAPS"
[ -n "${SMAPS:-}" ] && [ -n "$plank_pid" ] && cp "/proc/$plank_pid/smaps" "$SMAPS.plank"
if [ -n "$plank_pid" ]; then
  plank_peak=$(peak_kb "$plank_pid")
  plank_anon=$(rss_kb "$plank_pid" RssAnon) plank_file=$(rss_kb "$plank_pid" RssFile)
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?

# The bare toolkit program, alone as the program was (beside Plank).
timed_start "$docks" name '^Bench [0-9]+$' "$root/bare.log" \
  "$root/bare_windows" "$docks" "$dock_w" "$dock_h"
bare_pid=$started_pid bare_ms=$started_ms
kill -TERM "$bare_pid" 2>/dev/null || true
wait "$bare_pid" 2>/dev/null || true

share() {
  awk -v t="$1" -v hz="$ticks" -v ns=$((t1 - t0)) 'BEGIN { printf "%.3f", 100 * (t / hz) / (ns / 1e9) }'
}
row() { printf '%-32s %14s %14s\n' "$1" "$2" "$3"; }
# The equal-work comparison: medians of RUNS warm starts.
col() { [ -s "$1" ] && cut -d' ' -f"$2" "$1" | median || echo -; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0 && a + 0 > 0) printf "%.2fx", a / b; else print "-" }'; }
erow() {
  local a b
  a=$(col "$root/equal-pelorix" "$2") b=$(col "$root/equal-plank" "$2")
  printf '%-32s %14s %14s %8s\n' "$1" "$a" "$b" "$(ratio "$a" "$b")"
}
echo "Equal work: one dock of ${#apps[@]} applications ($(basename -a "${apps[@]}" | xargs echo))"
printf '%-32s %14s %14s %8s\n' "medians of $RUNS warm starts" "Pelorix" "Plank" "ratio"
erow "exec to dock shown (ms)" 1
erow "  CPU used by then (ms)" 2
erow "peak resident memory (KiB)" 3
erow "PSS of the process (KiB)" 4
erow "PSS with its companions (KiB)" 5
echo "  every start (ms): Pelorix $(cut -d' ' -f1 "$root/equal-pelorix" | xargs echo)," \
  "Plank $( [ -s "$root/equal-plank" ] && cut -d' ' -f1 "$root/equal-plank" | xargs echo || echo -)"
echo "  the program's family: $equal_family"
echo
row "" "Pelorix" "Plank"
row "docks" "$docks x $items items" "${plank_pid:+${#apps[@]} launchers}"
row "exec to all docks shown (ms)" "$shown_ms" "${plank_ms:--}"
row "  bare toolkit, $docks windows ${dock_w}x$dock_h" "${bare_ms:-failed}" ""
[ -n "$plank_ms" ] && row "  Plank with its daemon's start" "" "$((bamf_ms + plank_ms))"
row "  CPU used by then (ms)" "$shown_cpu" "${plank_cpu:--}"
row "peak resident memory (KiB)" "$peak" "${plank_peak:--}"
row "  at the end: anonymous (KiB)" "$anon" "${plank_anon:--}"
row "  at the end: mapped files (KiB)" "$file" "${plank_file:--}"
row "PSS of the process (KiB)" "$own_pss" "${plank_own_pss:--}"
row "PSS with its companions (KiB)" "$family_pss" "${plank_family_pss:--}"
echo "  the program's family: $family_names"
row "idle CPU over ${idle} s (% core)" "$(share $((after - before)))" \
  "$([ -n "$plank_pid" ] && share $((plank_after - plank_before)) || echo -)"
row "idle on a dock, ${hover} s (% core)" "$hover_share" "-"
[ "$active" = 1 ] && echo "hot keys, two hot spots and the status item on (ACTIVE=1)"
if [ -n "${plank_peak:-}" ]; then
  awk -v a="$peak" -v b="$plank_peak" 'BEGIN { printf "peak memory, Pelorix over Plank: %.2fx\n", a / b }'
  awk -v a="$family_pss" -v b="$plank_family_pss" \
    'BEGIN { printf "PSS with companions, Pelorix over Plank and its daemon: %.2fx\n", a / b }'
fi
echo "exit status after SIGTERM: $status"

# The redraw of a shown themed 20 x 20 dock, whole and one slot, on a loaded
# machine: two CPU-bound processes run beside it. Needs the benchmarks built
# (cmake -DPELORIX_BENCHMARKS=ON); REDRAW=0 leaves it out.
redraw_bench="$(dirname "$program")/../../../benchmarks/slot_redraw_bench"
if [ "${REDRAW:-1}" = 1 ] && [ -x "$redraw_bench" ]; then
  busy=()
  for _ in 1 2; do
    sh -c 'while :; do :; done' &
    busy+=("$!")
  done
  "$redraw_bench" --benchmark_filter='RedrawWholeDock|RedrawOneSlot' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true > "$root/redraw.out" 2>&1 || true
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  kill "${busy[@]}" 2>/dev/null || true
  wait "${busy[@]}" 2>/dev/null || true
  awk '/_median/ { name = $1; sub(/\/.*/, "", name); sub(/^BM_/, "", name)
                   printf "%-32s %8s %-3s (CPU %s %s)\n", "redraw " name " median", $2, $3, $4, $5 }' \
    "$root/redraw.out"
  echo "  load average beside it (two CPU-bound processes started): $load"
elif [ "${REDRAW:-1}" = 1 ]; then
  echo "(redraw figures: build with -DPELORIX_BENCHMARKS=ON to see them)"
fi
[ "$status" -eq 0 ]
