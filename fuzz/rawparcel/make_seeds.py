#!/usr/bin/env python3
"""Writes the seed corpus of rawparcel_fuzzer: raw parcels the typed writers
never make (tokens cut or padded wrong, lengths beyond the data, objects cut
short), in the harness's input layout.

    python3 fuzz/rawparcel/make_seeds.py fuzz/corpus/rawparcel

FuzzedDataProvider takes the raw bytes from the front of the input and
every other value from the back, most significant byte first, as few bytes
as the range needs.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from seedkit import ranged_bytes, write_corpus  # noqa: E402

DESCRIPTOR = "android.ui.ISurfaceComposer"
MAX_RAW = 1024
SET_POS, INT_STATUS, INT, STRING, STRONG, WEAK, TOKEN, AVAIL = range(8)
NO_BINDER, LAYER_STRONG, LAYER_WEAK, STRANGER, NULL_BINDER = range(5)
CODES = {8888: 0, 8889: 1, "boot": 4}


class Seed:
    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()

    def ranged(self, value, lo, hi):
        self.back += ranged_bytes(value, lo, hi)

    def bool(self, value):
        self.ranged(1 if value else 0, 0, 255)

    def raw(self, data):
        self.ranged(len(data), 0, MAX_RAW)
        self.front += data

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


def word(v):
    return struct.pack("<i", v)


def string16(text, length=None):
    units = text.encode("utf-16-le") + b"\0\0"
    pad = (-len(units)) % 4
    return word(len(text) if length is None else length) + units + b"\0" * pad


def token(name=DESCRIPTOR):
    return word(0) + string16(name)


def reads(data, ops):
    s = Seed()
    s.bool(True)
    s.raw(data)
    for op in ops:
        kind = op[0]
        s.ranged(kind, 0, 7)
        if kind == SET_POS:
            s.ranged(op[1], 0, len(data) + 8)
    return s.bytes()


def tx(code, head, binder, values):
    s = Seed()
    s.bool(False)
    if code in CODES:
        s.ranged(CODES[code], 0, 5)
    else:
        s.ranged(5, 0, 5)
        s.ranged(code, 0, (1 << 32) - 1)
    s.raw(head)
    s.ranged(binder, 0, 4)
    s.ranged(len(values), 0, 3)
    for v in values:
        s.ranged(v, -(1 << 31), (1 << 31) - 1)
    return s.bytes()


def seeds():
    t = token()
    whole = t + word(0x77622a85) + word(0) + word(1) + word(3) + word(0)
    every = [(TOKEN,), (WEAK,), (INT,), (INT_STATUS,), (INT,), (INT,), (AVAIL,)]
    yield "reads-typed-layout", reads(whole, every)
    yield "reads-token-cut", reads(t[:-2], [(TOKEN,), (SET_POS, 0), (STRING,), (INT_STATUS,)])
    yield "reads-length-beyond", reads(word(0) + word(1000) + b"ab", [(INT,), (STRING,), (INT,), (AVAIL,)])
    yield "reads-length-negative", reads(word(0) + word(-1) + word(0), [(INT,), (STRING,), (INT_STATUS,)])
    yield "reads-length-max", reads(word(0x7FFFFFFF) + b"x" * 12, [(STRING,), (INT,)])
    yield "reads-object-cut", reads(word(0x73622a85) + b"\0\0", [(STRONG,), (INT_STATUS,), (WEAK,), (AVAIL,)])
    yield "reads-unaligned", reads(b"\1" + t, [(SET_POS, 1), (TOKEN,), (SET_POS, 3), (INT,), (INT_STATUS,)])
    yield "reads-past-end", reads(word(7), [(SET_POS, 12), (INT_STATUS,), (STRING,), (STRONG,), (AVAIL,)])
    yield "reads-empty", reads(b"", [(INT_STATUS,), (STRING,), (WEAK,), (TOKEN,), (AVAIL,)])
    yield "reads-odd-tail", reads(string16("ab") + b"\1\2\3", [(STRING,), (INT_STATUS,), (AVAIL,)])

    yield "tx-on-interleaved", tx(8888, t, LAYER_WEAK, [1, 3, 0])
    yield "tx-sticky-strong", tx(8889, t, LAYER_STRONG, [1, 0, 1])
    yield "tx-values-missing", tx(8888, t, LAYER_STRONG, [1])
    yield "tx-no-values", tx(8889, t, LAYER_WEAK, [])
    # Without its terminator the name still reads (the following word ends
    # it), but the binder is no longer where the reads are.
    yield "tx-token-terminator-cut", tx(8888, t[:-2], LAYER_WEAK, [1, 3, 0])
    yield "tx-token-cut", tx(8888, t[:-6], LAYER_WEAK, [1, 3, 0])
    yield "tx-word-before-binder", tx(8888, t + word(5), LAYER_WEAK, [1, 3, 0])
    yield "tx-unaligned-binder", tx(8888, t + b"\0\0", LAYER_STRONG, [1, 3, 0])
    yield "tx-other-token", tx(8888, token("android.ui.ISurface"), LAYER_WEAK, [1, 3, 0])
    yield "tx-length-into-binder", tx(8888, word(0) + word(len(DESCRIPTOR) + 4) + t[8:], LAYER_WEAK, [1, 3, 0])
    yield "tx-stranger", tx(8888, t, STRANGER, [1, 3, 0])
    yield "tx-null-binder", tx(8889, t, NULL_BINDER, [1, 3, 0])
    yield "tx-no-binder", tx(8888, t + word(0x77622a85) + word(0), NO_BINDER, [1, 3, 0])
    yield "tx-empty-head", tx(8888, b"", LAYER_WEAK, [1, 3, 0])
    yield "tx-boot", tx("boot", b"", NO_BINDER, [])
    yield "tx-other-code", tx(12345, t, LAYER_WEAK, [1, 3, 0])


def main():
    out = sys.argv[1]
    write_corpus(out, seeds())


if __name__ == "__main__":
    main()
