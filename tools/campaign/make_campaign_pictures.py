#!/usr/bin/env python3
"""Draws the sample campaign's pictures as 640 x 480 BMP files: the start screen (a map of the
Harjuranta coast with the campaign's front line), the base screen (dusk over the airfield), the
carrier squadron's start (the carrier at sea) and the four ends of the campaign (won, lost,
undecided, killed in action). The screens write the situation text over them.

usage: make_campaign_pictures.py <output folder>
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "menu"))
from make_menu_pictures import write_bmp24  # noqa: E402

W, H = 640, 480


def lerp(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(int(x + (y - x) * t) for x, y in zip(a, b))


# ---- the start screen: the coast as the terrain tool shapes it, 64 km on a side -------------

def coast_x(y):
    return 14000 + 2500 * math.sin(y / 7000) + 1200 * math.sin(y / 2300 + 1)


FRONT = [(32000, 0), (31500, 12000), (32000, 20000), (32500, 28000), (33000, 40000), (32000, 52000), (33000, 64000)]
BLUE_PLACES = [(14000, 30000), (21500, 23500), (24000, 20000), (30000, 35000), (26000, 10000), (29000, 21000)]
RED_PLACES = [(40000, 24000), (36000, 40000), (35000, 18000), (36000, 30000), (37000, 9000), (50000, 26000)]


def front_x(y):
    for (x0, y0), (x1, y1) in zip(FRONT, FRONT[1:]):
        if y0 <= y <= y1:
            return x0 + (x1 - x0) * (y - y0) / (y1 - y0)
    return FRONT[-1][0]


def start_map(px, py):
    # The map fills the middle of the screen, north up, with a dark frame around it.
    left, top, size = 120, 20, 440
    if not (left <= px < left + size and top <= py < top + size):
        return lerp((20, 26, 40), (40, 50, 70), py / H)
    x = (px - left) * 64000 / size
    y = (top + size - py) * 64000 / size
    if x < coast_x(y):
        return lerp((30, 70, 130), (60, 110, 170), (x - coast_x(y) + 8000) / 8000)
    for places, colour in ((BLUE_PLACES, (40, 80, 220)), (RED_PLACES, (200, 40, 40))):
        for cx, cy in places:
            if (x - cx) ** 2 + (y - cy) ** 2 < 700 ** 2:
                return colour
    if abs(x - front_x(y)) < 250:
        return (230, 200, 60)
    hills = max(0.0, (x - 30000) / 34000)
    land = lerp((90, 130, 70), (140, 120, 90), hills)
    return lerp(land, (0, 0, 0), 0.25) if x > front_x(y) else land


# ---- scenes -----------------------------------------------------------------------------------

def sky(y, top, bottom, horizon):
    return lerp(top, bottom, y / horizon)


def base_scene(x, y):
    horizon = 320
    if y < horizon:
        return sky(y, (30, 40, 90), (210, 130, 80), horizon)
    # The strip across the field and three hangars on its far side.
    if 360 <= y < 372:
        return (70, 70, 74)
    for hx in (120, 200, 280):
        if hx <= x < hx + 60 and 330 <= y < 356:
            return (36, 38, 42)
    return lerp((60, 80, 50), (30, 40, 26), (y - horizon) / (H - horizon))


def deck_scene(x, y):
    horizon = 260
    if y < horizon:
        return sky(y, (70, 110, 170), (190, 200, 210), horizon)
    # The carrier's hull and island, end on, on a swell.
    swell = 3 * math.sin(x / 18.0)
    if 300 + swell <= y < 330 and 180 <= x < 470:
        return (60, 64, 70)
    if 272 <= y < 300 and 380 <= x < 410:
        return (70, 74, 80)
    return lerp((30, 60, 100), (10, 30, 60), (y - horizon) / (H - horizon))


def win_scene(x, y):
    if y < 300:
        glow = max(0.0, 1 - math.hypot(x - 320, y - 300) / 340)
        return lerp(sky(y, (60, 110, 200), (250, 220, 160), 300), (255, 250, 220), glow)
    return lerp((70, 120, 60), (40, 70, 36), (y - 300) / 180)


def lose_scene(x, y):
    if y < 330:
        smoke = 0.5 + 0.5 * math.sin(x / 37.0 + math.sin(y / 23.0) * 2)
        return lerp(sky(y, (40, 16, 12), (170, 60, 30), 330), (50, 44, 40), smoke * 0.5)
    return lerp((40, 30, 24), (14, 10, 8), (y - 330) / 150)


def stall_scene(x, y):
    if y < 300:
        return sky(y, (110, 114, 120), (170, 172, 176), 300)
    return lerp((80, 86, 72), (50, 54, 46), (y - 300) / 180)


def kia_scene(x, y):
    if y < 340:
        if (x - 470) ** 2 + (y - 90) ** 2 < 9:
            return (240, 240, 255)
        return sky(y, (4, 6, 20), (30, 36, 70), 340)
    return lerp((14, 18, 14), (4, 6, 4), (y - 340) / 140)


PICTURES = {
    "CoastWarStart.bmp": start_map,
    "CoastWarBase.bmp": base_scene,
    "CoastWarDeck.bmp": deck_scene,
    "CoastWarWin.bmp": win_scene,
    "CoastWarLose.bmp": lose_scene,
    "CoastWarStall.bmp": stall_scene,
    "CoastWarKIA.bmp": kia_scene,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, pixel in PICTURES.items():
        write_bmp24(os.path.join(out, name), W, H, pixel)


if __name__ == "__main__":
    main()
