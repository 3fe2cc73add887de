#!/usr/bin/env python3
"""Writes the seed corpus of transaction_fuzzer: the cases of the registry
and panel tests as operation sequences in the harness's input layout.

    python3 fuzz/transaction/make_seeds.py fuzz/corpus/transaction

FuzzedDataProvider takes every value that the harness asks for from the back
of the input, most significant byte first, as few bytes as the range needs;
so a seed is the values' bytes in the order they are asked for, reversed.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from seedkit import ranged_bytes, write_corpus  # noqa: E402

# Operations of the harness, by their selector byte.
TX, RAW, CREATE, DESTROY, VISIBLE, ADD, REMOVE, PANEL, IS_VISIBLE, DEVICE = 0, 3, 4, 5, 6, 7, 8, 9, 10, 11

CODES = {8888: 0, 8889: 3, 8887: 5, 8890: 6, "boot": 7, "ping": 8, "interface": 9, 0: 10}
VALUES = [0, 1, 2, 3, -1]
NAMES = ["android.ui.ISurfaceComposer", "android.ui.ISurface", "android.ui.ISurfaceComposerClient", ""]
STRANGER = "stranger"
NULL = "null"
# Visibilities: indices into the harness's table of regions.
SHOWN, CORNER, EMPTY = 0, 1, 2


class Seed:
    def __init__(self):
        self.consumed = bytearray()
        self.layers = 5  # after the harness's set-up

    def ranged(self, value, lo, hi):
        self.consumed += ranged_bytes(value, lo, hi)

    def byte(self, value, hi):
        self.ranged(value, 0, hi)

    def int32(self, value):
        self.ranged(value, -(1 << 31), (1 << 31) - 1)

    def uint32(self, value):
        self.ranged(value, 0, (1 << 32) - 1)

    def value(self, v):
        if v in VALUES:
            self.byte(VALUES.index(v), 5)
        else:
            self.byte(5, 5)
            self.int32(v)

    def text(self, name):
        if name in NAMES:
            self.byte(NAMES.index(name), 4)
        else:
            self.byte(4, 4)
            self.byte(len(name), 40)
            for c in name:
                self.ranged(ord(c), 0, 0xFFFF)

    def code(self, code):
        if code in CODES:
            self.byte(CODES[code], 11)
        else:
            self.byte(11, 11)
            self.uint32(code)

    def binder(self, which, strong=True):
        choice = {STRANGER: self.layers, NULL: 11}.get(which, which)
        self.byte(choice, 11)
        self.byte(1 if strong else 0, 255)

    def tx(self, code, which, values, token="good", strong=True):
        self.byte(TX, 11)
        self.code(code)
        if token == "good":
            self.byte(0, 3)
        elif token is None:
            self.byte(3, 3)
        else:
            self.byte(1, 3)
            self.text(token)
        self.byte(1, 7)
        self.binder(which, strong)
        self.byte(len(values), 4)
        for v in values:
            self.value(v)
        return self

    def other(self, code, token="good"):
        self.byte(TX, 11)
        self.code(code)
        if token is None:
            self.byte(3, 3)
        else:
            self.byte(0 if token == "good" else 1, 3)
            if token != "good":
                self.text(token)
        self.byte(0, 7)
        self.value(0)
        self.byte(0, 4)
        return self

    def raw(self, code, items):
        self.byte(RAW, 11)
        self.code(code)
        self.byte(len(items), 8)
        for kind, arg in items:
            if kind == "int":
                self.byte(0, 3)
                self.value(arg)
            elif kind == "string":
                self.byte(1, 3)
                self.text(arg)
            elif kind == "token":
                self.byte(2, 3)
                self.text(arg)
            else:
                self.byte(3, 3)
                self.binder(arg)
        return self

    def op(self, selector, *args):
        self.byte(selector, 11)
        if selector == CREATE:
            self.byte(1 if args[0] else 0, 255)
            self.byte(args[1], 5)
            self.layers = min(self.layers + 1, 10)
        elif selector in (DESTROY, ADD, REMOVE):
            self.byte(args[0], self.layers - 1)
        elif selector == VISIBLE:
            self.byte(args[0], self.layers - 1)
            self.byte(args[1], 5)
        elif selector == DEVICE:
            kind = args[0]
            self.byte({"absent": 0, "present": 1, "descriptor": 2, "reject": 3}[kind], 3)
            if kind in ("descriptor", "reject"):
                self.byte(1 if args[1] else 0, 255)
        return self

    def panel(self):
        return self.op(PANEL)

    def data(self):
        return bytes(reversed(self.consumed))


def seeds():
    # Set-up: layers 0 and 1 stereo and visible, 2 stereo and not visible,
    # 3 plain and visible, 4 a destroyed stereo layer with a dead entry.
    s = {}
    s["on-then-off"] = Seed().tx(8888, 0, [1, 3, 0]).panel().tx(8888, 0, [0, 0, 0]).panel()
    s["on-not-one"] = Seed().tx(8888, 0, [1, 0, 0]).tx(8888, 0, [2, 3, 0]).panel()
    s["sticky-stays"] = Seed().tx(8889, 0, [0, 0, 0]).tx(8888, 0, [0, 0, 0]).panel()
    s["sticky-after-on"] = Seed().tx(8888, 0, [1, 3, 1]).tx(8889, 0, [7, 3, 1]).tx(8888, 0, [0, 0, 0])
    s["twice-on"] = Seed().tx(8888, 0, [1, 0, 0]).tx(8888, 0, [1, 0, 0]).panel()
    s["unvalidated-values"] = Seed().tx(8888, 0, [-1, -3, -1]).tx(8888, 1, [0x7FFFFFFF, 3, 1])
    s["stranger-binder"] = Seed().tx(8888, STRANGER, [1, 3, 1]).tx(8889, STRANGER, [1, 3, 1])
    s["destroyed-layer"] = Seed().tx(8888, 4, [1, 3, 0]).panel()
    s["plain-layer"] = Seed().tx(8889, 3, [1, 3, 0]).tx(8888, 3, [1, 3, 0])
    s["null-binder"] = Seed().tx(8888, NULL, [1, 3, 0])
    s["weak-binder"] = Seed().tx(8888, 1, [1, 3, 0], strong=False).panel()
    s["wrong-token"] = (Seed().tx(8888, 0, [1, 3, 0], token="android.ui.ISurface")
                        .tx(8889, 0, [1, 3, 0], token="").tx(8888, 0, [1, 3, 0], token=None)
                        .tx(8888, 0, [1, 3, 0], token="android.ui.ISurfaceComposeR"))
    s["other-codes"] = (Seed().other(8887).other(8890).other(0).other("ping").other("interface")
                        .other(0x10000 + 8888).other("boot", token="android.ui.ISurface"))
    s["boot"] = Seed().other("boot").panel()
    s["boot-absent-then-present"] = (Seed().op(DEVICE, "absent").other("boot").panel()
                                     .op(DEVICE, "present").panel().panel())
    s["hidden-and-shown"] = (Seed().tx(8888, 0, [1, 3, 0]).panel().op(VISIBLE, 0, EMPTY).panel()
                             .op(VISIBLE, 0, SHOWN).panel().op(VISIBLE, 0, CORNER).panel())
    s["destroy-interleaved"] = Seed().tx(8888, 0, [1, 3, 0]).panel().op(DESTROY, 0).panel()
    s["sticky-and-interleaved"] = Seed().tx(8889, 0, [1, 3, 1]).panel()
    s["registered-transaction"] = Seed().tx(8889, 0, [0, 0, 0]).panel().tx(8888, 0, [1, 3, 0]).tx(8888, 0, [1, 0, 0])
    s["descriptor-zero"] = Seed().op(DEVICE, "descriptor", True).tx(8888, 0, [1, 3, 0]).panel()
    s["rejected-request"] = Seed().op(DEVICE, "reject", True).tx(8888, 0, [1, 3, 0]).panel().panel()
    s["add-and-remove"] = (Seed().op(ADD, 3).op(ADD, 0).op(IS_VISIBLE).op(REMOVE, 0).op(REMOVE, 3)
                           .op(IS_VISIBLE).tx(8889, 2, [0, 0, 0]).op(REMOVE, 2).op(IS_VISIBLE))
    s["visibility"] = (Seed().tx(8889, 2, [0, 0, 0]).op(IS_VISIBLE).op(VISIBLE, 2, CORNER).op(IS_VISIBLE)
                       .op(VISIBLE, 2, 3).op(IS_VISIBLE).op(VISIBLE, 2, 4).op(IS_VISIBLE))
    s["values-missing"] = Seed().tx(8888, 0, [1]).tx(8888, 1, []).panel()
    s["client-goes-away"] = (Seed().tx(8889, 0, [1, 3, 0]).tx(8888, 1, [1, 3, 1]).panel()
                             .op(DESTROY, 0).op(DESTROY, 1).panel())
    s["new-layers"] = (Seed().op(CREATE, True, SHOWN).op(CREATE, False, SHOWN).tx(8888, 5, [1, 3, 0])
                       .op(ADD, 6).panel().op(DESTROY, 5).op(DESTROY, 6).panel())
    s["raw-parcel"] = Seed().raw(8888, [("token", NAMES[0]), ("binder", 0), ("int", 1), ("int", 3),
                                        ("int", 0)]).raw(8889, [("string", "x"), ("binder", 1)])
    return s


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/transaction"
    write_corpus(out, ((name, seed.data()) for name, seed in seeds().items()))


if __name__ == "__main__":
    main()
