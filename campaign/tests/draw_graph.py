#!/usr/bin/env python3
"""Draws a campaign's node graph, for a person to look at: the nodes as discs coloured by side
(blue friendly, red enemy, grey neutral) with their names, the links between them, and any
number of polylines (front lines) over a light map grid of 10 km squares. North is up.

usage: draw_graph.py <description.json> <picture.png>

The description: {"nodes": [{"name", "x", "y", "side"}], "links": [[a, b]],
"lines": [{"points": [[x, y], ...], "colour": [r, g, b], "width": n}],
"marks": [{"x", "y", "colour"}], "title": text}. Positions in map metres.
"""
import json
import sys

from PIL import Image, ImageDraw

SIDES = {"friendly": (40, 90, 220), "enemy": (210, 40, 40), "neutral": (140, 140, 140)}
SIZE = 900
MARGIN = 60


def main():
    with open(sys.argv[1]) as f:
        d = json.load(f)
    xs = [n["x"] for n in d["nodes"]] + [p[0] for l in d.get("lines", []) for p in l["points"]]
    ys = [n["y"] for n in d["nodes"]] + [p[1] for l in d.get("lines", []) for p in l["points"]]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    span = max(x1 - x0, y1 - y0, 1.0)
    scale = (SIZE - 2 * MARGIN) / span

    def at(x, y):
        return (MARGIN + (x - x0) * scale, SIZE - MARGIN - (y - y0) * scale)

    img = Image.new("RGB", (SIZE, SIZE), (250, 248, 240))
    draw = ImageDraw.Draw(img)
    step = 10000
    gx = int(x0 // step) * step
    while gx <= x0 + span:
        draw.line([at(gx, y0), at(gx, y0 + span)], fill=(225, 222, 210))
        gx += step
    gy = int(y0 // step) * step
    while gy <= y0 + span:
        draw.line([at(x0, gy), at(x0 + span, gy)], fill=(225, 222, 210))
        gy += step
    for a, b in d.get("links", []):
        na, nb = d["nodes"][a], d["nodes"][b]
        draw.line([at(na["x"], na["y"]), at(nb["x"], nb["y"])], fill=(120, 110, 90), width=2)
    for line in d.get("lines", []):
        points = [at(x, y) for x, y in line["points"]]
        if len(points) > 1:
            draw.line(points, fill=tuple(line.get("colour", (30, 140, 40))), width=line.get("width", 3))
    for m in d.get("marks", []):
        cx, cy = at(m["x"], m["y"])
        draw.rectangle([cx - 4, cy - 4, cx + 4, cy + 4], outline=tuple(m.get("colour", (0, 0, 0))), width=2)
    for n in d["nodes"]:
        cx, cy = at(n["x"], n["y"])
        colour = SIDES.get(n.get("side", "neutral"), SIDES["neutral"])
        draw.ellipse([cx - 9, cy - 9, cx + 9, cy + 9], fill=colour, outline=(20, 20, 20))
        draw.text((cx + 12, cy - 6), n["name"], fill=(20, 20, 20))
    if d.get("title"):
        draw.text((12, 12), d["title"], fill=(20, 20, 20))
    img.save(sys.argv[2])


if __name__ == "__main__":
    main()
