#!/usr/bin/env python3
"""Synthesises the sample sounds with numpy: every file the sound list names, each a 16-bit
mono 22050 Hz WAV, the same bytes on every run.

usage: make_sounds.py SOUND_LIST.ini OUTPUT_DIR [EXTRA.wav ...]

Each `File=` of the sound list is made by the recipe of its name (below); the extra names are
files that are loaded by name rather than listed (the menus' click). A file without a recipe
stops the build, so that the list never names a sound nobody made.

Looping sounds are built on a whole period: noise is shaped in the frequency domain over the
loop's own length (its inverse transform is periodic), and every tone has a whole number of
cycles in the loop, so the seam never clicks.
"""
import os
import re
import sys
import wave

import numpy as np

RATE = 22050


# ---- building blocks ------------------------------------------------------------------------

def seconds(n):
    return np.arange(n) / RATE


def periodic_noise(rng, n, shape):
    """Noise of n samples whose spectrum follows shape(frequency in Hz); periodic over n."""
    freqs = np.fft.rfftfreq(n, 1.0 / RATE)
    magnitude = shape(freqs)
    magnitude[0] = 0.0
    phase = rng.uniform(0.0, 2.0 * np.pi, len(freqs))
    x = np.fft.irfft(magnitude * np.exp(1j * phase), n)
    peak = np.max(np.abs(x))
    return x / peak if peak > 0 else x


def band(low, high, slope=0.0):
    """A band-pass shape with soft edges; slope tilts it (negative: more low end)."""
    def shape(f):
        f = np.maximum(f, 1.0)
        edge_low = 1.0 / (1.0 + (low / f) ** 4)
        edge_high = 1.0 / (1.0 + (f / high) ** 4)
        return edge_low * edge_high * (f / low) ** slope
    return shape


def loop_tone(n, frequency, phase=0.0):
    """A sine with a whole number of cycles in n samples, near the frequency asked."""
    cycles = max(1, round(frequency * n / RATE))
    return np.sin(2.0 * np.pi * cycles * np.arange(n) / n + phase)


def loop_modulation(n, rate_hz, depth):
    """1 +/- depth, at a whole number of cycles over the loop."""
    return 1.0 + depth * loop_tone(n, rate_hz)


def decay(n, tau, start=0):
    env = np.zeros(n)
    t = seconds(n - start)
    env[start:] = np.exp(-t / tau)
    return env


def fade(x, inward=0.005, outward=0.02):
    """Short fades at the ends of a one-shot sound."""
    x = x.copy()
    a, b = int(inward * RATE), int(outward * RATE)
    if a:
        x[:a] *= np.linspace(0.0, 1.0, a)
    if b:
        x[-b:] *= np.linspace(1.0, 0.0, b)
    return x


def noise(rng, n):
    return rng.uniform(-1.0, 1.0, n)


