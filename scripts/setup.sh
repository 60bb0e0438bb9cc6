#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing, benchmarking and packaging Quorvel needs.
# Idempotent: packages already present are not touched. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev
  # the table's POTA and SOTA marks are emoji
  fonts-dejavu-core fonts-noto-color-emoji
  # the system keychain for the Wavelog API key
  qtkeychain-qt6-dev libsecret-1-0
  libgtest-dev libgmock-dev libbenchmark-dev
  # peers and tools the integration tests start on loopback
  mosquitto mosquitto-clients openssl iproute2 util-linux
  # a private Secret Service for the keychain tests
  dbus gnome-keyring libsecret-tools
  # time-zone rules for the calendar-day tests
  tzdata
  # the fuzz targets: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-dev
  # the Debian package and its checks: CPack's dpkg-shlibdeps and file, gzip for the manual
  # pages, the icon renderers, the validators and lintian
  dpkg-dev file gzip librsvg2-bin icnsutils desktop-file-utils appstream lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
