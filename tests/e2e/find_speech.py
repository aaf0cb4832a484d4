#!/usr/bin/env python3
"""Finds speech fragments in a sound capture by normalised cross-correlation (numpy).

Usage: find_speech.py CAPTURE.wav FRAGMENT.wav...
For each fragment, one line: its first and last sample in the capture (44100 Hz) and the peak
normalised correlation (1 is an exact copy, whatever the volume).
"""

import sys
import wave

import numpy as np


def read(path, rate=None):
    with wave.open(path, "rb") as w:
        channels, width, frames, own = w.getnchannels(), w.getsampwidth(), w.getnframes(), w.getframerate()
        data = w.readframes(frames)
    if width != 2:
        sys.exit(f"{path}: {width * 8}-bit samples")
    x = np.frombuffer(data, dtype="<i2").astype(np.float64).reshape(-1, channels).mean(axis=1)
    if rate and own != rate:
        t = np.arange(int(len(x) * rate / own)) * (own / rate)
        x = np.interp(t, np.arange(len(x)), x)
    return x, own


def main():
    capture, rate = read(sys.argv[1])
    n = len(capture)
    size = 1 << int(np.ceil(np.log2(2 * n)))
    spectrum = np.fft.rfft(capture, size)
    energy = np.concatenate(([0.0], np.cumsum(capture * capture)))
    for path in sys.argv[2:]:
        t, _ = read(path, rate)
        t = t - t.mean()
        m = len(t)
        if m == 0 or m > n:
            print(-1, -1, 0.0)
            continue
        corr = np.fft.irfft(spectrum * np.conj(np.fft.rfft(t, size)), size)[: n - m + 1]
        window = np.sqrt(np.maximum(energy[m:] - energy[: n - m + 1], 1e-9))
        score = corr / (window * np.sqrt(np.sum(t * t)))
        at = int(np.argmax(score))
        print(at, at + m - 1, f"{score[at]:.3f}")


if __name__ == "__main__":
    main()
