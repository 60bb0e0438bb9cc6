#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from the captured WSJT-X
datagrams and from the cases of the ordinary tests. Run from the repository; the output is
committed, so this only needs running again when the fixtures or the formats change."""

import hashlib
import json
import pathlib
import struct

root = pathlib.Path(__file__).resolve().parent.parent
corpus = root / "fuzz" / "corpus"


def write(target, samples):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for sample in samples:
        data = sample.encode() if isinstance(sample, str) else sample
        (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def hex_fixture(path):
    text = " ".join(line for line in path.read_text().splitlines() if not line.startswith("#"))
    return bytes.fromhex(text)


datagrams = [hex_fixture(p) for p in sorted((root / "support/fixtures").rglob("*.hex"))]
write("fuzz_datagram", datagrams)

messages = [
    "CQ K1ABC FN42", "CQ DX K1ABC FN42", "CQ POTA W1XYZ FN31", "CQ SOTA HB9ABC JN36", "CQ NA K1ABC FN42",
    "cq k1abc fn42", "DL1ABC K1ABC FN42", "DL1ABC K1ABC -12", "DL1ABC K1ABC RR73", "DL1ABC K1ABC 73",
    "DL1ABC K1ABC RRR", "DL1ABC <K1ABC> -12", "<DL1ABC> K1ABC -12", "QRZ K1ABC FN42", "DE K1ABC",
    "DL1ABC K1ABC/P FN42", "DL1ABC K1ABC R FN42", "VP2V/K1ABC/QRP EA8/DL1ABC R-05", "CQ 3DA0AB KG53",
    "stra\u00dfe \u00df K1ABC", "DL1ABC\u00a0K1ABC\u2003FN42",
]
write("fuzz_message", [m + "\nDL1ABC\nJO62qm\nFN42aa11" for m in messages] + ["CQ K1ABC FN42\nk1abc\nRR73\nAA00"])


def mqtt(first, body):
    length, n = bytearray(), len(body)
    while True:
        digit, n = n & 0x7F, n >> 7
        length.append(digit | (0x80 if n else 0))
        if not n:
            return bytes([first]) + bytes(length) + body


spot = b'{"sq":71648822779,"f":18101342,"md":"FT8","rp":-2,"t":1786544894,"t_tx":1786544894,"sc":"G6EES",' \
       b'"sl":"IO91FM","rc":"KB3Z","rl":"FN20GE","sa":223,"ra":291,"b":"17m"}'
topic = b"pskr/filter/v2/17m/FT8/G6EES/KB3Z/IO91/FN20/223/291"
publish = mqtt(0x30, struct.pack(">H", len(topic)) + topic + spot)
streams = [
    mqtt(0x20, b"\x00\x00"), mqtt(0x20, b"\x00\x05"), mqtt(0x90, b"\x00\x01\x00"), mqtt(0x90, b"\x00\x01\x80"),
    mqtt(0xD0, b""), publish, mqtt(0x32, struct.pack(">H", len(topic)) + topic + b"\x00\x07" + spot),
    mqtt(0x20, b"\x00\x00") + mqtt(0x90, b"\x00\x01\x00") + publish * 3 + mqtt(0xD0, b""),
    b"\x30\xff\xff\xff\x7f", b"\x30\x80\x80\x80\x80\x01", b"\x30\x80\x80\x41" + b"x" * 16,
]
write("fuzz_mqtt", [bytes([i * 37 % 256]) + s for i, s in enumerate(streams)])

spots = [
    spot.decode(), '{"sc":"G6EES","sc":"DL1ABC"}', '{"t":1,"t":"1"}', '{"f":14074000,"f":"14074000"}',
    '{"rc":"KB3Z","rc":null}', r'{"\u0073c":"G6EES","r\u0063":"K\u00e9"}', r'{"md":"F\tT8\n","rl":"\ud800"}',
    '{"t":1e3,"rp":-1E-2,"f":1.5e7}', '{"t":.5,"rp":1.,"f":-.5}', '{"t":01}', '{"t":1e400}', '{"t":1e-310}',
    '{"t":12345678901234567890}', '{"rp":-0.0}', '{"sa":{"x":[1,{"y":2}]},"sc":"G6EES"}', '{"sc":["G6EES"]}',
    '{"sc":"G6EES",}', '{"sc":"G6EES"} {}', '[{"sc":"G6EES"}]', "null", "",
    '{"sc":"g6ees","rc":"kb3z","f":"14074123","md":" ft4 ","t_tx":"1786544894","t":1786544980,"rp":-7.9}',
]
write("fuzz_spot", spots + ['{"sc":"G6EES","rc":"KB3Z","b":"20m","md":"FT8","t":1786544980}',
                            b'{"sc":"G6\x00EES"}', b'{"sc":"G\xff"}'])

cty_records = """Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:
    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR,=DL0XX/LH;
Canary Islands:           33:  36:  AF:   28.32:    15.85:     0.0:  EA8:
    AM8,AN8,AO8,EA8,EB8,EC8,ED8,EE8,EF8,EG8,EH8;
United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:
    AA,K,N,W,=K1XYZ/KH6,=VER20250101;
Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:
    AH6,KH6,NH6,WH6;
"""
cty_overrides = """Asiatic Russia:           17:  30:  AS:   55.88:   -84.08:    -7.0:  UA9:
    R0(19)[34],R8(18)[32]{AS}<60.0/-90.0>~-7.0~,=R100RK(19)[33],UA0(19),=UA1ABC/9{EU};
