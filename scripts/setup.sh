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
  # the live view's web server, and its page's tests in a headless browser
  qt6-httpserver-dev libqrencode-dev chromium
  # the fuzz targets: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-dev
  # the Debian package and its checks: CPack's dpkg-shlibdeps and file, gzip for the manual
  # pages, the icon renderers, the validators and lintian
  dpkg-dev file gzip librsvg2-bin icnsutils desktop-file-utils appstream lintian
)

# The browser tests drive chromium with npm's puppeteer-core, pinned in the lock file beside
# them; node and npm come from Debian unless some node is installed already.
browser_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/liveview/browser"
install_browser_driver() {
  if [ ! -d "$browser_tests/node_modules/puppeteer-core" ]; then
    echo "setup: installing puppeteer-core for the browser tests"
    npm ci --prefix "$browser_tests" --no-audit --no-fund --loglevel=error
  fi
}
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  install_browser_driver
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
install_browser_driver
