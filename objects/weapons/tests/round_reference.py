#!/usr/bin/env python3
"""The path of a round with drag, integrated by classical Runge-Kutta (RK4) at a fine step, the
drag function taken from the sample ballistic table by numpy.interp, the air from the 1976 U.S.
Standard Atmosphere at the firing height. The round tests hold the round module's path to it.

Usage: round_reference.py <Ballistic.txt> <output> <muzzle speed> <mass> <drag factor> <divisor>
       <elevation degrees> <firing height> <gravity> <seconds>
Output: "air <density> <speed of sound>", then "t x z" every 0.1 s (x along the ground).
"""
import math
import sys

import numpy as np

table, out = sys.argv[1], sys.argv[2]
speed, mass, factor, divisor, elevation, height, gravity, seconds = map(float, sys.argv[3:11])

step = start = 0.0
values = []
for line in open(table):
    line = line.split("#", 1)[0].strip()
    if "=" not in line:
        continue
    key, value = (p.strip() for p in line.split("=", 1))
    if key == "Step":
        step = float(value)
    elif key == "Start":
        start = float(value)
    elif key == "Values":
        values += [float(w) for w in value.replace(",", " ").split()]
xs = start + step * np.arange(len(values))
values = np.array(values)

# Troposphere of the 1976 standard atmosphere.
t = 288.15 - 0.0065 * height
p = 101325.0 * (t / 288.15) ** 5.255877
density = p / (287.05287 * t)
sound = math.sqrt(1.4 * 287.05287 * t)
k = density * sound * factor * 0.8 / (divisor if divisor > 0 else 1.0) / mass


def accel(vx, vz):
    g = float(np.interp((vx * vx + vz * vz) / (sound * sound), xs, values))
    return vx * g * k, vz * g * k - gravity


e = math.radians(elevation)
state = [0.0, 0.0, speed * math.cos(e), speed * math.sin(e)]
h = 2.5e-4
lines = ["air %.6f %.6f" % (density, sound)]
n = int(round(seconds / h))
every = int(round(0.1 / h))
for i in range(n + 1):
    if i % every == 0:
        lines.append("%.4f %.6f %.6f" % (i * h, state[0], state[1]))
    x, z, vx, vz = state
    a1 = accel(vx, vz)
    a2 = accel(vx + 0.5 * h * a1[0], vz + 0.5 * h * a1[1])
    a3 = accel(vx + 0.5 * h * a2[0], vz + 0.5 * h * a2[1])
    a4 = accel(vx + h * a3[0], vz + h * a3[1])
    state = [x + h / 6 * (vx + 2 * (vx + 0.5 * h * a1[0]) + 2 * (vx + 0.5 * h * a2[0]) + vx + h * a3[0]),
             z + h / 6 * (vz + 2 * (vz + 0.5 * h * a1[1]) + 2 * (vz + 0.5 * h * a2[1]) + vz + h * a3[1]),
             vx + h / 6 * (a1[0] + 2 * a2[0] + 2 * a3[0] + a4[0]),
             vz + h / 6 * (a1[1] + 2 * a2[1] + 2 * a3[1] + a4[1])]
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
