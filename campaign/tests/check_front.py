#!/usr/bin/env python3
"""Checks a front line after a capture with Shapely's geometry, an outside reference: the
captured area must lie on the attacker's side of the new line (the segment from it to the
attacker's base crosses the line an even number of times), and every area the defender keeps
must lie across it. Prints one line per fault and exits 1 when there is any.

usage: check_front.py <description.json>

The description: {"line": [[x, y], ...], "base": [x, y], "attacker": [[x, y], ...],
"defender": [[x, y], ...]}: the new line, the attacker's base, the areas that must lie on the
attacker's side and those that must lie across the line from it.
"""
import json
import sys

from shapely.geometry import LineString, MultiPoint, Point


def crossings(line, a, b):
    """How many times the segment a-b crosses the line, each crossing point counted once."""
    hit = LineString([a, b]).intersection(line)
    if hit.is_empty:
        return 0
    if isinstance(hit, Point):
        return 1
    if isinstance(hit, MultiPoint):
        return len(hit.geoms)
    # A segment running along the line: not a clean crossing.
    return -1


def main():
    with open(sys.argv[1]) as f:
        d = json.load(f)
    line = LineString(d["line"])
    base = d["base"]
    faults = []
    for p in d.get("attacker", []):
        n = crossings(line, p, base)
        if n < 0 or n % 2:
            faults.append("%s is not on the attacker's side (%d crossings)" % (p, n))
    for p in d.get("defender", []):
        n = crossings(line, p, base)
        if n < 0 or n % 2 == 0:
            faults.append("%s is not on the defender's side (%d crossings)" % (p, n))
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
