# Writes AircraftList.dat variants with Python's struct, as a host would send them:
# int32 count, then per type 64 bytes name, 128 bytes full name, int32 first year, last year
# and mission mask, little-endian.
import os
import struct
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def record(name, full, first, last, mask):
    return struct.pack("<64s128siii", name.encode(), full.encode(), first, last, mask)


good = [
    record("TIIRA", "Same Name", 1960, 1975, 0b1),
    record("KESTREL", "Kestrel full", 1970, 0, 0b10001),
    record("GHOST", "Ghost full", 1950, 1960, 0b1),
    record("HAWK", "Same Name", 1965, 1980, 0b10000),
]
with open(os.path.join(out, "good.dat"), "wb") as f:
    f.write(struct.pack("<i", len(good)) + b"".join(good))
with open(os.path.join(out, "negative.dat"), "wb") as f:
    f.write(struct.pack("<i", -3) + b"".join(good))
with open(os.path.join(out, "past.dat"), "wb") as f:
    f.write(struct.pack("<i", 5) + b"".join(good))
with open(os.path.join(out, "empty.dat"), "wb") as f:
    f.write(struct.pack("<i", 0))
# Names that fill their whole fields, no NUL.
with open(os.path.join(out, "long.dat"), "wb") as f:
    f.write(struct.pack("<i", 1) + struct.pack("<64s128siii", b"N" * 64, b"F" * 128, 1, 2, 3))
# Local types only: a list a client with the same data accepts.
local = [record("TIIRA", "Tiira full", 1960, 1975, 1), record("KESTREL", "Kestrel full", 1970, 0, 17)]
with open(os.path.join(out, "local.dat"), "wb") as f:
    f.write(struct.pack("<i", len(local)) + b"".join(local))
