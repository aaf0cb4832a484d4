#!/usr/bin/env python3
"""Draws the map view's seven icons (MissionControl.ini [Map]) as 32x32 RGBA TGA files
(uncompressed, 32 bits, top-left origin).

Usage: map_icons.py OUTPUT_FOLDER

Aircraft point up (north) so the map turns them by their heading; runways lie along the
picture's vertical axis for the same reason.
"""
import math
import os
import struct
import sys

SIZE = 32
CLEAR = (0, 0, 0, 0)
BLUE = (60, 140, 255, 255)
RED = (255, 60, 50, 255)
YELLOW = (255, 230, 40, 255)
WHITE = (255, 255, 255, 255)


def picture(colour_at):
    """colour_at(x, y) for pixel centres; y grows downward."""
    return [[colour_at(x + 0.5, y + 0.5) for x in range(SIZE)] for y in range(SIZE)]


def inside_triangle(p, a, b, c):
    def side(u, v, w):
        return (w[0] - u[0]) * (v[1] - u[1]) - (w[1] - u[1]) * (v[0] - u[0])
    s1, s2, s3 = side(a, b, p), side(b, c, p), side(c, a, p)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def aircraft(colour):
    nose, right, tail, left = (16, 2), (28, 28), (16, 21), (4, 28)
    return picture(lambda x, y: colour if inside_triangle((x, y), nose, right, tail)
                   or inside_triangle((x, y), nose, tail, left) else CLEAR)


def ring(colour, radius, width):
    return picture(lambda x, y: colour if abs(math.hypot(x - 16, y - 16) - radius) <= width / 2 else CLEAR)


def square(colour):
    def at(x, y):
        d = max(abs(x - 16), abs(y - 16))
        return colour if 8.5 <= d <= 11 else CLEAR
    return picture(at)


def target():
    def at(x, y):
        if abs(math.hypot(x - 16, y - 16) - 11) <= 1.5:
            return RED
        if (abs(x - 16) <= 1.5 or abs(y - 16) <= 1.5) and max(abs(x - 16), abs(y - 16)) <= 14:
            return RED
        return CLEAR
    return picture(at)


def runway(colour):
    def at(x, y):
        if 11 <= x <= 21 and 1 <= y <= 31:
            return WHITE if abs(x - 16) <= 0.6 and 5 <= y <= 27 else colour
        return CLEAR
    return picture(at)


def write_tga(path, pixels):
    # Type 2 (true colour), 32 bits with 8 alpha bits, origin top-left (descriptor 0x28).
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, SIZE, SIZE, 32, 0x28)
    body = bytearray()
    for row in pixels:
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    with open(path, "wb") as f:
        f.write(header + body)


ICONS = {
    "MapFriendly.tga": aircraft(BLUE),
    "MapEnemy.tga": aircraft(RED),
    "MapWaypoint.tga": ring(YELLOW, 9, 3),
    "MapIP.tga": square(YELLOW),
    "MapTarget.tga": target(),
    "MapFriendlyRunway.tga": runway(BLUE),
    "MapEnemyRunway.tga": runway(RED),
}

if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, pixels in ICONS.items():
        write_tga(os.path.join(folder, name), pixels)
