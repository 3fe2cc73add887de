"""What the seed scripts share: the bytes FuzzedDataProvider reads for a
value in a range, and writing a corpus."""

import os


def ranged_bytes(value, lo, hi):
    """The bytes ConsumeIntegralInRange(lo, hi) takes for value: as few as
    the range needs (none for a range of one value), most significant first."""
    assert lo <= value <= hi, (value, lo, hi)
    span, offset, n = hi - lo, 0, 0
    while offset < 64 and (span >> offset) > 0:
        n += 1
        offset += 8
    return (value - lo).to_bytes(n, "big") if n else b""


def write_corpus(out, seeds):
    """Writes each (name, bytes) of seeds as a file in out."""
    os.makedirs(out, exist_ok=True)
    for name, data in seeds:
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
