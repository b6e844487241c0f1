#!/usr/bin/env bash
# Installs the Debian 12 packages the client, its tests and its tools need;
# packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  qtbase5-dev libqt5sql5-sqlite qtmultimedia5-dev libqt5multimedia5-plugins libqt5svg5-dev
  libcurl4-openssl-dev libssl-dev libjsoncpp-dev libfmt-dev libspdlog-dev
  zlib1g-dev libminizip-dev qtkeychain-qt5-dev libxcb1-dev
  xvfb xauth fonts-wqy-microhei fonts-noto-color-emoji
  dbus dbus-x11 gnome-keyring
  at-spi2-core # the accessibility bus a Qt client starts on its session bus (the demo session test sees it end)
  libxcb1-dev libxcb-shm0-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstrtspserver-1.0-dev
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
  gstreamer1.0-x # timeoverlay, which the test media server draws
  gstreamer1.0-pulseaudio gstreamer1.0-rtsp pulseaudio
  pulseaudio-utils # pacat: the end-to-end test plays a tone into the microphone
  libqxmpp-dev prosody
  qtwebengine5-dev
  python3-aiohttp python3-slixmpp python3-cryptography # the local demo school (demo/)
  xdotool # the demo smoke run signs in through the real login window
  xcompmgr # a real compositing manager for the translucent windows' screenshots
  openbox # a window manager for the tool-tip test's run on an X screen
  stress-ng # scripts/test-loaded.sh: busy processes beside the suite, as on a loaded CI machine
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
