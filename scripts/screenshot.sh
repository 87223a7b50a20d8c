#!/usr/bin/env bash
# Takes the README's screenshot: starts Pelorix under a virtual display with
# openbox and a sample home made here (a dock of three layers holding the
# home's folders and a few installed applications, in the Pelorix Tabs
# theme), waits until the dock window is drawn, and saves the screen around
# it as docs/screenshot.png.
# Usage: scripts/screenshot.sh [OUTPUT.png] (builds first when anything is
# out of date); PELORIX_SHOT_THEME=night (classic, glass, marble) takes another
# shipped theme.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-$(pwd)/docs/screenshot.png}"
theme="${PELORIX_SHOT_THEME:-tabs}"
case "$out" in /*) ;; *) out="$(pwd)/$out" ;; esac
./scripts/build.sh normal >/dev/null
app="$(pwd)/build/Pelorix.app/Contents/MacOS/Pelorix"

root="$(mktemp -d /tmp/pelorix-shot.XXXXXX)"
trap 'rm -rf "$root"' EXIT
home="$root/Home"
mkdir -p "$home" "$root/config/pelorix/Docks" "$root/data" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"
for folder in Documents Downloads Music Pictures Videos; do mkdir -p "$home/$folder"; done
cat >"$root/config/user-dirs.dirs" <<'EOF'
XDG_DOCUMENTS_DIR="$HOME/Documents"
XDG_DOWNLOAD_DIR="$HOME/Downloads"
XDG_MUSIC_DIR="$HOME/Music"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
EOF

# The dock file and the preferences that open it. Each item is a file the
# way a saved dock holds one: its name and an alias record of the file.
python3 - "$root" "$home" "$theme" <<'EOF'
import os, plistlib, struct, sys

root, home, theme = sys.argv[1], sys.argv[2], sys.argv[3]

def alias(path):
    # Our flattened alias record (platform/files/FilesAlias.cpp), big-endian.
    st = os.stat(path)
    folder = os.path.isdir(path)
    strings = b"".join(struct.pack(">H", len(s)) + s for s in (
        path.encode(), b"/", os.path.basename(path).encode(), b""))
    fixed = struct.pack(">IH4sHBBQQQQ", 0, 0, b"PXAL", 1, 1 if folder else 0, 0,
                        st.st_dev, st.st_ino, 0, 0)
    record = bytearray(fixed + strings)
    struct.pack_into(">H", record, 4, len(record))
    return bytes(record)

def item(path, name):
    return {"Name": name, "CreatorType": "MACS" if os.path.isdir(path) else "????",
            "FileType": "fold" if os.path.isdir(path) else "APPL", "Alias": alias(path)}

apps = [("/usr/share/applications/display-im6.q16.desktop", "ImageMagick"),
        ("/usr/share/applications/python3.11.desktop", "Python"),
        ("/usr/share/applications/openbox.desktop", "Openbox")]
items = [item(home, "Home")] + [item(os.path.join(home, f), f) for f in
                                ("Documents", "Downloads", "Music", "Pictures")]
items += [item(p, n) for p, n in apps if os.path.exists(p)]
columns = 4

def grid(cells):
    rows = [cells[i:i + columns] for i in range(0, len(cells), columns)]
    rows[-1] += [{}] * (columns - len(rows[-1]))
    return rows

folders = [item(os.path.join(home, f), f) for f in ("Documents", "Downloads", "Music",
                                                     "Pictures", "Videos")]
layers = [{"Name": "Favourites", "Slots": grid(items)},
          {"Name": "Places", "Slots": grid(folders)},
          {"Name": "Apps", "Slots": grid([item(p, n) for p, n in apps if os.path.exists(p)])}]
dock = {"Name": "Pelorix", "HorizontalSlots": columns, "VerticalSlots": len(layers[0]["Slots"]),
        "IconSize": 48, "Titlebar": True, "TitlebarName": True, "ShowName": True,
        "CurrentItemName": True, "LayerTabs": True, "LayerTabPosition": "Top",
        "Layers": layers}
dock_file = os.path.join(root, "config/pelorix/Docks/Pelorix.px5d")
with open(dock_file, "wb") as f:
    plistlib.dump(dock, f, fmt=plistlib.FMT_XML)
prefs = {"HaveImportedAppleDock": True, "AskedAboutVersionChecking": True,
         "ThemeID": "example.orrinworks.pelorix.theme." + theme,
         "Docks": ["file://" + dock_file]}
with open(os.path.join(root, "config/pelorix/example.orrinworks.pelorix.plist"), "wb") as f:
    plistlib.dump(prefs, f, fmt=plistlib.FMT_XML)
EOF

export HOME="$home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
unset DISPLAY WAYLAND_DISPLAY
xvfb-run -a -s "-screen 0 800x500x24 -nolisten tcp" dbus-run-session -- bash -c '
  set -euo pipefail
  app="$1" out="$2"
  openbox --sm-disable >/dev/null 2>&1 & wm=$!
  "$app" >/dev/null 2>&1 & pid=$!
  stop() {
    # A quit request (docks and preferences are saved), then no more waiting.
    for signal in TERM KILL; do
      kill -"$signal" "$pid" 2>/dev/null || break
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
    done
    kill "$wm" 2>/dev/null || true
  }
  trap stop EXIT
  # The dock window, once mapped; then its pixels once they stop changing
  # (icons are loaded and drawn after the window first shows).
  window=""
  for _ in $(seq 1 300); do
    window="$(xdotool search --onlyvisible --name "^Pelorix$" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the dock window never showed" >&2; exit 1; }
  # A desktop behind the dock: a plain gradient on the root window, set once
  # the window manager runs (display sets it, then answers 1).
  convert -size 800x500 gradient:"#6f8fb3-#2b3d55" "$3/desktop.png"
  display -window root "$3/desktop.png" 2>/dev/null || true
  previous=""
  for _ in $(seq 1 100); do
    sum="$(import -window "$window" rgb:- 2>/dev/null | md5sum)"
    [ "$sum" = "$previous" ] && break
    previous="$sum"
    sleep 0.3
  done
  eval "$(xdotool getwindowgeometry --shell "$window")"
  margin=16
  import -window root -crop "$((WIDTH + 2 * margin))x$((HEIGHT + 2 * margin))+$((X - margin))+$((Y - margin))" "$out"
' shot "$app" "$out" "$root"
echo "Screenshot saved to $out"
