#!/usr/bin/env python3
"""Draws the flight loading screen's picture: a 640 x 480 32-bit TGA of a dusk sky over dark
hills with a jet's silhouette, and a darker band where the progress bar and its texts go.

usage: make_loading_picture.py <output.tga>
"""
import math
import struct
import sys

W, H = 640, 480
HORIZON = 330          # first ground row
BAND = (404, 448)      # rows behind the progress bar (bar at 420..432)


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def inside(px, py, poly):
    """Even-odd rule for a point against a polygon."""
    hit = False
    j = len(poly) - 1
    for i, (xi, yi) in enumerate(poly):
        xj, yj = poly[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


# A delta-wing jet seen from below, nose up and to the right.
def jet():
    shape = [(0, -60), (8, -30), (10, 0), (70, 40), (70, 50), (12, 38), (10, 52), (26, 66),
             (26, 72), (0, 66), (-26, 72), (-26, 66), (-10, 52), (-12, 38), (-70, 50), (-70, 40),
             (-10, 0), (-8, -30)]
    a = math.radians(35)
    ca, sa = math.cos(a), math.sin(a)
    return [(430 + x * ca - y * sa, 150 + x * sa + y * ca) for x, y in shape]


def hill(x):
    return HORIZON - 18 - 14 * math.sin(x * 0.013) - 9 * math.sin(x * 0.037 + 1.3)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    plane = jet()
    xs = [p[0] for p in plane]
    ys = [p[1] for p in plane]
    box = (min(xs), max(xs), min(ys), max(ys))
    zenith, glow = (0.10, 0.16, 0.36), (0.93, 0.55, 0.28)
    far_hill, ground = (0.16, 0.14, 0.20), (0.08, 0.10, 0.07)
    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            if y < HORIZON:
                c = lerp(zenith, glow, (y / HORIZON) ** 1.6)
                if y >= hill(x):
                    c = far_hill
                elif box[0] <= x <= box[1] and box[2] <= y <= box[3] and inside(x + 0.5, y + 0.5, plane):
                    c = (0.05, 0.05, 0.08)
            else:
                c = lerp(ground, (0.02, 0.03, 0.02), (y - HORIZON) / (H - HORIZON))
            if BAND[0] <= y < BAND[1]:
                c = tuple(v * 0.35 for v in c)
            r, g, b = (max(0, min(255, int(v * 255 + 0.5))) for v in c)
            row += bytes((b, g, r, 255))
        rows.append(bytes(row))
    # Uncompressed true colour, 8 alpha bits, first row at the top.
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, W, H, 32, 0x28)
    with open(sys.argv[1], "wb") as f:
        f.write(header)
        f.write(b"".join(rows))


if __name__ == "__main__":
    main()
