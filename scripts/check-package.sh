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

# The bash completions, where bash-completion loads them on demand, each registering its program.
completions="$share/bash-completion/completions"
for program in quorvel quorvel-tool; do
  [ -s "$completions/$program" ] || fail "bash completion missing: $program"
  bash --norc --noprofile -c 'source "$1" && complete -p "$2"' _ "$completions/$program" "$program" >/dev/null \
    || fail "bash completion of $program does not load or register"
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
# Help needs no display: the empty environment has none.
run quorvel --help | grep -q -- '--preferences FILE' || fail "quorvel --help: no help without a display"
run quorvel-tool run --help | grep -q -- '--call CALL' || fail "quorvel-tool run --help: no help"
# The completion knows the commands of the packed program.
expect "completion of \"quorvel-tool ru\"" "run" "$(bash --norc --noprofile -c \
  'source "$1"; COMP_WORDS=(quorvel-tool ru); COMP_CWORD=1; _quorvel_tool; echo "${COMPREPLY[*]}"' _ \
  "$completions/quorvel-tool")"
# The manual page lists every command of the packed program.
manual="$(zcat "$share/man/man1/quorvel-tool.1.gz")"
for command in $(run quorvel-tool help --bash | sed -n "s/^_quorvel_tool_commands='\(.*\)'$/\1/p"); do
  [ "$command" = help ] || [ "$command" = bench ] || grep -q "^\.B $command " <<<"$manual" \
    || fail "manual page of quorvel-tool: no entry for $command"
done
run quorvel-tool cty DL1ABC | grep -q '"entity":{"id":230,' || fail "quorvel-tool cty: the built-in country file did not resolve DL1ABC"
echo "check-package: all checks passed"
