#!/usr/bin/env bash
# Unpacks Plank (another dock, the start-up benchmark's comparison) and its
# window-matching daemon into a private folder without installing them:
# installed, the daemon is started by the session bus for every program and
# disturbs the tests. The libraries they share with the desktop (GTK, libwnck,
# libdbusmenu ...) come from the machine; those only they use (libgee,
# libgtop, libgnome-menu) are unpacked beside them.
#
# Usage: benchmarks/unpack-plank.sh [FOLDER] (default /opt/plank-bench)
set -euo pipefail
folder="${1:-/opt/plank-bench}"
mkdir -p "$folder/debs"
cd "$folder/debs"
apt-get download plank libplank1 libplank-common bamfdaemon libbamf3-2 \
  libgee-0.8-2 libgtop-2.0-11 libgtop2-common libgnome-menu-3-0
for deb in ./*.deb; do dpkg -x "$deb" "$folder/root"; done
glib-compile-schemas "$folder/root/usr/share/glib-2.0/schemas"
echo "unpacked into $folder/root"
