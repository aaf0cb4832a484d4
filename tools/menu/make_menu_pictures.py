#!/usr/bin/env python3
"""Draws the sample menus' pictures: backgrounds, the pop-up and pull-down panels, the mouse
cursor, arrow strips, slider parts, the pilot without a photo and the main menu's 8-bit hot-spot
map, as BMP files.

usage: make_menu_pictures.py <output folder>
"""
import os
import struct
import sys

MAGENTA = (255, 0, 255)


def write_bmp24(path, width, height, pixel):
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_bmp8(path, width, height, value):
    stride = (width + 3) // 4 * 4
    data = b"".join(bytes(value(x, y) for x in range(width)) + bytes(stride - width)
                    for y in range(height - 1, -1, -1))
    palette = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))
    offset = 54 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def lerp(a, b, t):
    return tuple(int(x + (y - x) * t) for x, y in zip(a, b))


# The main menu's five buttons: left column, 200 x 36 each, 50 apart from y = 150.
BUTTONS = [(60, 150 + 50 * i, 260, 186 + 50 * i) for i in range(6)]
# The campaign's button stands beside the single mission's, the multiplayer's beside the
# instant action's.
BUTTONS.append((280, 150, 480, 186))
BUTTONS.append((280, 200, 480, 236))


def scenery(x, y):
    # A dusk sky over a dark ridge.
    ridge = 360 + int(30 * ((x * 7919) % 97) / 97.0) - abs(x - 420) // 12
    if y > ridge:
        return lerp((40, 44, 36), (18, 20, 16), (y - ridge) / 120.0)
    return lerp((24, 40, 92), (196, 120, 72), y / 360.0)


def background(x, y):
    # The main menu's: the scenery, the button column on a darker band.
    c = scenery(x, y)
    if 40 <= x < 280 and 130 <= y < 460:
        c = tuple(v // 2 for v in c)
    for (l, t, r, b) in BUTTONS:
        if l <= x < r and t <= y < b:
            edge = x in (l, r - 1) or y in (t, b - 1)
            c = (150, 150, 160) if edge else (52, 56, 70)
    return c


def panel(w, h, fill, border):
    def pixel(x, y):
        return border if x < 2 or y < 2 or x >= w - 2 or y >= h - 2 else fill
    return pixel


def cursor(x, y):
    # An arrow on the colour key.
    if x <= y < 16 and x < 11 and (y < 12 or x < 4 + (y - 12)):
        return (0, 0, 0) if x == 0 or y == x or y == 15 else (255, 255, 255)
    return MAGENTA


def arrow_strip(up):
    # Frames normal, under the mouse, pressed, disabled, 16 x 16 each.
    shades = [(180, 180, 190), (255, 255, 255), (255, 210, 90), (90, 90, 90)]

    def pixel(x, y):
        frame, fx = divmod(x, 16)
        fy = y if up else 15 - y
        if 3 <= fy <= 12 and abs(fx - 7.5) <= (fy - 3) * 0.7:
            return shades[frame]
        return MAGENTA
    return pixel


def knob(colour):
    def pixel(x, y):
        return colour if (x - 7.5) ** 2 + (y - 9.5) ** 2 <= 49 else MAGENTA
    return pixel


def no_photo(x, y):
    # A head and shoulders in outline on a grey card: the pilot without a photo.
    head = (x - 80) ** 2 + (y - 55) ** 2
    shoulders = ((x - 80) / 60.0) ** 2 + ((y - 150) / 50.0) ** 2
    if x < 2 or y < 2 or x >= 158 or y >= 148:
        return (150, 150, 160)
    if head <= 28 ** 2 or (shoulders <= 1.0 and y >= 100):
        return (96, 98, 110)
    return (58, 60, 70)


# The main menu's item ids of the buttons, top to bottom, then the campaign's (8): the credits
# are item 7 (6 is Escape's, a button with no place on the screen); then the multiplayer's (9).
BUTTON_IDS = [1, 2, 3, 4, 5, 7, 8, 9]


def hotspots(x, y):
    for i, (l, t, r, b) in enumerate(BUTTONS):
        if l <= x < r and t <= y < b:
            return BUTTON_IDS[i]
    return 0


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bmp24(os.path.join(out, "MainBackground.bmp"), 640, 480, background)
    # The other screens' background: their own items stand where the main menu's buttons are.
    write_bmp24(os.path.join(out, "ScreenBackground.bmp"), 640, 480, scenery)
    write_bmp24(os.path.join(out, "PopupPanel.bmp"), 300, 150, panel(300, 150, (60, 64, 80), (200, 200, 210)))
    write_bmp24(os.path.join(out, "PulldownPanel.bmp"), 200, 120, panel(200, 120, (40, 70, 60), (180, 220, 200)))
    write_bmp24(os.path.join(out, "Cursor.bmp"), 16, 16, cursor)
    write_bmp24(os.path.join(out, "UpArrow.bmp"), 64, 16, arrow_strip(True))
    write_bmp24(os.path.join(out, "DownArrow.bmp"), 64, 16, arrow_strip(False))
    write_bmp24(os.path.join(out, "SliderTrack.bmp"), 8, 8, panel(8, 8, (30, 30, 40), (120, 120, 130)))
    write_bmp24(os.path.join(out, "SliderFill.bmp"), 8, 8, lambda x, y: (200, 140, 40))
    write_bmp24(os.path.join(out, "Knob.bmp"), 16, 20, knob((200, 200, 210)))
    write_bmp24(os.path.join(out, "KnobOver.bmp"), 16, 20, knob((255, 255, 255)))
    write_bmp24(os.path.join(out, "KnobDown.bmp"), 16, 20, knob((255, 200, 80)))
    write_bmp24(os.path.join(out, "NoPhoto.bmp"), 160, 150, no_photo)
    write_bmp24(os.path.join(out, "HostPanel.bmp"), 340, 280, panel(340, 280, (60, 64, 80), (200, 200, 210)))
    write_bmp8(os.path.join(out, "MainHotSpots.bmp"), 640, 480, hotspots)


if __name__ == "__main__":
    main()
