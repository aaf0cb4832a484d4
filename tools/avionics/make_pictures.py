#!/usr/bin/env python3
"""Draws the pictures of a text description into 32-bit TGA files (top-left origin, alpha).

usage: make_pictures.py DESCRIPTION OUTPUT_FOLDER

The description has one command a line; blank lines and text after '#' are skipped.
Coordinates are pixels from the top-left corner, colours red, green, blue and alpha 0..1.

  picture NAME WIDTH HEIGHT            a new picture NAME.tga, transparent black
  fill R G B A                         the whole picture
  ring CX CY RADIUS WIDTH R G B A      a circle line
  disc CX CY RADIUS R G B A            a filled circle
  line X0 Y0 X1 Y1 WIDTH R G B A       a straight line
  polygon R G B A : X Y X Y ...        a filled polygon (even-odd rule)

Edges are smoothed by 4 x 4 samples a pixel.
"""
import math
import os
import struct
import sys

SAMPLES = [(i + 0.5) / 4.0 for i in range(4)]


def inside_polygon(px, py, points):
    hit = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


class Picture:
    def __init__(self, name, width, height):
        self.name, self.width, self.height = name, width, height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def paint(self, colour, covers, box=None):
        """Blends colour over every pixel by the share of its samples that covers(x, y) takes."""
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                share = sum(covers(x + sx, y + sy) for sx in SAMPLES for sy in SAMPLES) / 16.0
                if share <= 0:
                    continue
                a = colour[3] * share
                p = self.pixels[y * self.width + x]
                out_a = a + p[3] * (1 - a)
                for c in range(3):
                    p[c] = (colour[c] * a + p[c] * p[3] * (1 - a)) / out_a if out_a > 0 else 0.0
                p[3] = out_a

    def write(self, folder):
        header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, self.width, self.height, 32, 0x28)
        body = bytearray()
        for p in self.pixels:
            r, g, b, a = (max(0, min(255, int(round(v * 255)))) for v in p)
            body += bytes((b, g, r, a))
        with open(os.path.join(folder, self.name + ".tga"), "wb") as f:
            f.write(header + bytes(body))


def numbers(words, count):
    if len(words) < count:
        raise ValueError("%d numbers wanted, %d given" % (count, len(words)))
    return [float(w) for w in words[:count]]


def run(description, folder):
    pictures, current = [], None
    with open(description) as f:
        for number, raw in enumerate(f, 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            command, args = words[0], words[1:]
            try:
                if command == "picture":
                    current = Picture(args[0], int(args[1]), int(args[2]))
                    pictures.append(current)
                    continue
                if current is None:
                    raise ValueError("no picture yet")
                if command == "fill":
                    colour = numbers(args, 4)
                    current.paint(colour, lambda x, y: True)
                elif command == "ring":
                    cx, cy, r, w, *colour = numbers(args, 8)
                    current.paint(colour, lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2,
                                  (cx - r - w, cy - r - w, cx + r + w, cy + r + w))
                elif command == "disc":
                    cx, cy, r, *colour = numbers(args, 7)
                    current.paint(colour, lambda x, y: math.hypot(x - cx, y - cy) <= r,
                                  (cx - r, cy - r, cx + r, cy + r))
                elif command == "line":
                    x0, y0, x1, y1, w, *colour = numbers(args, 9)
                    current.paint(colour, lambda x, y: segment_distance(x, y, x0, y0, x1, y1) <= w / 2,
                                  (min(x0, x1) - w, min(y0, y1) - w, max(x0, x1) + w, max(y0, y1) + w))
                elif command == "polygon":
                    colour = numbers(args, 4)
                    if len(args) < 5 or args[4] != ":":
                        raise ValueError("polygon R G B A : X Y ...")
                    flat = [float(v) for v in args[5:]]
                    if len(flat) < 6 or len(flat) % 2:
                        raise ValueError("a polygon takes three points or more")
                    points = list(zip(flat[0::2], flat[1::2]))
                    xs, ys = [p[0] for p in points], [p[1] for p in points]
                    current.paint(colour, lambda x, y: inside_polygon(x, y, points),
                                  (min(xs), min(ys), max(xs), max(ys)))
                else:
                    raise ValueError("unknown command " + command)
            except (ValueError, IndexError) as e:
                sys.exit("%s:%d: %s" % (description, number, e))
    os.makedirs(folder, exist_ok=True)
    for p in pictures:
        p.write(folder)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    run(sys.argv[1], sys.argv[2])
