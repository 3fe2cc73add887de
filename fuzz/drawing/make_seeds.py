#!/usr/bin/env python3
"""Writes the seed corpus of drawing_fuzzer: scenes of the layer and mask
tests (interleaved at each configured orientation, rows and columns, odd
display sizes, two displays of different sizes, crop, alpha, swap, several
layers) in the harness's input layout.

    python3 fuzz/drawing/make_seeds.py fuzz/corpus/drawing

FuzzedDataProvider takes every value from the back of the input, most
significant byte first, as few bytes as the range needs (none for a range
of one value); so a seed is the values' bytes in the order asked, reversed.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from seedkit import ranged_bytes, write_corpus  # noqa: E402

DEGREES = [0, 90, 180, 270, 45, -90]
ROT = {0: 0, 4: 1, 3: 2, 7: 3}  # orientation code -> the harness's index
MAX_SIDE = 32
# Display groups of the harness, by index.
GROUPS = {"1x1": 0, "3x5": 2, "7x9": 4, "8x8": 5, "17x15": 7, "40x40": 9, "40x7": 10, "6x40": 11,
          "8x8+16x16": 16, "17x15+40x40": 17, "31x33+33x31": 20, "10x40+40x10": 21}
GROUP_DISPLAYS = {k: k.count("+") + 1 for k in GROUPS}


class Seed:
    def __init__(self):
        self.consumed = bytearray()

    def ranged(self, value, lo, hi):
        self.consumed += ranged_bytes(value, lo, hi)

    def bool(self, value):
        self.ranged(1 if value else 0, 0, 255)

    def stereo(self, value, meaningful):
        if value == 0:
            self.ranged(0, 0, 3)
        elif value == meaningful:
            self.ranged(1, 0, 3)
        elif value == 2:
            self.ranged(2, 0, 3)
        else:
            self.ranged(3, 0, 3)
            self.ranged(value, 0, (1 << 32) - 1)

    def bytes(self):
        return bytes(reversed(self.consumed))


def layer(s, w, h, buf=None, at=(0, 0), crop=None, alpha=255, hidden=False, stereo=(1, 3, 0)):
    s.ranged(w, 1, MAX_SIDE)
    s.ranged(h, 1, MAX_SIDE)
    s.bool(buf is None)
    if buf is not None:
        s.ranged(buf[0], 1, w)
        s.ranged(buf[1], 1, h)
    s.ranged(at[0], -MAX_SIDE // 2, 40)
    s.ranged(at[1], -MAX_SIDE // 2, 40)
    s.ranged(0 if crop else 1, 0, 3)
    cl, ct, cr, cb = crop or (0, 0, 0, 0)
    s.ranged(cl, -4, MAX_SIDE)
    s.ranged(ct, -4, MAX_SIDE)
    s.ranged(cr, -4, MAX_SIDE + 4)
    s.ranged(cb, -4, MAX_SIDE + 4)
    if alpha == 255:
        s.ranged(1, 0, 3)
    else:
        s.ranged(0, 0, 3)
        s.ranged(alpha, 0, 255)
    s.ranged(0 if hidden else 1, 0, 7)
    s.stereo(stereo[0], 1)
    s.stereo(stereo[1], 3)
    s.stereo(stereo[2], 1)


def scene(orien_t, orien_b, rows, group, orientations, layers, frames=()):
    """frames: later frames, each ("display", index, code) or ("layer", index, (on, type, swap))."""
    s = Seed()
    s.ranged(DEGREES.index(orien_t), 0, 5)
    s.ranged(DEGREES.index(orien_b), 0, 5)
    s.bool(rows)
    s.ranged(GROUPS[group], 0, 23)
    assert len(orientations) == GROUP_DISPLAYS[group]
    for code in orientations:
        s.ranged(ROT[code], 0, 3)
    s.ranged(len(layers), 0, 3)
    for kwargs in layers:
        layer(s, **kwargs)
    s.ranged(1 + len(frames), 1, 3)
    for f in frames:
        if layers:
            s.bool(f[0] == "display")
        if f[0] == "display":
            s.ranged(f[1], 0, GROUP_DISPLAYS[group] - 1)
            s.ranged(ROT[f[2]], 0, 3)
        else:
            s.ranged(f[1], 0, len(layers) - 1)
            s.stereo(f[2][0], 1)
            s.stereo(f[2][1], 3)
            s.stereo(f[2][2], 1)
    return s.bytes()


def seeds():
    full = dict(w=32, h=32)
    turn = [("display", 0, 7), ("display", 0, 0)]
    yield "rows-at-orien-t-then-b-then-neither", scene(90, 270, True, "40x40", [4], [full], turn)
    yield "columns-at-orien-t-then-b", scene(90, 270, False, "40x40", [4], [full], turn)
    yield "orien-t-270-orien-b-90", scene(270, 90, True, "40x40", [7], [full],
                                          [("display", 0, 4), ("display", 0, 3)])
    yield "orien-t-270-orien-b-90-columns", scene(270, 90, False, "17x15", [4], [full], [("display", 0, 7)])
    yield "both-configured-the-same", scene(90, 90, True, "8x8", [4], [dict(w=8, h=8)])
    yield "unconfigured-degrees", scene(45, -90, True, "17x15", [0], [full], [("display", 0, 3)])
    yield "odd-display-rows", scene(90, 270, True, "3x5", [4], [dict(w=3, h=5)], [("display", 0, 7)])
    yield "thin-display-columns", scene(90, 270, False, "40x7", [4], [full])
    yield "one-pixel-display", scene(90, 270, True, "1x1", [4], [dict(w=1, h=1)])
    yield "two-displays-of-different-sizes", scene(90, 270, True, "17x15+40x40", [4, 4], [full],
                                                   [("display", 1, 7), ("display", 0, 7)])
    yield "two-displays-columns", scene(90, 270, False, "10x40+40x10", [4, 7], [full], [("display", 0, 0)])
    yield "single-view-swapped-cropped", scene(90, 270, True, "40x40", [0], [
        dict(w=20, h=16, buf=(10, 8), at=(3, 5), crop=(2, 2, 18, 14), stereo=(1, 0, 1))])
    yield "crop-past-the-middle", scene(90, 270, True, "40x40", [4], [
        dict(w=24, h=12, at=(1, 2), crop=(14, 0, 30, 12), stereo=(1, 3, 0))])
    yield "half-transparent-interleaved", scene(90, 270, True, "31x33+33x31", [4, 4], [
        dict(w=30, h=30, at=(0, 0), stereo=(0, 0, 0)),
        dict(w=20, h=20, at=(5, 5), alpha=128, stereo=(1, 3, 1))])
    yield "three-layers-stacked", scene(90, 270, True, "40x40", [4], [
        dict(w=32, h=32, stereo=(1, 3, 0)),
        dict(w=16, h=8, at=(-4, 30), stereo=(1, 0, 0)),
        dict(w=9, h=9, buf=(3, 3), at=(20, 3), hidden=False, stereo=(2, 3, 1))],
        [("layer", 0, (0, 0, 0)), ("layer", 1, (1, 3, 1))])
    yield "hidden-and-invisible", scene(90, 270, True, "8x8", [4], [
        dict(w=8, h=8, hidden=True), dict(w=8, h=8, alpha=0)])
    yield "values-not-one-or-three", scene(90, 270, True, "7x9", [4], [dict(w=7, h=9, stereo=(1, 7, 0xFFFFFFFF))],
                                           [("layer", 0, (0xFFFFFFFF, 3, 1))])


def main():
    out = sys.argv[1]
    write_corpus(out, seeds())


if __name__ == "__main__":
    main()
