#!/usr/bin/env python3
"""Encodes a weapon list text (the weaponlist tool's input) with Python's struct, from offset
tables typed here from the list files' description, independently of the C++ layout tables.
The tests compare the tool's files with these bytes and read these bytes with the readers.

Usage: list_reference.py <text> <output file>
"""
import struct
import sys

# (key, offset, struct format); a format with a count is a run of numbers, "Ns" a text field.
COMMON = [
    ("Name", 0, "64s"), ("FullName", 64, "128s"), ("Nation", 192, "64s"),
    ("Exported", 256, "h"), ("Quantity", 258, "h"), ("FirstYear", 260, "h"), ("LastYear", 262, "h"),
    ("ExportFirstYear", 264, "h"), ("ExportLastYear", 266, "h"), ("SupplyVariation", 268, "h"),
    ("ExportSupplyVariation", 270, "h"), ("UnitPrice", 272, "f"), ("ModelName", 276, "64s"), ("SubKind", 348, "i"),
    ("TypeFlags", 352, "I"), ("AttachmentBits", 356, "I"), ("ReleaseInterval", 360, "f"), ("Mass", 364, "f"),
    ("Diameter", 372, "f"), ("Length", 376, "f"), ("CrossSection", 380, "f"), ("ReferenceArea", 384, "f"),
    ("SubsonicDrag", 388, "f"), ("SupersonicDrag", 392, "f"), ("Weathercock", 396, "f"),
    ("RateDamping", 400, "f"), ("AttachmentName", 404, "16s"), ("EffectSection", 424, "64s"),
]
WARHEAD_GUIDANCE = [
    ("WarheadType", 492, "i"), ("ExplosiveMass", 496, "f"), ("FuzeDistance", 500, "f"), ("BlastRadius", 504, "f"),
    ("SubmunitionCount", 508, "i"), ("SubmunitionSpread", 512, "f"), ("GuidanceType", 516, "h"),
    ("HitChance", 518, "h"), ("GuidanceDelay", 520, "f"), ("ManeuverLimit", 524, "f"), ("Performance", 528, "f"),
    ("FieldOfView", 532, "f"), ("GimbalAngle", 536, "f"), ("TrackRate", 540, "f"), ("MaxRange", 544, "f"),
    ("LockChance", 548, "h"), ("ValueCount", 550, "h"), ("AimErrorRadius", 552, "f"),
]
MISSILE = [
    ("AnimationSequence", 572, "i"), ("AnimationDuration", 576, "f"), ("AnimationStart", 580, "f"),
    ("MinRange", 584, "f"), ("DefaultAimDistance", 588, "f"), ("MaxFlightTime", 592, "f"),
    ("CountermeasureResistance", 596, "f"), ("JammingResistance", 600, "f"), ("GuidanceFlags", 604, "I"),
    ("IgnitionDelay", 608, "f"), ("BoostDuration", 612, "f"), ("BoostThrust", 616, "f"),
    ("SmokeTrail", 620, "64s"), ("MotorSound", 684, "64s"), ("BoostFlame", 756, "64s"), ("BoostSound", 820, "64s"),
    ("BoosterNode", 884, "64s"), ("SustainDuration", 960, "f"), ("SustainThrust", 964, "f"),
    ("SustainFlame", 968, "64s"), ("SustainSound", 1032, "64s"), ("Nozzle", 1104, "3f"),
    ("LoftAngle", 1128, "f"), ("DiveAngle", 1132, "f"), ("LoftAltitude", 1136, "f"), ("LiftCoefficient", 1140, "f"),
]
POD = [("Rocket", 492, "64s"), ("RoundCount", 564, "i"), ("RoundsPerSecond", 568, "f"), ("Node1", 576, "64s"),
       ("Node2", 640, "64s"), ("Tubes", 712, "96f"), ("LaunchEffect", 1096, "64s")]
