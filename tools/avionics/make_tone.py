#!/usr/bin/env python3
"""Writes a warning tone: a 16-bit mono 22050 Hz WAV of a sine that beeps on and off, made to
loop without a click (whole cycles in every beep, a short fade at each end).

usage: make_tone.py OUTPUT.wav FREQUENCY_HZ ON_MS OFF_MS REPEATS
"""
import math
import struct
import sys
import wave

RATE = 22050
FADE = 0.004  # seconds of fade in and out of each beep


def beep(frequency, seconds):
    # Whole cycles, so the wave ends where it began.
    cycles = max(1, round(frequency * seconds))
    count = int(round(cycles * RATE / frequency))
    fade = int(FADE * RATE)
    out = []
    for i in range(count):
        gain = min(1.0, i / fade, (count - i) / fade) if fade else 1.0
        out.append(0.5 * gain * math.sin(2 * math.pi * cycles * i / count))
    return out


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    path, frequency, on_ms, off_ms, repeats = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), \
        float(sys.argv[4]), int(sys.argv[5])
    samples = []
    for _ in range(repeats):
        samples += beep(frequency, on_ms / 1000.0)
        samples += [0.0] * int(round(off_ms / 1000.0 * RATE))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples))


if __name__ == "__main__":
    main()
