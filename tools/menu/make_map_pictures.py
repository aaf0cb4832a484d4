#!/usr/bin/env python3
"""The planning map's pictures: its 15 icons (16x16 BMP on the magenta colour key) into the
menu pictures folder, and the terrain's map pictures per level, the ground colour picture scaled
to each level's size.

Usage: make_map_pictures.py icons FOLDER
       make_map_pictures.py maps GROUND_COLOURS MAP_PATTERN WIDTHxHEIGHT...
"""
import struct
import sys

from make_menu_pictures import write_bmp24

MAGENTA = (255, 0, 255)
RED = (230, 50, 40)
BLUE = (50, 120, 255)
YELLOW = (255, 220, 40)
WHITE = (255, 255, 255)
ORANGE = (255, 140, 0)
SIZE = 16


def read_bmp24(path):
    """Width, height and a pixel(x, y) of an uncompressed 24-bit BMP (top row y = 0)."""
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        raise SystemExit("%s: %d bits per pixel, 24 expected" % (path, bits))
    stride = (width * 3 + 3) // 4 * 4
    bottom_up = height > 0
    height = abs(height)

    def pixel(x, y):
        row = height - 1 - y if bottom_up else y
        i = offset + row * stride + x * 3
        return data[i + 2], data[i + 1], data[i]

    return width, height, pixel


def icon(path, shape, colour, ring=None):  # ring: unused outline colour
    px = {}
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x - 7.5, y - 7.5
            inside = {
                "plane": abs(dx) < 1.6 and abs(dy) < 7 or abs(dy + 1) < 1.6 and abs(dx) < 7 or abs(dy - 5) < 1 and abs(dx) < 3.5,
                "box": abs(dx) < 6 and abs(dy) < 4,
                "radar": 3 < (dx * dx + dy * dy) ** 0.5 < 6.5 and dy < 1,
                "dot": dx * dx + dy * dy < 30,
                "diamond": abs(dx) + abs(dy) < 7,
                "target": 4 < (dx * dx + dy * dy) ** 0.5 < 7 or dx * dx + dy * dy < 3,
                "square": max(abs(dx), abs(dy)) < 7 and max(abs(dx), abs(dy)) > 5,
            }[shape]
            px[x, y] = colour if inside else MAGENTA
    write_bmp24(path, SIZE, SIZE, lambda x, y: px[x, y])


def maps(ground, pattern, sizes):
    gw, gh, ground_pixel = read_bmp24(ground)
    for level, size in enumerate(sizes, start=1):
        w, h = (int(v) for v in size.split("x"))
        write_bmp24(pattern % level, w, h, lambda x, y: ground_pixel(x * gw // w, y * gh // h))


def icons(folder):
    table = [
        ("MapEnemyAircraft", "plane", RED, None), ("MapEnemyGround", "box", RED, None),
        ("MapEnemyRadar", "radar", RED, None), ("MapFriendlyAircraft", "plane", BLUE, None),
        ("MapFriendlyGround", "box", BLUE, None), ("MapFriendlyRadar", "radar", BLUE, None),
        ("MapWaypoint", "dot", YELLOW, None), ("MapWaypointOver", "dot", WHITE, None),
        ("MapWaypointDown", "dot", ORANGE, None), ("MapIP", "diamond", YELLOW, None),
        ("MapIPOver", "diamond", WHITE, None), ("MapIPDown", "diamond", ORANGE, None),
        ("MapTarget", "target", RED, None), ("MapTargetArea", "target", ORANGE, None),
        ("MapHighlight", "square", WHITE, None),
    ]
    for name, shape, colour, ring in table:
        icon("%s/%s.bmp" % (folder, name), shape, colour, ring)


if sys.argv[1] == "icons":
    icons(sys.argv[2])
else:
    maps(sys.argv[2], sys.argv[3], sys.argv[4:])