European Turkey:          20:  39:  EU:   41.02:   -28.97:    -2.0:  *TA1:
    =TA1ABC,TA1;
Antarctica:               13:  74:  SA:  -90.00:     0.00:     0.0:  CE9:
    CE9,KC4,=VP8ABC/P;
"""
bundled = (root / "src/dxcc/data/cty.dat").read_text(encoding="utf-8")
write("fuzz_cty", [cty_records, cty_overrides, bundled[: bundled.index(";", 3000) + 1],
                   "Nowhere: 1: 1: XX: 0: 0: 0: NW:\n NW,=NW1A;", "a:b:c:d:e:f:g:h:i;;;:::", "\ufeff" + cty_records])

adif = [
    "<call:6>dl1abc<band:3>20M<eor>", "<PROGRAMID:4>TEST<EOH><CALL:5>K1ABC<EOR>", "<NAME:7>J\u00fcrgen<EOR>",
    "<CALL:5:S>K1ABC<EOR>", "<CALL:+5>K1ABC<NOTE:-0><EOR>", "<CALL:9> k1abc\r\n\t<EOR>", "<COMMENT:7>a<b>c>d<EOR>",
    "<CALL:4>W1AW<eOr:0><EOH:1:X><CALL:4>K1AB<Eor>", "<CALL:5>K1ABC<EOR><CALL:4>W1AW", "<CALL>K1ABC<EOR>",
    "<CALL:99999999999999999999999>K1ABC<EOR>", "<CALL:5",
    "<CALL:5>K1ABC<BAND:3>20m<MODE:3>FT8<GRIDSQUARE:6>FN42aa<QSL_RCVD:1>Y<DXCC:3>291<EOR>\n"
    "<CALL:6>DL1ABC<BAND:3>40M<LOTW_QSL_RCVD:1>Y<APP_LOTW_DXCC:4>0230<GRIDSQUARE:4>JO62<EOR>\n"
    "<CALL:5>KH6AB<BAND:2>6m<QSL_RCVD:1>y<DXCC:0><APP_LOTW_DXCC:3>110<EOR>",
]
write("fuzz_adif", adif + [b"<NAME:3>A\xffB<EOR>", b"<C\xc3\x84LL:1>x<EOR>"])

two = r'"<CALL:5>K1ABC<BAND:3>20m<QSL_RCVD:1>Y<DXCC:3>291<EOR>\r\n\r\n<call:6>DL1ABC<eor>\r\n"'
write("fuzz_wavelog", [
    '{"status":"successfull","message":"Export successfull","lastfetchedid":"1207","exported_qsos":2,"adif":' + two + "}",
    '{"lastfetchedid":1207,"exported_qsos":"2","adif":' + two + "}", '{"lastfetchedid":1207,"exported_qsos":0,"adif":null}',
    '{"lastfetchedid":"+15","exported_qsos":"-0"}', '{"lastfetchedid":15.0,"exported_qsos":0}',
    '{"lastfetchedid":"9","exported_qsos":1,"adif":"<CALL:5>K1ABC<EO\\r\\nR>"}', '{"status":"failed","reason":"missing api key"}',
    '{"lastfetchedid":"9","exported_qsos":1.5}', '{"lastfetchedid":"9223372036854775807","exported_qsos":1e300}',
])

prefs = {"format": "quorvel-preferences", "version": 1, "values": {
    "ownCall": {"text": "DL1ABC"}, "startOnLaunch": {"boolean": True}, "udpPort": {"integer": 2237},
    "mapZoom": {"real": 2.5}, "ctyChecked": {"date": "2024-03-09T17:05:42.318Z"},
    "dxccWorked": {"texts": ["DL1ABC|20m", "K1ABC|40m"]},
    "dxccOverrides": {"dictionary": {"K1ABC": {"integer": 291}, "flag": {"boolean": False},
                                     "when": {"date": "2024-03-09T17:05:42+02:00"}, "list": {"texts": []}}},
}}
write("fuzz_preferences", [json.dumps(prefs, indent=2, ensure_ascii=False),
                           '{"format": "quorvel-preferences", "version": 1, "values": {}}',
                           '{"format": "quorvel-preferences", "version": 1, "values": {"a": {"integer": 1.5}}}',
                           '{"format": "quorvel-preferences", "version": 1, "values": {"k\\u0000": {"text": "\\ud800\\n"}}}',
                           '{"format": "other", "version": 2}', "", "{"])

line = "2024-03-09 17:05:42.318 UTC\t127.0.0.1:2237\tmessage=Gr\u00fc\u00dfe DL1ABC\tBASE64=rbzL2gAAAAL/"
write("fuzz_receivelog", [line, "# Quorvel UDP receive log \u00b7 UTC dates/times \u00b7 UTF-8",
                          "2024-02-29 23:59:59.999 UTC\t[::1]:1\t\tBASE64=", "2024-02-30 17:05:42.318 UTC\t127.0.0.1:1\ts\tBASE64=eA==",
                          "2024-03-09 17:05:42.318 UTC\t127.0.0.1:1\ts\tBASE64=eA", "0000-01-01 00:00:00.000 UTC\ta\tb\tBASE64=eA==",
                          "9999-12-31 23:59:59.999 UTC\ta\tb\tBASE64=" + "QUJD" * 40])
