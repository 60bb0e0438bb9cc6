#!/usr/bin/env bash
# Converts the Natural Earth 1:50m country outlines of the npm package world-atlas 2.0.2
# (countries-50m.json, TopoJSON) into the compact binary outline that the map windows ship,
# src/ui/map/data/world-50m.bin. Run once by hand and commit the result; neither the build nor
# the tests need npm. Needs node and npm.
#
# The file keeps the TopoJSON arcs (quantised, delta-coded) so that shared borders are stored
# once; the land rings and the borders between countries refer to them. All integers are
# little-endian; "varint" is unsigned LEB128, "zigzag" maps signed to unsigned (0,-1,1,-2,...).
#   "QWO1"                                   magic and version
#   f64 scaleX, scaleY, translateX, translateY   degrees = quantised × scale + translate
#   varint arcCount; per arc: varint pointCount, then per point zigzag dx, zigzag dy
#                                            (deltas from the previous point, the first from 0)
#   varint ringCount; per ring: varint arcRefCount, then zigzag refs (~i: arc i reversed)
#   varint borderCount; per border: varint arc index (an arc between two different countries)
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/src/ui/map/data"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm install --silent --no-save --no-audit --no-fund world-atlas@2.0.2 >/dev/null)
atlas="$work/node_modules/world-atlas"

node - "$atlas/countries-50m.json" "$out/world-50m.bin" <<'JS'
const fs = require('fs');
const [input, output] = process.argv.slice(2);
const topology = JSON.parse(fs.readFileSync(input, 'utf8'));
const bytes = [];
const varint = (n) => { do { let b = n & 0x7f; n = Math.floor(n / 128); if (n) b |= 0x80; bytes.push(b); } while (n); };
const zigzag = (n) => varint(n >= 0 ? 2 * n : -2 * n - 1);
const f64 = (x) => { const b = Buffer.alloc(8); b.writeDoubleLE(x); bytes.push(...b); };

bytes.push(...Buffer.from('QWO1'));
const t = topology.transform;
f64(t.scale[0]); f64(t.scale[1]); f64(t.translate[0]); f64(t.translate[1]);

varint(topology.arcs.length);
for (const arc of topology.arcs) {
  varint(arc.length);
  for (const [dx, dy] of arc) { zigzag(dx); zigzag(dy); }
}

const polygonsOf = (g) => g.type === 'Polygon' ? [g.arcs] : g.type === 'MultiPolygon' ? g.arcs : [];
const rings = [];
for (const g of topology.objects.land.geometries)
  for (const polygon of polygonsOf(g)) rings.push(...polygon);
varint(rings.length);
for (const ring of rings) { varint(ring.length); for (const ref of ring) zigzag(ref); }

// An arc that two different countries use is a border; one used by a single country is coast.
const users = new Map();
topology.objects.countries.geometries.forEach((g, country) => {
  for (const polygon of polygonsOf(g))
    for (const ring of polygon)
      for (const ref of ring) {
        const arc = ref < 0 ? ~ref : ref;
        if (!users.has(arc)) users.set(arc, new Set());
        users.get(arc).add(country);
      }
});
const borders = [...users.entries()].filter(([, s]) => s.size > 1).map(([arc]) => arc).sort((a, b) => a - b);
varint(borders.length);
for (const arc of borders) varint(arc);

fs.writeFileSync(output, Buffer.from(bytes));
console.log(`${output}: ${bytes.length} bytes, ${topology.arcs.length} arcs, ${rings.length} land rings, ${borders.length} borders`);
JS

cat > "$out/LICENSE-world-50m.txt" <<'TXT'
world-50m.bin: land and country borders at 1:50 million, converted by
scripts/make-world-outline.sh from countries-50m.json of the npm package world-atlas 2.0.2.

The geography is Natural Earth (https://www.naturalearthdata.com), which is in the public
domain. world-atlas, which packaged it as TopoJSON, carries this licence:

TXT
cat "$atlas/LICENSE" >> "$out/LICENSE-world-50m.txt"
