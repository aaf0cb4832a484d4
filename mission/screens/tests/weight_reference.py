#!/usr/bin/env python3
"""Writes the loadout screen's weight texts for a set of masses: pounds to the nearest ten,
grouped in thousands the way Python's format(n, ",") groups them. Masses are given as the
nearest single-precision number, as the screen holds them.

usage: weight_reference.py <output file>
"""
import struct
import sys

MASSES = ["-5", "0", "0.5", "2.2", "3.0", "4.5", "226.8", "453.6", "2267.96", "4535.9", "45359.2",
          "453592.4", "1234567", "5e7"]


def single(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def main():
    with open(sys.argv[1], "w") as out:
        for m in MASSES:
            kg = single(m)
            shown = "---" if kg <= 0 else format(10 * ((int(kg * 2.204623) + 5) // 10), ",")
            out.write("%s %s\n" % (m, shown))


if __name__ == "__main__":
    main()
