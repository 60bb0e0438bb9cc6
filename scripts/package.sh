#!/usr/bin/env bash
# Builds the Debian package of Quorvel from the release build and prints the path of the .deb.
# Reuses build/ as scripts/test.sh leaves it, so after the tests it only packs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
cmake --preset release >&2
cmake --build --preset release >&2
out="$PWD/build/package"
rm -rf "$out"
(cd build && cpack -G DEB -B "$out") >&2
debs=("$out"/quorvel_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package: expected one quorvel_*.deb in $out" >&2
  exit 1
fi
echo "${debs[0]}"