def lowpass(x, cutoff):
    """A gentle low-pass in the frequency domain (for one-shot sounds)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1.0 / RATE)
    spectrum *= 1.0 / (1.0 + (f / cutoff) ** 2)
    return np.fft.irfft(spectrum, len(x))


def strike(rng, n, partials, tau, at=0):
    """A metallic strike: inharmonic partials that ring down, with a click of noise."""
    out = np.zeros(n)
    t = seconds(n - at)
    for i, f in enumerate(partials):
        out[at:] += np.sin(2 * np.pi * f * t) * np.exp(-t / (tau / (1 + 0.5 * i))) / (1 + i)
    click = noise(rng, n - at) * np.exp(-t / 0.002)
    out[at:] += 0.8 * click
    return out


def thump(rng, n, frequency, tau, at=0):
    """A dull low knock: a falling sine with a little noise."""
    out = np.zeros(n)
    t = seconds(n - at)
    sweep = frequency * (1.0 + 0.6 * np.exp(-t / 0.02))
    out[at:] = np.sin(2 * np.pi * np.cumsum(sweep) / RATE) * np.exp(-t / tau)
    out[at:] += 0.3 * lowpass(noise(rng, n - at), 600.0) * np.exp(-t / (tau * 0.5))
    return out


def boom(rng, n, body_hz, tau, rumble_tau):
    """An explosion: a sharp crack, a low body and a long rolling rumble."""
    t = seconds(n)
    crack = noise(rng, n) * np.exp(-t / 0.015)
    body = np.sin(2 * np.pi * np.cumsum(body_hz * (1.0 + 2.0 * np.exp(-t / 0.05))) / RATE) * np.exp(-t / tau)
    rumble = lowpass(noise(rng, n), 250.0)
    rumble /= np.max(np.abs(rumble))
    # The rumble rolls: slow random swells over its decay.
    swell = 1.0 + 0.5 * lowpass(noise(rng, n), 4.0) / 0.02
    rumble_env = (1.0 - np.exp(-t / 0.03)) * np.exp(-t / rumble_tau)
    return 0.5 * crack + 0.9 * body + 1.2 * rumble * np.clip(swell, 0.3, 1.7) * rumble_env


def gun_loop(rng, interval, body_hz, crack, length_shots):
    """Automatic fire: one report every interval, the loop a whole number of shots."""
    shot = int(round(interval * RATE))
    n = shot * length_shots
    out = np.zeros(n)
    for k in range(length_shots):
        at = k * shot
        t = seconds(shot)
        report = noise(rng, shot) * np.exp(-t / 0.006) * crack
        body = np.sin(2 * np.pi * body_hz * (1 + 0.05 * rng.uniform(-1, 1)) * t) * np.exp(-t / 0.018)
        out[at:at + shot] += report + body
    # The mechanism's rattle under the reports, periodic over the loop.
    out += 0.15 * periodic_noise(rng, n, band(300, 3000))
    return out


def jet(rng, n, whine_hz, rumble, whine, hiss):
    x = rumble * periodic_noise(rng, n, band(40, 500, -0.5))
    x += hiss * periodic_noise(rng, n, band(2000, 7000))
    spin = loop_modulation(n, 6.0, 0.08)
    x += whine * spin * (loop_tone(n, whine_hz) + 0.5 * loop_tone(n, 2 * whine_hz, 0.7) +
                         0.25 * loop_tone(n, 3.02 * whine_hz, 1.9))
    return x


# ---- the sounds -----------------------------------------------------------------------------

def jet_engine(rng):
    return jet(rng, int(2.0 * RATE), 1150.0, 0.9, 0.22, 0.12)


def afterburner(rng):
    n = int(2.0 * RATE)
    roar = periodic_noise(rng, n, band(30, 900, -0.8))
    # Crackle: sparse sharp pops, placed so the loop repeats them.
    pops = np.zeros(n)
    for at in rng.integers(0, n, 90):
        pops[at] = rng.uniform(0.4, 1.0) * rng.choice([-1.0, 1.0])
    pops = np.real(np.fft.ifft(np.fft.fft(pops) * np.fft.fft(np.exp(-seconds(n) / 0.003))))
    return roar + 0.5 * pops / max(1e-9, np.max(np.abs(pops)))


def damaged_engine(rng):
    n = int(2.0 * RATE)
    x = jet(rng, n, 900.0, 0.9, 0.15, 0.1)
    # A bad bearing: a grinding beat and irregular surges, both periodic over the loop.
    grind = periodic_noise(rng, n, band(150, 900)) * (0.5 + 0.5 * np.abs(loop_tone(n, 23.0)))
    surge = periodic_noise(rng, n, band(0.5, 4.0))
    return x * (1.0 + 0.5 * surge) + 0.6 * grind


def wind(rng):
    n = int(4.0 * RATE)
    x = periodic_noise(rng, n, band(250, 2200, -0.3))
    gust = periodic_noise(rng, n, band(0.2, 1.0))
    return x * (1.0 + 0.35 * gust)


def breathing(rng):
    n = int(3.0 * RATE)
    t = seconds(n)
    breath = periodic_noise(rng, n, band(400, 2600, -0.4))
    # Inhale 0.1-1.1 s, exhale 1.5-2.8 s, smooth humps that are zero at the loop's ends.
    env = np.zeros(n)
    for a, b, g in ((0.1, 1.1, 0.8), (1.5, 2.8, 1.0)):
        inside = (t >= a) & (t <= b)
        env[inside] = g * np.sin(np.pi * (t[inside] - a) / (b - a)) ** 2
    return breath * env


def stall_buffet(rng):
    n = int(2.0 * RATE)
    low = periodic_noise(rng, n, band(20, 160, -0.5))
    shake = np.abs(loop_tone(n, 4.5)) ** 3
    return low * (0.3 + 0.7 * shake)


def gear(rng):
    n = int(2.6 * RATE)
    t = seconds(n)
    pitch = 420.0 - 60.0 * t / t[-1]
    whine = np.sin(2 * np.pi * np.cumsum(pitch) / RATE) + 0.4 * np.sin(4 * np.pi * np.cumsum(pitch) / RATE)
    hiss = lowpass(noise(rng, n), 3000.0)
    body = (0.35 * whine + 0.5 * hiss / np.max(np.abs(hiss))) * np.clip(t / 0.15, 0, 1) * np.clip((2.25 - t) / 0.1, 0, 1)
    lock = thump(rng, n, 70.0, 0.12, int(2.2 * RATE)) + 0.5 * strike(rng, n, [640, 1130, 1720], 0.05, int(2.2 * RATE))
    return body + lock


def flaps(rng):
    n = int(1.6 * RATE)
    t = seconds(n)
    motor = sum(np.sin(2 * np.pi * 260.0 * k * t) / k for k in (1, 2, 3, 4))
    motor *= 1.0 + 0.1 * np.sin(2 * np.pi * 11.0 * t)
    env = np.clip(t / 0.1, 0, 1) * np.clip((1.55 - t) / 0.15, 0, 1)
    return 0.5 * motor * env + 0.1 * lowpass(noise(rng, n), 2000.0) * env


def airbrake(rng):
    n = int(1.0 * RATE)
    t = seconds(n)
    hiss = lowpass(noise(rng, n), 4000.0)
    env = np.clip(t / 0.05, 0, 1) * np.clip((0.8 - t) / 0.2, 0, 1)
    return 0.8 * hiss / np.max(np.abs(hiss)) * env + thump(rng, n, 90.0, 0.08, int(0.78 * RATE))


def touchdown(rng):
    n = int(0.8 * RATE)
    t = seconds(n)
    squeal = np.sin(2 * np.pi * np.cumsum(1650.0 + 120.0 * np.sin(2 * np.pi * 37.0 * t)) / RATE)
    squeal *= np.exp(-t / 0.18) * 0.5
    scrub = lowpass(noise(rng, n), 5000.0) * np.exp(-t / 0.1)
    return thump(rng, n, 60.0, 0.15) + squeal + 0.4 * scrub / np.max(np.abs(scrub))


def gun_jam(rng):
    n = int(0.45 * RATE)
    return strike(rng, n, [820, 1370, 2210, 3150], 0.06) + 0.6 * thump(rng, n, 110.0, 0.05)


def gun_reload(rng):
    n = int(0.8 * RATE)
    return strike(rng, n, [1500, 2600, 3900], 0.02) + strike(rng, n, [900, 1600, 2500], 0.04, int(0.38 * RATE))


def gun_empty(rng):
    n = int(0.15 * RATE)
    return 0.8 * strike(rng, n, [2400, 3900], 0.01)


def ratchet(rng, n, clicks, spacing):
    out = np.zeros(n)
    for k in range(clicks):
        out += 0.4 * strike(rng, n, [2800, 4100], 0.006, int(k * spacing * RATE))
    return out


def gun_unjam(rng):
    n = int(0.7 * RATE)
    return ratchet(rng, n, 5, 0.05) + strike(rng, n, [700, 1250, 1980], 0.06, int(0.32 * RATE))


def gun_unjam_fail(rng):
    n = int(0.7 * RATE)
    return ratchet(rng, n, 5, 0.05) + thump(rng, n, 85.0, 0.08, int(0.32 * RATE))


def seeker_growl(rng):
    # The heat seeker's growl: a low buzz whose pitch the cockpit raises with the signal.
    n = int(1.0 * RATE)
    tone = sum(loop_tone(n, 380.0 * k, 0.3 * k) / k for k in (1, 2, 3, 5))
    rough = 1.0 + 0.45 * periodic_noise(rng, n, band(15, 60))
    return tone * rough


def seeker_lock(rng):
    # Locked: a steady, higher tone.
    n = int(1.0 * RATE)
    return loop_tone(n, 1250.0) + 0.2 * loop_tone(n, 2500.0)


def cannon(rng):
    # 20 rounds a second (the cannon's ShotInterval 0.05), four shots a loop.
    return gun_loop(rng, 0.05, 95.0, 1.0, 4)


def machine_gun(rng):
    return gun_loop(rng, 0.06, 180.0, 0.8, 5)


def flak(rng):
    n = int(1.2 * RATE)
    return boom(rng, n, 60.0, 0.06, 0.25)


def small_explosion(rng):
    n = int(1.8 * RATE)
    return boom(rng, n, 55.0, 0.12, 0.45)


def large_explosion(rng):
    n = int(4.0 * RATE)
    return boom(rng, n, 38.0, 0.25, 1.1)


def cannon_hit(rng):
    n = int(0.35 * RATE)
    t = seconds(n)
    crack = noise(rng, n) * np.exp(-t / 0.01)
    return 0.9 * crack + 0.7 * thump(rng, n, 120.0, 0.05) + 0.3 * strike(rng, n, [1900, 3100], 0.02)


def splash(rng):
    n = int(1.5 * RATE)
    t = seconds(n)
    hit = thump(rng, n, 80.0, 0.06)
    spray = lowpass(noise(rng, n), 3500.0)
    spray *= (1.0 - np.exp(-t / 0.05)) * np.exp(-t / 0.4)
    return 0.6 * hit + 0.8 * spray / np.max(np.abs(spray))


def missile_launch(rng):
    # Ignition's crack, then the booster's roar fading with the missile's going.
    n = int(3.0 * RATE)
    t = seconds(n)
    roar = lowpass(noise(rng, n), 1800.0)
    roar /= np.max(np.abs(roar))
    env = (1.0 - np.exp(-t / 0.03)) * np.exp(-t / 1.2)
    hiss = lowpass(noise(rng, n), 7000.0) * np.exp(-t / 0.5)
    return 0.9 * noise(rng, n) * np.exp(-t / 0.01) + roar * env + 0.2 * hiss


def missile_motor(rng):
    n = int(6.0 * RATE)
    t = seconds(n)
    roar = lowpass(noise(rng, n), 1200.0)
    roar /= np.max(np.abs(roar))
    return roar * np.clip(t / 0.2, 0, 1) * np.exp(-t / 3.0)


def menu_click(rng):
    n = int(0.06 * RATE)
    t = seconds(n)
    return 0.6 * noise(rng, n) * np.exp(-t / 0.003) + 0.5 * np.sin(2 * np.pi * 1800.0 * t) * np.exp(-t / 0.008)


# File name (without extension, any case) -> (recipe, peak level, looping). A looping sound
# ends at the start of its next period and is not faded.
RECIPES = {
    "jetengine": (jet_engine, 0.5, True),
    "afterburner": (afterburner, 0.6, True),
    "damagedengine": (damaged_engine, 0.5, True),
    "wind": (wind, 0.45, True),
    "breathing": (breathing, 0.4, True),
    "stallbuffet": (stall_buffet, 0.55, True),
    "gear": (gear, 0.6, False),
    "flaps": (flaps, 0.5, False),
    "airbrake": (airbrake, 0.5, False),
    "touchdown": (touchdown, 0.7, False),
    "gunjam": (gun_jam, 0.6, False),
    "gunreload": (gun_reload, 0.6, False),
    "gunempty": (gun_empty, 0.5, False),
    "gununjam": (gun_unjam, 0.6, False),
    "gununjamfail": (gun_unjam_fail, 0.6, False),
    "seekergrowl": (seeker_growl, 0.35, True),
    "seekerlock": (seeker_lock, 0.35, True),
    "cannon": (cannon, 0.85, True),
    "machinegun": (machine_gun, 0.75, True),
    "flak": (flak, 0.85, False),
    "smallexplosion": (small_explosion, 0.9, False),
    "largeexplosion": (large_explosion, 0.95, False),
    "cannonhit": (cannon_hit, 0.7, False),
    "splash": (splash, 0.7, False),
    "missilelaunch": (missile_launch, 0.85, False),
    "missilemotor": (missile_motor, 0.7, False),
    "menuclick": (menu_click, 0.5, False),
}


def make(name):
    key = os.path.splitext(name)[0].lower()
    if key not in RECIPES:
        sys.exit(f"make_sounds.py: no recipe for {name}")
    recipe, peak, looping = RECIPES[key]
    # One seed a name: the same bytes on every run, and each sound its own noise.
    seed = sum((i + 1) * ord(c) for i, c in enumerate(key))
    x = recipe(np.random.default_rng(seed))
    if not looping:
        x = fade(x)
    top = np.max(np.abs(x))
    if top > 0:
        x = x * (peak / top)
    return np.round(x * 32767).astype("<i2")


def write(path, samples):
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())
    os.replace(tmp, path)


def listed_files(path):
    """The File= values of the sound list, in order."""
    files = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"\s*File\s*=\s*(\S+)", line)
            if m:
                files.append(m.group(1))
    return files


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name in listed_files(sys.argv[1]) + sys.argv[3:]:
        write(os.path.join(out, name), make(name))


if __name__ == "__main__":
    main()
