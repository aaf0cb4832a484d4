#!/usr/bin/env python3
"""Writes the hot-spot map fixtures with Pillow, an outside BMP writer, and beside each the
values Pillow reads back, so the menu's reader is checked against Pillow's.

usage: make_hotspot_maps.py <output folder>
"""
import os
import struct
import sys

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

# 10 wide: rows padded to 12 bytes; every pixel a different value.
narrow = Image.new("L", (10, 4))
narrow.putdata([1 + x + 10 * y for y in range(4) for x in range(10)])
narrow.save(os.path.join(out, "narrow.bmp"))

# A screen-sized map: (10, 20) holds 3, a block of 7 at 300..339 x 200..219.
screen = Image.new("L", (640, 480), 0)
screen.putpixel((10, 20), 3)
for y in range(200, 220):
    for x in range(300, 340):
        screen.putpixel((x, y), 7)
screen.save(os.path.join(out, "screen.bmp"))

Image.new("RGB", (16, 16), (10, 20, 30)).save(os.path.join(out, "truecolour.bmp"))

# A header that claims 100000 x 100000 pixels over a file of a few bytes.
data = bytearray(open(os.path.join(out, "narrow.bmp"), "rb").read())
struct.pack_into("<ii", data, 18, 100000, 100000)
open(os.path.join(out, "huge.bmp"), "wb").write(data)
# A top-down map (negative height) and one of no width, each in a file that holds its rows.
for name, size in (("topdown.bmp", (10, -4)), ("zerowidth.bmp", (0, 4))):
    data = bytearray(open(os.path.join(out, "narrow.bmp"), "rb").read())
    struct.pack_into("<ii", data, 18, *size)
    open(os.path.join(out, name), "wb").write(data)
# A file cut inside its pixel rows.
open(os.path.join(out, "short.bmp"), "wb").write(bytes(open(os.path.join(out, "narrow.bmp"), "rb").read()[:-20]))

with open(os.path.join(out, "narrow.txt"), "w") as f:
    im = Image.open(os.path.join(out, "narrow.bmp"))
    f.write(" ".join(str(im.getpixel((x, y))) for y in range(4) for x in range(10)))
