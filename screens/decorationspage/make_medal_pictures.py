#!/usr/bin/env python3
"""Draws BLUE's medal pictures (a cross and a pair of wings on ribbons, 120 x 160) and the
medal case behind the award screens (640 x 480), as BMP files.

usage: make_medal_pictures.py <output folder>
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "menu"))
from make_menu_pictures import write_bmp24  # noqa: E402

MAGENTA = (255, 0, 255)
GOLD = (212, 170, 60)
SILVER = (200, 205, 215)


def ribbon(x, y, stripes):
    if 40 <= x < 80 and y < 50:
        return stripes[(x - 40) * len(stripes) // 40]
    return None


def cross(x, y):
    r = ribbon(x, y, [(30, 60, 160), (240, 240, 240), (30, 60, 160)])
    if r:
        return r
    dx, dy = abs(x - 60), abs(y - 105)
    if (dx < 12 and dy < 45) or (dy < 12 and dx < 45):
        return GOLD if dx < 9 and dy < 42 or dy < 9 and dx < 42 else (120, 90, 20)
    return MAGENTA


def wings(x, y):
    r = ribbon(x, y, [(150, 30, 30), (230, 200, 60), (150, 30, 30)])
    if r:
        return r
    dx, dy = x - 60, y - 105
    if dx * dx + dy * dy < 14 * 14:
        return GOLD
    if abs(dy) < 10 - abs(dx) * 0.12 and abs(dx) < 58:
        return SILVER
    return MAGENTA


def case(x, y):
    # Dark blue velvet with a faint diagonal weave and a lighter frame.
    if x < 12 or y < 12 or x >= 628 or y >= 468:
        return (90, 70, 40)
    shade = 30 + int(8 * math.sin((x + y) * 0.35))
    return (shade // 2, shade // 2, shade + 30)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bmp24(os.path.join(out, "BlueCross.bmp"), 120, 160, cross)
    write_bmp24(os.path.join(out, "BlueWings.bmp"), 120, 160, wings)
    write_bmp24(os.path.join(out, "BlueMedalCase.bmp"), 640, 480, case)


if __name__ == "__main__":
    main()