GUN_POD = [("Gun", 492, "64s")]
SENSOR_POD = [("PodKind", 492, "i"), ("CameraFlags", 531, "B"), ("PodAngles", 544, "3f")]
TANK = [("ContentMass", 492, "f"), ("HasSecondModel", 496, "i"), ("SecondModel", 500, "64s")]
RACK = [("SubKindMask", 492, "I"), ("PositionCount", 496, "i"), ("MaxStoreMass", 500, "f"),
        ("MaxStoreLength", 504, "f"), ("Positions", 508, "18f"), ("Angles", 580, "18f")]
KINDS = {  # kind: (record size, field tables)
    0: (584, COMMON + WARHEAD_GUIDANCE), 1: (1152, COMMON + WARHEAD_GUIDANCE + MISSILE), 2: (1168, COMMON + POD),
    3: (632, COMMON + GUN_POD), 4: (780, COMMON + SENSOR_POD), 5: (568, COMMON + TANK), 6: (656, COMMON + RACK),
}
GUN = [
    ("Name", 0, "64s"), ("CaseCalibre", 64, "f"), ("FireAnimationRate", 68, "f"), ("Reliability", 72, "i"),
    ("UnjamChance", 76, "i"), ("LoopedSound", 80, "i"), ("DragDivisor", 84, "f"), ("MuzzleSpeed", 200, "f"),
    ("RoundMass", 204, "f"), ("ExplosiveMass", 208, "f"), ("Accuracy", 212, "f"), ("DragFactor", 220, "f"),
    ("ShotInterval", 224, "f"), ("BlastRadius", 228, "f"), ("TimeOfFlightFactor", 232, "f"),
    ("FiringEffect", 244, "64s"), ("FiringSound", 308, "64s"), ("FlashLight", 382, "h"), ("FlashColour", 384, "3f"),
    ("FlashRange", 396, "f"), ("FlashTime", 400, "f"), ("TracerTexture", 404, "64s"), ("TracerHalfWidth", 472, "f"),
    ("TracerWidthGrowth", 476, "f"), ("TracerStreakLength", 480, "f"), ("TracerVisibleDistance", 484, "f"),
    ("TracerStreakDistance", 488, "f"), ("EffectSection", 492, "64s"), ("Flags", 560, "i"),
]


def parse(path):
    kind, records, table = None, [], []
    for line in open(path, encoding="latin-1"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if kind is None:
            kind = line.split()[1]
        elif line.startswith("["):
            records.append([])
        else:
            key, value = (part.strip() for part in line.split("=", 1))
            (records[-1] if kind != "ballistic" else table).append((key, value))
    return kind, records, table


def numbers(value):
    return [w for w in value.replace(",", " ").split()]


def encode(fields, pairs, size):
    out = bytearray(size)
    table = {key.lower(): (offset, fmt) for key, offset, fmt in fields}
    for key, value in pairs:
        if key.lower() == "kind":
            continue
        offset, fmt = table[key.lower()]
        if fmt.endswith("s"):
            struct.pack_into("<" + fmt, out, offset, value.encode("latin-1"))
            continue
        code = fmt[-1]
        words = numbers(value)
        values = [float(w) if code == "f" else int(w, 0) for w in words]
        struct.pack_into("<%d%s" % (len(values), code), out, offset, *values)
    return bytes(out)


def main():
    kind, records, table = parse(sys.argv[1])
    if kind == "ballistic":
        step = start = 0.0
        values = []
        for key, value in table:
            if key.lower() == "step":
                step = float(value)
            elif key.lower() == "start":
                start = float(value)
            else:
                values += [float(w) for w in numbers(value)]
        data = struct.pack("<iff%df" % len(values), len(values), step, start, *values)
    elif kind == "guns":
        data = struct.pack("<hh", len(records), 0) + b"".join(encode(GUN, r, 564) for r in records)
    else:
        data = bytearray(struct.pack("<hh", len(records), 2))
        for r in records:
            k = next((int(v, 0) for key, v in r if key.lower() == "kind"), 0)
            size, fields = KINDS[k]
            record = bytearray(encode(fields, r, size))
            struct.pack_into("<i", record, 344, k)
            data += struct.pack("<i", k) + record
        data = bytes(data)
    with open(sys.argv[2], "wb") as f:
        f.write(data)


main()
