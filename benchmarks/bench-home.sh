# The homes the benchmark scripts start the program in (sourced, not run).

# bench_prefs FILE DOCKS [EXTRA]: the program's preferences in FILE, opening
# the docks (DOCKS: <string> elements of their file addresses) with no
# first-start questions; EXTRA is more of the dictionary's keys.
bench_prefs() {
  cat > "$1" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>HaveImportedAppleDock</key><true/>
<key>AskedAboutVersionChecking</key><true/><key>Docks</key><array>$2</array>
${3:-}</dict></plist>
PLIST
}

# bench_url_docks BENCH_DOCKS FOLDER COUNT ITEMS: COUNT docks of ITEMS web
# addresses each (rows of 10) written in FOLDER by the bench_docks tool;
# their addresses, as bench_prefs takes them, in bench_dock_list.
bench_url_docks() {
  bench_dock_list=""
  local d file
  for ((d = 1; d <= $3; d++)); do
    "$1" "$2" "Bench $d" 10 urls "$4"
    file="$2/Bench $d.px5d"
    bench_dock_list+="<string>file://${file// /%20}</string>"
  done
}
