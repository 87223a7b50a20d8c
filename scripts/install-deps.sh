#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Pelorix
# need, and only those that are missing. Safe to run again.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config python3
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libxdamage-dev
  # libraries of the platform layer
  libgtk-3-dev libplist-dev zlib1g-dev libicu-dev libwnck-3-dev libxtst-dev libxi-dev libxrandr-dev libxext-dev libxrender-dev
  libcurl4-openssl-dev libgstreamer1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # the widget movies are drawn into
  gstreamer1.0-gtk3
  # the About window's test movie is a YUV4MPEG file, which its decoder reads
  gstreamer1.0-plugins-bad
  libcanberra-dev libcanberra-gtk3-dev libicns-dev libfontconfig-dev libayatana-appindicator3-dev
  libpolkit-gobject-1-dev libkeybinder-3.0-dev libxkbcommon-dev libxkbcommon-x11-dev xkb-data
  librsvg2-common
  libpoppler-glib-dev libdbusmenu-glib-dev
  # a display and a session bus for tests and head-less runs
  xvfb xauth dbus dbus-x11 at-spi2-core xdotool x11-utils imagemagick
  # the head-less run finds the first-run question's buttons on the accessibility bus
  python3-gi gir1.2-atspi-2.0
  # xrandr, for the tests that add and remove monitors
  x11-xserver-utils
  # the accessibility bus client library, for the tests that read the program as a screen reader does
  libatspi2.0-dev
  # a small window manager for the tests of other programs' windows
  openbox
  # a compositing manager, for the tests of docks drawn translucent on screen
  xcompmgr
  # a second disk for the trash and volume tests: an ext2 image mounted through
  # FUSE, for root and for an ordinary user alike, and unmounted by the
  # desktop through umount
  e2fsprogs fuse2fs fuse3 mount
  # a second user for the tests of rights run as an ordinary user: the user's
  # subordinate ids, mapped into a user namespace
  uidmap
  # a faster linker for the builds
  lld
  # the fuzz targets: clang with libFuzzer and its sanitizer runtimes
  clang libclang-rt-dev
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
