#!/usr/bin/env python3
"""Writes the large inputs of the quorvel-tool benchmarks, every record distinct, from a fixed
seed (the same bytes on every run):

  log.adi        200,000 QSOs of a LoTW-style export with UTF-8 names and places (bench adif)
  decodes.bin    1,000,000 WSJT-X Decode datagrams, each a u32 big-endian length and the
                 datagram (bench wsjtx-parse)
  spots.txt      1,000,000 PSK Reporter reports of G6EES, a topic, a tab and the JSON payload,
                 a day of reports in time order (bench spots --call G6EES)
  calls.txt      1,000,000 calls, one a line, from the prefixes of the shipped CTY.DAT
                 (bench cty CTY.DAT calls.txt DUMP.TSV)

Usage: scripts/make-bench-inputs.py [FOLDER]   (default build/bench-inputs; not committed)
"""

import json
import os
import random
import struct
import sys

SEED = 20261216
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
PREFIXES = ["DL", "DK", "K", "W", "N", "JA", "JH", "EA", "EA8", "VK", "PY", "G", "M", "F", "I", "IK",
            "UA", "UA9", "ZL", "LU", "VE", "SM", "OH", "LA", "OK", "SP", "HA", "YO", "LZ", "ON", "PA",
            "HB9", "OE", "9A", "S5", "ZS", "4X", "BY", "HL", "VU", "YB", "CE", "CX", "XE", "KP4", "KH6"]
BANDS = [("160m", 1840000), ("80m", 3573000), ("60m", 5357000), ("40m", 7074000), ("30m", 10136000),
         ("20m", 14074000), ("17m", 18100000), ("15m", 21074000), ("12m", 24915000), ("10m", 28074000),
         ("6m", 50313000), ("2m", 144174000)]
# Given names and places in the scripts a worldwide log really holds.
NAMES = ["Jürgen", "José", "Ørjan", "Zoë", "Łukasz", "Jiří", "Ярослав", "Дмитрий", "Håkan", "Sören",
         "François", "Çağrı", "Gábor", "Tomáš", "João", "Nuño", "Σπύρος", "Ιωάννης", "たろう", "健二",
         "민준", "Αλέξης", "Ömer", "Şükrü", "Kārlis", "Vytautas", "Ågot", "Mário", "Bjørn", "René"]
PLACES = ["München", "Zürich", "Kraków", "Göteborg", "Москва", "Αθήνα", "São Paulo", "Malmö",
          "Besançon", "Plzeň", "Łódź", "Reykjavík", "東京", "서울", "İstanbul", "Córdoba", "Tromsø",
          "Brașov", "Šiauliai", "Köln"]


def call(rng):
    prefix = rng.choice(PREFIXES)
    suffix = "".join(rng.choice(LETTERS) for _ in range(rng.choice((2, 3, 3, 3))))
    return f"{prefix}{rng.randrange(10)}{suffix}"


def locator(rng, squares_only=False):
    text = f"{rng.choice('ABCDEFGHIJKLMNOPQR')}{rng.choice('ABCDEFGHIJKLMNOPQR')}{rng.randrange(10)}{rng.randrange(10)}"
    if squares_only:
        return text
    return text + rng.choice("abcdefghijklmnopqrstuvwx") + rng.choice("abcdefghijklmnopqrstuvwx")


def adif_field(name, value):
    data = value.encode("utf-8")
    return f"<{name}:{len(data)}>".encode("ascii") + data + b" "


def write_log(path, rng, qsos=200_000):
    entities = [230, 291, 339, 281, 29, 150, 108, 223, 227, 248, 54, 15, 170, 100, 1, 284, 266, 503,
                269, 239, 275, 212, 209, 263, 287, 206, 497, 499, 336, 462, 318, 137, 324, 327, 112, 144, 50]
    with open(path, "wb") as out:
        out.write(b"Generated for the ADIF import benchmark\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>Quorvel <EOH>\n")
        for i in range(qsos):
            band, hertz = rng.choice(BANDS)
            lotw = rng.random() < 0.45
            paper = not lotw and rng.random() < 0.1
            date = f"20{10 + (i * 15) // qsos:02d}{1 + (i // 600) % 12:02d}{1 + i % 28:02d}"
            seconds = (i * 37) % 86400
            on = f"{seconds // 3600:02d}{seconds // 60 % 60:02d}{seconds % 60:02d}"
            record = b"".join([
                adif_field("CALL", call(rng)),
                adif_field("QSO_DATE", date),
                adif_field("TIME_ON", on),
                adif_field("BAND", band if rng.random() < 0.97 else band.upper()),
                adif_field("FREQ", f"{(hertz + rng.randrange(3000)) / 1e6:.6f}"),
                adif_field("MODE", rng.choice(("FT8", "FT8", "FT8", "FT4", "CW", "SSB"))),
                adif_field("RST_SENT", f"{rng.randrange(-24, 10):+03d}"),
                adif_field("RST_RCVD", f"{rng.randrange(-24, 10):+03d}"),
                adif_field("GRIDSQUARE", locator(rng, squares_only=rng.random() < 0.3)),
                adif_field("NAME", f"{rng.choice(NAMES)} {rng.choice(LETTERS)}."),
                adif_field("QTH", rng.choice(PLACES)),
                adif_field("STATION_CALLSIGN", "DL1ABC"),
                adif_field("MY_GRIDSQUARE", "JO62QM"),
                adif_field("LOTW_QSL_RCVD", "Y" if lotw else rng.choice(("N", "R", "V"))),
                adif_field("QSL_RCVD", "Y" if paper else "N"),
                adif_field("DXCC", str(rng.choice(entities))),
                adif_field("COMMENT", f"FT8 Sent: -{rng.randrange(25)} Rcvd: -{rng.randrange(25)} nr {i}"),
            ])
            out.write(record + b"<EOR>\n")


