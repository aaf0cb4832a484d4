#!/usr/bin/env python3
"""Makes the WAV files of the speech fragments at build time.

Every fragment of the speech file (sections Fragment001, Fragment002, ... up to the first missing
number) gets one file per voice and variation, named by its SpeechFormat with the voice and the
variation counted from 1. Each file speaks the fragment's subtitle: the text at the fragment's
TextDefine (or its Name) in the strc source of the script table, plus the variation less 1.

espeak-ng speaks the texts in a different voice for each voice number; sox, when present, narrows
them to a radio's band. Without espeak-ng each file is a tone of its own pitch and of a length
that follows the text, so the speech system still has something to play.

Usage: make_speech.py --ini Speech.ini --texts SpeechText.txt --out DIR --list FILE
                      [--voices N] [--espeak PATH] [--sox PATH]
The list gets the speech file and every WAV written, one path a line (kcat's @LIST).
"""

import argparse
import configparser
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

VOICES = ["en-us+m3", "en-gb+m5", "en-us+f3", "en-gb+m1"]
RATE = 22050


def read_texts(path):
    """The strc source's texts in define order, and each define's index."""
    texts, index = [], {}
    line_re = re.compile(r'^\s*(\S+)\s+"((?:[^"\\]|\\.)*)"\s*$')
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            m = line_re.match(line)
            if not m:
                sys.exit(f"{path}:{number}: not a define and a quoted text")
            text = re.sub(r"\\(.)", r"\1", m.group(2))
            index.setdefault(m.group(1).upper(), len(texts))
            texts.append(text)
    return texts, index


def read_fragments(path):
    ini = configparser.ConfigParser(interpolation=None, strict=False, comment_prefixes=(";", "#"))
    with open(path, encoding="latin-1") as f:
        ini.read_file(f)
    sections = {s.lower(): s for s in ini.sections()}
    fragments, n = [], 1
    while f"fragment{n:03d}" in sections:
        s = ini[sections[f"fragment{n:03d}"]]
        fragments.append({
            "name": s.get("Name", ""),
            "format": s.get("SpeechFormat", ""),
            "count": int(s.get("NumVariation", "0") or 0),
            "define": s.get("TextDefine", s.get("Name", "")),
        })
        n += 1
    return fragments


def speak(espeak, sox, voice, text, out):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        subprocess.run([espeak, "-v", VOICES[(voice - 1) % len(VOICES)], "-s", "175", "-w", raw, text],
                       check=True, stdout=subprocess.DEVNULL)
        if sox:
            subprocess.run([sox, raw, "-r", str(RATE), "-b", "16", "-c", "1", out,
                            "highpass", "300", "lowpass", "3400"], check=True)
        else:
            shutil.copyfile(raw, out)


def tone(fragment, voice, variation, text, out):
    hz = 300.0 + 37.0 * fragment + 11.0 * voice + 5.0 * variation
    seconds = 0.2 + 0.06 * len(text)
    frames = int(RATE * seconds)
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        data = bytearray()
        for i in range(frames):
            # Short ramps at both ends keep the joins between fragments free of clicks.
            ramp = min(1.0, i / 200.0, (frames - i) / 200.0)
            data += struct.pack("<h", int(8000 * ramp * math.sin(2 * math.pi * hz * i / RATE)))
        w.writeframes(bytes(data))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ini", required=True)
    parser.add_argument("--texts", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--list", required=True)
    parser.add_argument("--voices", type=int, default=3)
    parser.add_argument("--espeak", default="")
    parser.add_argument("--sox", default="")
    args = parser.parse_args()

    texts, index = read_texts(args.texts)
    fragments = read_fragments(args.ini)
    os.makedirs(args.out, exist_ok=True)
    written = [os.path.abspath(args.ini)]
    for number, f in enumerate(fragments):
        first = index.get(f["define"].upper(), index.get(f["name"].upper(), -1))
        for voice in range(1, args.voices + 1):
            for variation in range(1, f["count"] + 1):
                name = f["format"] % (voice, variation)
                at = first + variation - 1
                text = texts[at] if first >= 0 and at < len(texts) else f["name"]
                out = os.path.join(args.out, name)
                if os.path.abspath(out) in written:
                    continue  # a second fragment over the same files (a nation's names) speaks them as they are
                if args.espeak:
                    speak(args.espeak, args.sox, voice, text, out)
                else:
                    tone(number, voice, variation, text, out)
                written.append(os.path.abspath(out))
    with open(args.list, "w", encoding="utf-8") as f:
        f.write("".join(p + "\n" for p in written))


if __name__ == "__main__":
    main()
