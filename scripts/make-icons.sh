#!/usr/bin/env bash
# Renders the application icon data/icons/org.quorvel.Quorvel.svg into the pictures that are
# committed beside it: the hicolor PNGs (48, 64, 128, 256 pixels) that the Linux install uses,
# and the icns file of the macOS bundle. Run it after changing the SVG and commit the result.
#   scripts/make-icons.sh           writes the pictures
#   scripts/make-icons.sh --check   fails when a committed picture differs from a fresh rendering
# Needs rsvg-convert (librsvg2-bin) and png2icns (icnsutils).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
icons="$repo/data/icons"
svg="$icons/org.quorvel.Quorvel.svg"
hicolor_sizes=(48 64 128 256)
icns_sizes=(16 32 48 128 256 512)

check=false
case "${1:-}" in
  "") ;;
  --check) check=true ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

for tool in rsvg-convert png2icns; do
  command -v "$tool" >/dev/null || { echo "make-icons: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

render() { rsvg-convert --width "$1" --height "$1" --format png --output "$2" "$svg"; }

mkdir -p "$work/hicolor" "$work/icns"
for size in "${hicolor_sizes[@]}"; do
  mkdir -p "$work/hicolor/${size}x${size}/apps"
  render "$size" "$work/hicolor/${size}x${size}/apps/org.quorvel.Quorvel.png"
done
icns_pictures=()
for size in "${icns_sizes[@]}"; do
  render "$size" "$work/icns/$size.png"
  icns_pictures+=("$work/icns/$size.png")
done
png2icns "$work/org.quorvel.Quorvel.icns" "${icns_pictures[@]}" >/dev/null

if $check; then
  stale=()
  for size in "${hicolor_sizes[@]}"; do
    name="hicolor/${size}x${size}/apps/org.quorvel.Quorvel.png"
    cmp -s "$work/$name" "$icons/$name" || stale+=("data/icons/$name")
  done
  cmp -s "$work/org.quorvel.Quorvel.icns" "$icons/org.quorvel.Quorvel.icns" || stale+=(data/icons/org.quorvel.Quorvel.icns)
  if [ ${#stale[@]} -gt 0 ]; then
    echo "make-icons: not made from the current SVG (run scripts/make-icons.sh and commit): ${stale[*]}" >&2
    exit 1
  fi
  echo "make-icons: the committed pictures match the SVG"
  exit 0
fi

rm -rf "$icons/hicolor"
cp -r "$work/hicolor" "$icons/hicolor"
cp "$work/org.quorvel.Quorvel.icns" "$icons/org.quorvel.Quorvel.icns"
echo "make-icons: written to $icons"
