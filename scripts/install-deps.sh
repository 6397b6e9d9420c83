#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

PACKAGES=(
  # toolchain, and the formatter scripts/check-format.sh runs
  build-essential cmake ninja-build pkg-config git clang-format
  # the linker (cmake/Kestrel.cmake uses it when installed)
  mold
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # platform/core
  libglib2.0-dev libsimdjson-dev libicu-dev libxml2-dev libssl-dev
  libcurl4-openssl-dev uuid-dev
  # platform/store
  libsqlite3-dev sqlite3
  # platform/net and the fixture web server
  libcpp-httplib-dev zlib1g-dev
  # platform/keychain, and the keyring daemon its Secret Service test runs
  libsecret-1-dev gnome-keyring
  # platform/media: playbin plus the plug-ins for MP3 and AAC streams and files
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-tools
  # platform/media's MPRIS tests: their own session bus, and the desktop's controller
  dbus-daemon playerctl libglib2.0-bin
  # the live radio's test against a real streaming server, started by the test
  # itself as a plain process (its source is GStreamer's shout2send, in
  # gstreamer1.0-plugins-good above)
  icecast2
  # the installed desktop entries and AppStream metadata are validated, and
  # the build renders the icon's sizes from its SVG (gdk-pixbuf's SVG loader)
  desktop-file-utils appstream librsvg2-common
  # platform/gfx: images, drawing, text and the faces the screens name
  libpng-dev libjpeg-dev libcairo2-dev libpango1.0-dev
  fonts-paratype fonts-dejavu-core fonts-league-spartan
  # platform/ui: the window host, and the X server its smoke test runs under
  libgtk-4-dev xvfb xauth xdotool
  # platform/uiwindow: the web view's engine, and the sandbox of its web process
  libwebkitgtk-6.0-dev bubblewrap xdg-dbus-proxy
  # the smoke test switches to a layout with dead keys (setxkbmap)
  x11-xkb-utils
  # what every desktop has: the accessibility bus the web process reaches for,
  # and the library a screen reader reads the applications with (the
  # accessibility tests read them as one does)
  at-spi2-core libatspi2.0-dev
)

# Only what is missing is installed; when nothing is, apt is not even asked
# (so a machine that has everything builds offline, and quickly).
missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  echo "All ${#PACKAGES[@]} Debian packages are installed."
  exit 0
fi
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
# CI has no standard input: nothing may ask a question.
$SUDO apt-get update -qq </dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
