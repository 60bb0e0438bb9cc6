#!/usr/bin/env bash
# Checks a built Quorvel .deb as a distribution would: the desktop entry and the AppStream
# metadata validate, lintian finds no errors, and the programs unpacked from the package run
# from there with nothing else on the path. Usage: scripts/check-package.sh PATH.deb
set -euo pipefail

deb="$(realpath "${1:?usage: $0 PATH.deb}")"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
version="$(dpkg-deb -f "$deb" Version)"

fail() { echo "check-package: $*" >&2; exit 1; }

echo "check-package: $(basename "$deb")"
desktop-file-validate "$share/applications/org.quorvel.Quorvel.desktop"
appstreamcli validate --no-net --explain "$share/metainfo/org.quorvel.Quorvel.metainfo.xml"
# The tree as a software centre sees it: the metainfo, its desktop entry and the icon together.
appstreamcli validate-tree --no-net "$root"

for icon in scalable/apps/org.quorvel.Quorvel.svg 48x48/apps/org.quorvel.Quorvel.png \
            64x64/apps/org.quorvel.Quorvel.png 128x128/apps/org.quorvel.Quorvel.png \
            256x256/apps/org.quorvel.Quorvel.png; do
  [ -s "$share/icons/hicolor/$icon" ] || fail "icon missing: $icon"
done
for page in quorvel.1.gz quorvel-tool.1.gz; do
  gzip -t "$share/man/man1/$page" || fail "manual page missing or broken: $page"
done

lintian --fail-on error --tag-display-limit 0 "$deb"
# The end-to-end tests use quorvel-test-hooks; the shipped program must not carry that hook.
if grep -q QUORVEL_TEST_STATE "$root/usr/bin/quorvel"; then
  fail "usr/bin/quorvel was built with the test hooks"
fi

# Nothing but the unpacked bin/ on the path and an empty environment: the programs must not
# reach back into the build tree (no run path into it) and need only their own resources.
run() { env -i PATH="$root/usr/bin" "$@"; }
expect() {
  local what="$1" expected="$2" got="$3"
  [[ "$got" == "$expected" ]] || fail "$what: expected \"$expected\", got \"$got\""
}
expect "quorvel-tool --version" "quorvel-tool $version" "$(run quorvel-tool --version | sed 's/ (commit .*)$//')"
expect "quorvel --version" "quorvel $version" "$(run quorvel --version | sed 's/ (commit .*)$//')"
expect "quorvel-tool band 14074000" "20m" "$(run quorvel-tool band 14074000)"
run quorvel-tool cty DL1ABC | grep -q '"entity":{"id":230,' || fail "quorvel-tool cty: the built-in country file did not resolve DL1ABC"
echo "check-package: all checks passed"
