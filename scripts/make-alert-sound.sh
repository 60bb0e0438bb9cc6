#!/usr/bin/env bash
# Writes the DXCC alert sound, src/ui/resources/sounds/alert.wav: a short, soft two-tone chime
# (880 Hz then 1320 Hz, 150 ms in all, gentle attack and exponential decay), 16-bit mono at
# 44.1 kHz. Run by hand when the sound should change, then commit the file.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/src/ui/resources/sounds/alert.wav"
/usr/bin/python3 - "$out" <<'PY'
import math, struct, sys, wave

rate = 44100
def tone(freq, start, length, level):
    samples = []
    for i in range(int(rate * length)):
        t = i / rate
        attack = min(1.0, t / 0.004)
        decay = math.exp(-t / (length / 4.0))
        samples.append((start + i, level * attack * decay * math.sin(2 * math.pi * freq * t)))
    return samples

total = int(rate * 0.15)
mix = [0.0] * total
for index, value in tone(880, 0, 0.09, 0.22) + tone(1320, int(rate * 0.05), 0.10, 0.16):
    if index < total:
        mix[index] += value
with wave.open(sys.argv[1], "wb") as f:
    f.setnchannels(1)
    f.setsampwidth(2)
    f.setframerate(rate)
    f.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in mix))
PY
echo "written to $out"
