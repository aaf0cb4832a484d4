#!/usr/bin/env python3
"""Writes the image fixtures of the display driver's tests with ImageMagick.

Every good file comes with <name>.rgba: ImageMagick's own decoding of it (auto-oriented,
8 bits per channel), which the reader must match pixel for pixel. Files ImageMagick cannot
write (top-down BMP, broken headers) are derived here from ImageMagick's output.
Usage: make_images.py <convert> <output folder>
"""
import os
import struct
import subprocess
import sys

convert, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


def run(*args):
    subprocess.run([convert, *args], check=True)


def reference(name):
    run(path(name), "-auto-orient", "-depth", "8", "rgba:" + path(name + ".rgba"))


def write_ppm(name, width, height, pixel):
    with open(path(name), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        for y in range(height):
            for x in range(width):
                f.write(bytes(pixel(x, y)))


# 7 x 5: odd rows need padding in BMP, and 35 distinct colours make an 8-bit palette.
write_ppm("source.ppm", 7, 5, lambda x, y: (x * 36 + 3, y * 60 + 7, (x * 5 + y * 11) * 7 % 256))
# A background for the composed menu screen.
write_ppm("menu_bg.ppm", 160, 120,
          lambda x, y: (40 + x * 60 // 160, 60 + y * 80 // 120, 120 + (x + y) * 60 // 280))
src = path("source.ppm")

run(src, "-type", "Palette", "-compress", "None", "BMP3:" + path("bmp8.bmp"))
run(src, "-type", "TrueColor", "BMP3:" + path("bmp24.bmp"))
run(src, "-type", "TrueColor", "BMP:" + path("bmp24_v5.bmp"))  # 124-byte header
for bits, args in (("16", ["-depth", "5"]), ("24", ["-depth", "8", "-type", "TrueColor"]),
                   ("32", ["(", src, "-colorspace", "gray", ")", "-compose", "CopyOpacity", "-composite",
                           "-depth", "8", "-type", "TrueColorAlpha"])):
    for origin in ("TopLeft", "TopRight", "BottomLeft", "BottomRight"):
        run(src, *args, "-orient", origin, "-compress", "None", "TGA:" + path("tga%s_%s.tga" % (bits, origin)))
run(path("menu_bg.ppm"), "-type", "TrueColor", "-compress", "None", "TGA:" + path("menu_bg.tga"))


def bmp_fields(data):
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    return offset, width, height, bits


def top_down(name, new_name):
    """The same picture with the rows stored from the top and a negative height."""
    data = bytearray(open(path(name), "rb").read())
    offset, width, height, bits = bmp_fields(data)
    row = (width * bits + 31) // 32 * 4
    rows = [data[offset + i * row:offset + (i + 1) * row] for i in range(height)]
    data[offset:offset + row * height] = b"".join(reversed(rows))
    struct.pack_into("<i", data, 22, -height)
    open(path(new_name), "wb").write(data)


top_down("bmp8.bmp", "bmp8_topdown.bmp")
top_down("bmp24.bmp", "bmp24_topdown.bmp")

good = ["bmp8.bmp", "bmp24.bmp", "bmp24_v5.bmp", "bmp8_topdown.bmp", "bmp24_topdown.bmp", "menu_bg.tga"]
good += [n for n in sorted(os.listdir(out)) if n.startswith("tga") and n.endswith(".tga")]
for name in good:
    reference(name)

# Files the reader must refuse.
run(src, "-orient", "TopLeft", "-compress", "RLE", "TGA:" + path("bad_rle.tga"))
run(src, "-colorspace", "gray", "-type", "Grayscale", "-compress", "None", "TGA:" + path("bad_grey.tga"))
run("-size", "4x4", "xc:red", "-type", "Palette", "BMP3:" + path("bad_1bit.bmp"))
run(src, "-type", "Palette", "-compress", "RLE", "BMP3:" + path("bad_rle8.bmp"))
run(src, "-alpha", "set", "-type", "TrueColorAlpha", "BMP:" + path("bad_32bit.bmp"))
run(src, "PNG:" + path("bad_png.bmp"))
whole = open(path("bmp24.bmp"), "rb").read()
open(path("bad_truncated.bmp"), "wb").write(whole[:len(whole) // 2])
huge = bytearray(whole)
struct.pack_into("<ii", huge, 18, 100000, 100000)
open(path("bad_huge.bmp"), "wb").write(huge)
palette = bytearray(open(path("bmp8.bmp"), "rb").read())
struct.pack_into("<I", palette, 46, 2)  # two colours, but the pixels use more
open(path("bad_palette.bmp"), "wb").write(palette)
open(path("bad_empty.tga"), "wb").close()
tga = bytearray(open(path("tga24_TopLeft.tga"), "rb").read())
open(path("bad_short.tga"), "wb").write(tga[:len(tga) - 5])
open(path("bad_text.bmp"), "wb").write(b"this is not an image at all\n")
