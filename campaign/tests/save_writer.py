#!/usr/bin/env python3
"""Writes a campaign save (<name>.SAV) with Python's struct from the save file's block tables,
typed here from the file's description independently of the C++ writer: the head, the clock,
the player squadron's roster, every force record followed by its air, ground and carrier unit
records, the target snapshot, the shown front line and the thirteen active texts. Versions 0
and 1 leave out the texture directory of ground and carrier units.

Usage: save_writer.py <description.json> <output file>

The description names every field (see the campaign tests that write one); texts are written
zero-terminated and zero-padded in their fields.
"""
import json
import struct
import sys


def text(value, size):
    data = value.encode("latin-1")
    if len(data) >= size:
        raise SystemExit("text %r does not fit its %d-byte field" % (value, size))
    return data + b"\0" * (size - len(data))


def i16(v):
    return struct.pack("<h", v)


def i32(v):
    return struct.pack("<i", v)


def date(d):
    return struct.pack("<3i", *d)


def pilot(p):
    # The roster's pilot: the 224-byte summary, then skill level, skill value, two morale values
    # and the id as 32-bit values.
    info = struct.pack("<16h", p["rank"], p.get("female", 0), p["missions"], p.get("hours", 0), p["air"], p["ground"],
                       p["status"], p["experience"],
                       p["fatigue"], 0, 0, 0, 0, 0, 0, 0)
    info += text(p.get("service", ""), 64) + text(p["last"], 64) + text(p["first"], 64)
    assert len(info) == 224
    return info + struct.pack("<5i", p["skillLevel"], p["skill"], p["morale"], p["morale"], p["id"])


def roster(pilots):
    return i32(len(pilots)) + b"".join(pilot(p) for p in pilots)


def unit_head(u):
    out = b"".join(i16(u[k]) for k in ("active", "operational", "gone", "destroyed", "strength", "supply", "morale",
                                       "experience", "intelligence"))
    return out + i32(u["mission"]) + i16(u["reequipped"]) + text(u["location"], 64)


def air_unit(u):
    out = unit_head(u) + text(u["type"], 64) + i32(u["player"]) + i32(u["pilots"])
    if u["player"]:
        out += i16(u["supplyLevel"]) + i16(u["mercenary"]) + i16(len(u["stocks"]))
        for name, quantity in u["stocks"]:
            out += text(name, 64) + i16(quantity)
    slots = u["slots"]
    for k in range(32):
        s = slots[k] if k < len(slots) else {"inService": 0, "texture": 0, "type": 0, "number": 0, "nation": 0,
                                              "squadron": 0, "damage": 0}
        out += struct.pack("<3i4h", s["inService"], s["texture"], s["type"], s["number"], s["nation"], s["squadron"],
                           s["damage"])
    if u["player"] and u["mercenary"]:
        out += struct.pack("<f", u["funds"])
        out += b"".join(text(s["typeName"], 64) for s in slots if s["inService"])
    out += text(u["texture"], 260)
    out += struct.pack("<7i", u["carrierBased"], u["carrierNumber"], u["airKills"], u["groundKills"], u["lastRebase"],
                       u["lastUpgrade"], u["nextPilotId"])
    return out + roster(u["aces"])


def ground_unit(u, version):
    out = unit_head(u) + text(u["type"], 64) + i32(u["attack"]) + i32(u["connection"])
    return out + (text(u["texture"], 260) if version >= 2 else b"")


def carrier_unit(u, version):
    out = unit_head(u) + text(u["type"], 64) + i32(u["tours"]) + i32(u["tour"])
    return out + (text(u["texture"], 260) if version >= 2 else b"")


def force(f, version):
    out = b"".join(i32(f[k]) for k in ("initiative", "offensive", "phase", "primary", "morale", "supply", "moraleChange",
                                       "supplyChange"))
    out += i32(-1) + i32(-1) + i32(f["remainder"]) + i32(f["wait"]) + i32(f["airDefense"])
    out += date(f["aircraftReplacement"]) + date(f["groundReplacement"]) + date(f["weaponResupply"])
    out += b"".join(text(name, 64) for name in f["roles"])
    out += b"".join(air_unit(u) for u in f["air"])
    out += b"".join(ground_unit(u, version) for u in f["ground"])
    return out + b"".join(carrier_unit(u, version) for u in f["carriers"])


def save(d):
    version = d["version"]
    h = d["head"]
    out = text(h["pilot"], 260) + text(h["campaign"], 260) + text(h["service"], 260) + text(h["unit"], 260)
    out += text(h["aircraft"], 128)
    out += struct.pack("<10i", version, h["pilotId"], h["difficulty"], h["length"], h["aircraftSupply"],
                       h["weaponSupply"], *h["date"], h["missions"])
    assert len(out) == 1208
    out += struct.pack("<4i", *d["time"]) + struct.pack("<2i", d["randomTime"], d["weather"])
    out += roster(d["roster"])
    out += b"".join(force(f, version) for f in d["forces"])
    # The snapshot: 16 bytes an area, 12 a target.
    areas, targets = d["snapshot"]
    out += i32(len(areas)) + b"".join(struct.pack("<hhihhi", *a) for a in areas)
    out += i32(len(targets)) + b"".join(struct.pack("<hhhhi", *t) for t in targets)
    out += i32(len(d["front"])) + b"".join(struct.pack("<2d", x, y) for x, y in d["front"])
    out += struct.pack("<4i", d["shown"][0], d["shown"][1], d["playerMissionType"], d["initiative"])
    if len(d["texts"]) != 13:
        raise SystemExit("a save holds 13 active texts")
    return out + b"".join(text(t, 260) for t in d["texts"])


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        description = json.load(f)
    with open(sys.argv[2], "wb") as f:
        f.write(save(description))
