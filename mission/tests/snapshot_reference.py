#!/usr/bin/env python3
"""Encodes a target snapshot with Python's struct from the snapshot table: the area count, per
area active, in play (int16), alignment (int32), supply counter, target value (int16), nation
(int32); the target count, per target present, detection, damage, repair progress (int16) and
last damage (int32); all little-endian. The values are the ones the snapshot test sets."""
import struct
import sys

AREAS = [(1, 0, 0x100, 3, 40, 2), (0, 1, 0x200 | 0x8000, 4, -5, -1)]
TARGETS = [(1, 2, 100, -1, 55), (0, 0, 0, 0, 0), (1, 1, 37, 250, -7)]

data = struct.pack("<i", len(AREAS))
for a in AREAS:
    data += struct.pack("<hhihhi", *a)
data += struct.pack("<i", len(TARGETS))
for t in TARGETS:
    data += struct.pack("<hhhhi", *t)
with open(sys.argv[1], "wb") as out:
    out.write(data)
