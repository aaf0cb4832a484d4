#!/usr/bin/env python3
"""Writes the reference tables the aircraft data tests check against.

groundfit.txt  numpy.polyfit's line through gear contact points, as pitch and height
order.txt      Python's stable sorted() of component centres along y, x and z
tables.txt     numpy.interp over tables written in degrees, sampled in radians

Everything is seeded, so a failure reproduces.
"""
import math
import random
import sys
from pathlib import Path

import numpy as np


def write_groundfit(path):
    rng = random.Random(1972)
    sets = [[(2.0, -1.5), (-4.0, -2.1)]]
    for _ in range(60):
        n = rng.randint(2, 6)
        ys = rng.sample(range(-80, 81), n)
        sets.append([(y / 10.0, rng.uniform(-2.5, -0.5)) for y in ys])
    out = []
    for points in sets:
        y = np.array([p[0] for p in points], dtype=np.float32).astype(np.float64)
        z = np.array([p[1] for p in points], dtype=np.float32).astype(np.float64)
        slope, intercept = np.polyfit(y, z, 1)
        pitch = -math.atan2(slope, 1.0)
        height = -(math.cos(pitch) * intercept)
        flat = " ".join(f"{a:.9g} {b:.9g}" for a, b in zip(y, z))
        out.append(f"{len(points)} {flat} {pitch:.9g} {height:.9g}")
    path.write_text("\n".join(out) + "\n")


def write_order(path):
    rng = random.Random(1983)
    out = []
    for _ in range(40):
        n = rng.randint(1, 32)
        # Half-metre steps so that equal keys are common: the sort must keep them in list order.
        centres = [tuple(rng.randint(-8, 8) * 0.5 for _ in range(3)) for _ in range(n)]
        ay = sorted(range(n), key=lambda i: centres[i][1])
        ax = sorted(range(n), key=lambda i: centres[i][0])
        az = sorted(range(n), key=lambda i: centres[i][2])
        flat = " ".join(f"{x:g} {y:g} {z:g}" for x, y, z in centres)
        out.append(f"{n} {flat} | {' '.join(map(str, ay))} | {' '.join(map(str, ax))} | {' '.join(map(str, az))}")
    path.write_text("\n".join(out) + "\n")


def write_tables(path):
    rng = random.Random(1990)
    out = []
    for _ in range(20):
        n = rng.randint(2, 9)
        delta = rng.choice([1.0, 2.5, 5.0, 10.0])
        start = rng.choice([-20.0, -10.0, 0.0, 4.0])
        values = [round(rng.uniform(0.2, 2.0), 3) for _ in range(n)]
        xs = [start + i * delta for i in range(n)]
        samples = [rng.uniform(start - delta, xs[-1] + delta) for _ in range(8)]
        expected = np.interp(samples, xs, values)
        sample_text = " ".join(f"{math.radians(s):.9g} {e:.9g}" for s, e in zip(samples, expected))
        out.append(f"{n} {delta:g} {start:g} {','.join(f'{v:g}' for v in values)} | {sample_text}")
    path.write_text("\n".join(out) + "\n")


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    write_groundfit(folder / "groundfit.txt")
    write_order(folder / "order.txt")
    write_tables(folder / "tables.txt")


if __name__ == "__main__":
    main()
