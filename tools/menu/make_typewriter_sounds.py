#!/usr/bin/env python3
"""Writes the base screen's typewriter key sounds: 16-bit mono 22050 Hz WAV files of a short
struck click (a noise burst with a fast decay over a damped low knock), each a little
different, the same bytes on every run.

usage: make_typewriter_sounds.py OUTPUT_DIR NAME.wav [NAME.wav ...]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def click(variant):
    rng = random.Random(1000 + variant)
    seconds = 0.045 + 0.01 * variant
    knock = 180.0 + 60.0 * variant
    count = int(RATE * seconds)
    out = []
    for i in range(count):
        t = i / RATE
        noise = rng.uniform(-1.0, 1.0) * math.exp(-t / 0.004)
        body = math.sin(2 * math.pi * knock * t) * math.exp(-t / 0.012)
        out.append(0.55 * noise + 0.35 * body)
    return out


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for variant, name in enumerate(sys.argv[2:]):
        write(os.path.join(out, name), click(variant))


if __name__ == "__main__":
    main()
