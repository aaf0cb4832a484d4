#!/usr/bin/env python3
"""Draws the loadout screen's pictures: the station markers (empty and loaded) into the menu
pictures, and the sample jet's front view (its LoadoutImage) into the jet's folder, as BMP
files. The front view is seen from ahead: the jet's left wing is on the picture's right.

usage: make_loadout_pictures.py <menu pictures folder> <jet folder>
"""
import os
import sys

from make_menu_pictures import MAGENTA, write_bmp24

# The jet's front view: 300 x 100, the centre line at x 150, 32.5 pixels a metre (the screen's
# TipDist of 130 pixels over the half span of 4 m).
WIDTH, HEIGHT, CENTRE, SCALE = 300, 100, 150, 32.5
SKY, METAL, DARK = (28, 34, 52), (150, 156, 164), (90, 94, 100)


def front_view(x, y):
    dx = x - CENTRE
    if dx * dx + (y - 50) ** 2 <= 14 ** 2:
        return (60, 60, 66) if dx * dx + (y - 50) ** 2 <= 7 ** 2 else METAL
    if abs(dx) <= 2 and 12 <= y < 38:
        return METAL
    if abs(dx) <= 48 and 39 <= y < 42:
        return DARK
    if abs(dx) <= 4 * SCALE and 48 <= y < 53:
        return METAL
    # Pylons under the wings at 2.6 m and under the fuselage.
    for px, top, bottom in ((-2.6, 53, 62), (2.6, 53, 62), (0.0, 64, 70)):
        if abs(dx - px * SCALE) <= 3 and top <= y < bottom:
            return DARK
    return SKY


def marker(filled):
    def pixel(x, y):
        d = (x - 4.5) ** 2 + (y - 4.5) ** 2
        if d <= 4.5 ** 2 and (filled or d >= 3 ** 2):
            return (255, 200, 60) if filled else (200, 200, 120)
        return MAGENTA
    return pixel


def main():
    menu, jet = sys.argv[1], sys.argv[2]
    os.makedirs(menu, exist_ok=True)
    os.makedirs(jet, exist_ok=True)
    write_bmp24(os.path.join(menu, "StationEmpty.bmp"), 10, 10, marker(False))
    write_bmp24(os.path.join(menu, "StationLoaded.bmp"), 10, 10, marker(True))
    write_bmp24(os.path.join(jet, "TiiraLoadout.bmp"), WIDTH, HEIGHT, front_view)


if __name__ == "__main__":
    main()