def qt_string(data):
    return struct.pack(">I", len(data)) + data


def write_decodes(path, rng, count=1_000_000):
    ids = [b"WSJT-X", b"JTDX", b"WSJT-X - IC7300", b"WSJT-X - FT991"]
    with open(path, "wb") as out:
        for i in range(count):
            millis = (i * 86) % 86_400_000  # a day of decodes, about one every 86 ms
            kind = rng.randrange(4)
            them, us = call(rng), call(rng)
            if kind == 0:
                text = f"CQ {them} {locator(rng, squares_only=True)}"
            elif kind == 1:
                text = f"{us} {them} {rng.randrange(-24, 10):+03d}"
            elif kind == 2:
                text = f"{us} {them} {rng.choice(('RR73', 'RRR', '73'))}"
            else:
                text = f"{us} {them} R{rng.randrange(-24, 10):+03d}"
            mode = b"~" if rng.random() < 0.8 else b"+"
            datagram = (struct.pack(">III", 0xADBCCBDA, rng.choice((2, 3)), 2) + qt_string(rng.choice(ids))
                        + struct.pack(">BIid", 1, millis, rng.randrange(-24, 20), rng.uniform(-1.5, 1.5))
                        + struct.pack(">I", rng.randrange(200, 3000)) + qt_string(mode)
                        + qt_string(text.encode("ascii")) + struct.pack(">BB", 0, 0))
            out.write(struct.pack(">I", len(datagram)) + datagram)


def write_spots(path, rng, count=1_000_000):
    start = 1_797_379_200  # 2026-12-16 00:00 UTC
    receivers = [call(rng) for _ in range(40_000)]
    with open(path, "w", encoding="utf-8") as out:
        for i in range(count):
            t = start + (i * 86400) // count
            band, hertz = rng.choice(BANDS[:11])
            mode = rng.choice(("FT8", "FT8", "FT8", "FT4"))
            receiver = rng.choice(receivers)
            own_is_sender = rng.random() < 0.97  # the rest: reports of our own receiver
            sender, heard = ("G6EES", receiver) if own_is_sender else (receiver, "G6EES")
            sl, rl = "IO91FM", locator(rng).upper()
            payload = {"sq": 71_648_822_779 + i, "f": hertz + rng.randrange(3000), "md": mode,
                       "rp": rng.randrange(-28, 20), "t": t, "t_tx": t - rng.randrange(3),
                       "sc": sender, "sl": sl, "rc": heard, "rl": rl, "sa": 223, "ra": rng.randrange(1, 500),
                       "b": band}
            topic = f"pskr/filter/v2/{band}/{mode}/{sender}/{heard}/{sl}/{rl}/223/{payload['ra']}"
            out.write(topic + "\t" + json.dumps(payload, separators=(",", ":")) + "\n")


def cty_prefixes():
    prefixes = []
    with open(os.path.join(ROOT, "src/dxcc/data/cty.dat"), encoding="utf-8") as cty:
        for line in cty:
            if not line.startswith(" ") and line.count(":") >= 8:
                prefixes.append(line.split(":")[7].strip().lstrip("*"))
    return prefixes


def write_calls(path, rng, count=1_000_000):
    prefixes = cty_prefixes()
    with open(path, "w", encoding="ascii") as out:
        for i in range(count):
            base = f"{rng.choice(prefixes)}{rng.randrange(10)}{''.join(rng.choice(LETTERS) for _ in range(3))}"
            if i % 10 == 0:
                base += "/P"
            elif i % 17 == 0:
                base = f"{rng.choice(prefixes)}/{base}"
            out.write(base + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bench-inputs")
    os.makedirs(folder, exist_ok=True)
    for name, write in (("log.adi", write_log), ("decodes.bin", write_decodes), ("spots.txt", write_spots),
                        ("calls.txt", write_calls)):
        path = os.path.join(folder, name)
        write(path, random.Random(f"{SEED}-{name}"))
        print(f"{path}: {os.path.getsize(path):,} bytes")


if __name__ == "__main__":
    main()
