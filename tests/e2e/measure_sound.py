#!/usr/bin/env python3
"""Measures a sound capture with numpy: where the sound of the flight begins and, for windows
counted from there, the level, the strength of a tone and the rate of repeated reports.

Usage: measure_sound.py CAPTURE.wav TONE_HZ RATE_HZ START END [START END ...]
The first line: "onset <seconds>", the first moment from which the capture stays above a quiet
floor (-50 dBFS over every 50 ms) for two seconds, -1 when it never does. Then one line a window
(seconds from the onset): "<rms> <tone> <rate>", where rms is in 16-bit units, tone the power
of the strongest line within 15 percent of TONE_HZ (a moving source's Doppler shift) over the
median power from 0.6 to 1.4 times TONE_HZ, and rate the power of the level's own envelope at
RATE_HZ over its median from 5 to 60 Hz (bursts of fire show their rate of fire), and peak the
frequency of the strongest line from 0.7 to 2 times TONE_HZ (an engine's note as it spools).
"""

import sys
import wave

import numpy as np

FLOOR = 32768 * 10 ** (-50 / 20)
STEP = 0.05
HOLD = 2.0


def read(path):
    with wave.open(path, "rb") as w:
        channels, width, frames, rate = w.getnchannels(), w.getsampwidth(), w.getnframes(), w.getframerate()
        data = w.readframes(frames)
    if width != 2:
        sys.exit(f"{path}: {width * 8}-bit samples")
    return np.frombuffer(data, dtype="<i2").astype(np.float64).reshape(-1, channels).mean(axis=1), rate


def onset(x, rate):
    step = int(STEP * rate)
    n = len(x) // step
    if n == 0:
        return -1.0
    levels = np.sqrt((x[: n * step].reshape(n, step) ** 2).mean(axis=1))
    loud = levels > FLOOR
    hold = int(HOLD / STEP)
    for i in range(n - hold + 1):
        if loud[i : i + hold].all():
            return i * STEP
    return -1.0


def ratio(freqs, power, low, high, wide_low, wide_high):
    """The strongest power within low..high over the median within wide_low..wide_high."""
    near = (freqs >= low) & (freqs <= high)
    band = (freqs >= wide_low) & (freqs <= wide_high)
    if not near.any() or not band.any():
        return 0.0
    peak = power[near].max()
    median = np.median(power[band])
    return float(peak / median) if median > 0 else 0.0


def main():
    if len(sys.argv) < 6 or (len(sys.argv) - 4) % 2:
        sys.exit(__doc__)
    x, rate = read(sys.argv[1])
    tone, burst = float(sys.argv[2]), float(sys.argv[3])
    start = onset(x, rate)
    print(f"onset {start:.3f}")
    for a, b in zip(sys.argv[4::2], sys.argv[5::2]):
        if start < 0:
            print("0 0 0 0")
            continue
        w = x[int((start + float(a)) * rate) : int((start + float(b)) * rate)]
        if len(w) < rate // 10:
            print("0 0 0 0")
            continue
        rms = float(np.sqrt((w * w).mean()))
        window = w * np.hanning(len(w))
        freqs = np.fft.rfftfreq(len(w), 1.0 / rate)
        power = np.abs(np.fft.rfft(window)) ** 2
        # The envelope: the rectified sound in 5 ms steps.
        step = int(0.005 * rate)
        m = len(w) // step
        envelope = np.abs(w[: m * step]).reshape(m, step).mean(axis=1)
        envelope = (envelope - envelope.mean()) * np.hanning(m)
        efreqs = np.fft.rfftfreq(m, 0.005)
        epower = np.abs(np.fft.rfft(envelope)) ** 2
        wide = (freqs >= 0.7 * tone) & (freqs <= 2.0 * tone)
        peak = float(freqs[wide][np.argmax(power[wide])]) if wide.any() else 0.0
        print(f"{rms:.1f} {ratio(freqs, power, 0.85 * tone, 1.15 * tone, 0.6 * tone, 1.4 * tone):.1f} "
              f"{ratio(efreqs, epower, 0.95 * burst, 1.05 * burst, 5.0, 60.0):.1f} {peak:.1f}")


if __name__ == "__main__":
    main()
