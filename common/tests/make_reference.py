#!/usr/bin/env python3
"""Writes the reference tables the common library's tests check against.

dates.txt     Python's datetime (proleptic Gregorian) on random dates 1582..9999
tables.txt    numpy.interp inside each table, a straight-line continuation outside
material.txt  material sections and the 896-byte records packed with struct

Everything is seeded, so a failure reproduces.
"""
import datetime
import random
import struct
import sys
from pathlib import Path

import numpy as np

LOW, HIGH = datetime.date(1582, 1, 1), datetime.date(9999, 12, 31)


def random_date(rng, low=LOW, high=HIGH):
    span = (high - low).days
    return low + datetime.timedelta(days=rng.randint(0, span))


def in_range(d):
    return LOW <= d <= HIGH


def normalized(y, m, d):
    """Month into 1..12 with the year carried, then the day counted from the 1st."""
    y += (m - 1) // 12
    m = (m - 1) % 12 + 1
    return datetime.date(y, m, 1) + datetime.timedelta(days=d - 1)


def fmt(d):
    return f"{d.year} {d.month} {d.day}"


def write_dates(path):
    rng = random.Random(1582)
    out = []
    for year in range(1582, 10000):
        leap = 1 if (year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)) else 0
        out.append(f"leap {year} {leap}")
    for _ in range(3000):
        d = random_date(rng)
        nxt = datetime.date(d.year + (d.month == 12), d.month % 12 + 1, 1) if d < datetime.date(9999, 12, 1) else None
        length = (nxt - datetime.date(d.year, d.month, 1)).days if nxt else 31
        yday = d.timetuple().tm_yday
        out.append(f"month {fmt(d)} {length} {yday}")
    spans = [40, 400, 4000, 400000, 3000000]
    written = 0
    while written < 6000:
        d = random_date(rng)
        n = rng.randint(-spans[written % len(spans)], spans[written % len(spans)])
        try:
            r = d + datetime.timedelta(days=n)
        except OverflowError:
            continue
        if not in_range(r):
            continue
        out.append(f"add {fmt(d)} {n} {fmt(r)}")
        written += 1
    written = 0
    while written < 4000:
        y, m, d = rng.randint(1583, 9990), rng.randint(-40, 52), rng.randint(-900, 900)
        try:
            r = normalized(y, m, d)
        except (OverflowError, ValueError):
            continue
        if not in_range(r) or y + (m - 1) // 12 < 1583:
            continue
        out.append(f"norm {y} {m} {d} {fmt(r)}")
        written += 1
    written = 0
    while written < 3000:
        a = random_date(rng)
        dy, dm, dd = rng.randint(0, 60), rng.randint(-30, 30), rng.randint(-400, 400)
        sign = rng.choice([1, -1])
        try:
            r = normalized(a.year + sign * dy, a.month + sign * dm, a.day + sign * dd)
        except (OverflowError, ValueError):
            continue
        if not in_range(r) or a.year + sign * dy + (a.month + sign * dm - 1) // 12 < 1583:
            continue
        op = "addf" if sign > 0 else "subf"
        out.append(f"{op} {fmt(a)} {dy} {dm} {dd} {fmt(r)}")
        written += 1
    for i in range(3000):
        a = random_date(rng)
        # Every third pair close together, so equal years and months occur.
        b = random_date(rng) if i % 3 else a + datetime.timedelta(days=rng.randint(-40, 40))
        if not in_range(b):
            b = a
        sign = (a > b) - (a < b)
        out.append(f"cmp {fmt(a)} {fmt(b)} {sign}")
    for _ in range(2000):
        d = random_date(rng, LOW + datetime.timedelta(days=7))
        monday = d - datetime.timedelta(days=d.weekday())
        out.append(f"week {fmt(d)} {d.weekday()} {fmt(monday)}")
    path.write_text("\n".join(out) + "\n")


def f32(x):
    return float(np.float32(x))


def write_tables(path):
    rng = np.random.default_rng(2105)
    eps = float(np.finfo(np.float32).eps)
    lines = []
    for case in range(400):
        n = int(rng.integers(2, 40))
        dx = f32(10 ** rng.uniform(-2, 2))
        start = f32(rng.uniform(-500, 500))
        values = [f32(v) for v in rng.uniform(-1000, 1000, n)]
        extrapolate = case % 2
        lines.append(f"table {n} {extrapolate} {dx:.9g} {start:.9g} " + " ".join(f"{v:.9g}" for v in values))
        xp = np.array([start + i * dx for i in range(n)], dtype=np.float64)
        fp = np.array(values, dtype=np.float64)
        end = xp[-1]
        slope_max = float(np.max(np.abs(np.diff(fp)))) / dx
        xs = list(rng.uniform(start, end, 30))
        xs += [start + i * dx for i in rng.integers(0, n, 6)]
        xs += list(rng.uniform(start - 3 * n * dx, start, 8)) + list(rng.uniform(end, end + 3 * n * dx, 8))
        for x in xs:
            x = f32(x)
            if start <= x <= end or not extrapolate:
                expected = float(np.interp(x, xp, fp))
            elif x < start:
                expected = fp[0] + (x - start) * (fp[1] - fp[0]) / dx
            else:
                expected = fp[-1] + (x - end) * (fp[-1] - fp[-2]) / dx
            # The table works in floats: the rounding of x - StartX, of i * DeltaX
            # and of their difference moves the result by the slope times a few
            # float steps of the distance from StartX, plus the rounding of the
            # values themselves.
            scale = abs(x - start) + n * dx
            tol = 8 * eps * (float(np.max(np.abs(fp))) + abs(expected) + slope_max * scale)
            lines.append(f"x {x:.9g} {expected:.17g} {tol:.6g}")
    path.write_text("\n".join(lines) + "\n")


BLEND = ["ZERO", "ONE", "ADD", "MODULATE", "MODULATE_AND_ADD_SRC", "MODULATE_AND_ADD_DST", "MODULATE_MUL_2",
         "MODULATE_INV_SRC", "MODULATE_INV_DST", "BLEND_SRC_ALPHA", "BLEND_DST_ALPHA", "BLEND_INV_SRC_ALPHA",
         "BLEND_INV_DST_ALPHA", "BLEND_SRC_ALPHA_ADD_DST", "BLEND_INV_SRC_ALPHA_ADD_SRC"]
STAGE = ["NO_OP", "TEXTURE", "DIFFUSE", "SPECULAR", "TEXTURE_ADD_CURRENT", "TEXTURE_ADD_DIFFUSE",
         "TEXTURE_ADD_SPECULAR", "TEXTURE_MODULATE_CURRENT", "TEXTURE_MODULATE_DIFFUSE", "TEXTURE_MODULATE_SPECULAR",
         "TEXTURE_BLEND_TEXTURE_ALPHA", "TEXTURE_BLEND_CURRENT_ALPHA", "BUMPMAP", "TRANSPARENCY"]
CULL = ["NO_CULL", "COUNTERCLOCKWISE", "CLOCKWISE"]

MATERIALS = [
    ("Hull", 0, {
        "LightEnabled": "TRUE", "FogEnabled": "true", "DepthBufferCheck": "TRUE", "DepthBufferWrite": "1",
        "PriorityLevel": "2", "AmbientColor": "0.2,0.3,0.4", "DiffuseColor": "1.5,0.5,-1",
        "SpecularColor": "0.9,0.8", "SpecularLevel": "0.75", "SpecularPower": "12", "ZBufferOffset": "-3.9",
        "CullMode": "counterclockwise", "BlendOp": "blend_src_alpha", "NumTextureStages": "2",
        "TextureStage[01].TextureName": "hull_a.tga", "TextureStage[01].FilterEnabled": "TRUE",
        "TextureStage[01].TileU": "TRUE", "TextureStage[01].StageColorOp": "TEXTURE_MODULATE_DIFFUSE",
        "TextureStage[01].StageAlphaOp": "TEXTURE",
        "TextureStage[02].TextureName": "hull_detail.tga", "TextureStage[02].MipMap": "FALSE",
        "TextureStage[02].MirrorV": "TRUE", "TextureStage[02].ReflectionMapping": "TRUE",
        "TextureStage[02].StageColorOp": "texture_add_current", "TextureStage[02].StageAlphaOp": "NOT_A_WORD",
    }),
    ("Glass", 1, {
        "UseEffectShader": "TRUE", "EffectShaderName": "glass.fx", "AlphaTestEnabled": "TRUE",
        "RenderedInOrder": "TRUE", "UseLightLevel": "TRUE", "SpecularEnabled": "TRUE", "EmissiveEnabled": "TRUE",
        "PriorityLevel": "7", "EmissiveColor": "0.1,0.1,0.1", "Transparency": "0.5", "Reflectivity": "0.25",
        "BlendOp": "BLEND_INV_SRC_ALPHA_ADD_SRC", "CullMode": "CLOCKWISE", "NumTextureStages": "9",
        **{f"TextureStage[{i:02d}].TextureName": f"layer{i}.tga" for i in range(1, 9)},
        **{f"TextureStage[{i:02d}].SpecularMapping": "TRUE" for i in range(1, 9)},
    }),
    ("GlassNoShader", 0, {
        "UseEffectShader": "TRUE", "EffectShaderName": "glass.fx", "PriorityLevel": "-4",
        "BlendOp": "modulate_mul_2", "NumTextureStages": "12",
        **{f"TextureStage[{i:02d}].TextureName": f"layer{i}.tga" for i in range(1, 9)},
        "TextureStage[08].StageColorOp": "BUMPMAP",
    }),
    ("Bare", 0, {"PriorityLevel": "1", "NumTextureStages": "-2", "BlendOp": "ADD"}),
]


def clamp01(text):
    v = float(text)
    return 0.0 if v <= 0 else 1.0 if v >= 1 else v


def color(keys, key):
    parts = keys.get(key, "").split(",")
    return [clamp01(p) for p in parts[:3]] if len(parts) >= 3 else [0.0, 0.0, 0.0]


def truth(keys, key, default):
    text = keys.get(key)
    if text is None:
        return default
    if text.upper() == "TRUE":
        return True
    if text.upper() == "FALSE":
        return False
    return int(text) != 0


def word(keys, key, words):
    text = keys.get(key, "").upper()
    return words.index(text) if text in words else 0


def pack_material(keys, allow_shader):
    flags = 0
    shader = allow_shader and truth(keys, "UseEffectShader", False)
    for bit, key in [(0x1, "LightEnabled"), (0x2, "SpecularEnabled"), (0x4, "EmissiveEnabled"), (0x8, "FogEnabled"),
                     (0x10, "DepthBufferCheck"), (0x20, "DepthBufferWrite"), (0x40, "RenderedInOrder"),
                     (0x80, "UseLightLevel"), (0x100, "AlphaTestEnabled")]:
        if truth(keys, key, False):
            flags |= bit
    level = int(keys.get("PriorityLevel", "0"))
    flags |= 0x10000 if level <= 0 else 0x20000 if level == 1 else 0x40000 if level == 2 else 0x140000
    if shader:
        flags |= 0x1000000
    count = int(keys.get("NumTextureStages", "0"))
    count = 0 if count < 0 else min(count, 7 if shader else 8)
    blend = word(keys, "BlendOp", BLEND)
    rec = struct.pack("<I", flags)
    for key in ["AmbientColor", "DiffuseColor", "SpecularColor", "EmissiveColor"]:
        rec += struct.pack("<3f", *color(keys, key))
    rec += struct.pack("<4f", float(keys.get("SpecularLevel", "1")), float(keys.get("SpecularPower", "0")),
                       float(keys.get("Reflectivity", "0")), float(keys.get("Transparency", "0")))
    rec += struct.pack("<4h", int(float(keys.get("ZBufferOffset", "0"))), word(keys, "CullMode", CULL), blend, count)
    for i in range(1, 9):
        p = f"TextureStage[{i:02d}]."
        name = b""
        stage_flags = 0
        color_op = alpha_op = 0
        if i <= count:
            name = keys.get(p + "TextureName", "").encode()[:63]
            for bit, key, default in [(0x1, "FilterEnabled", False), (0x2, "MipMap", True), (0x4, "TileU", False),
                                      (0x8, "TileV", False), (0x10, "MirrorU", False), (0x20, "MirrorV", False),
                                      (0x10000, "ReflectionMapping", False), (0x20000, "SpecularMapping", False)]:
                if truth(keys, p + key, default):
                    stage_flags |= bit
            color_op, alpha_op = word(keys, p + "StageColorOp", STAGE), word(keys, p + "StageAlphaOp", STAGE)
        if i == 8 and shader:
            name = keys.get("EffectShaderName", "").encode()[:63]
        rec += struct.pack("<64siIhh", name, -1, stage_flags, color_op, alpha_op)
    for limit in [1, 2, 4, 8]:
        used = min(limit, count)
        stages = bytes(range(used)) + b"\xff" * (8 - used)
        rec += struct.pack("<i", 1) + struct.pack("<hh8s", blend, used, stages)
        rec += struct.pack("<hh8s", 0, 0, b"\xff" * 8) * 3
    rec += struct.pack("<i", -1)
    assert len(rec) == 896, len(rec)
    return rec


def write_material(path):
    lines = []
    for name, allow, keys in MATERIALS:
        lines.append(f"material\t{name}\t{allow}")
        for key, value in keys.items():
            lines.append(f"key\t{key}\t{value}")
        lines.append("record\t" + pack_material(keys, allow).hex())
    path.write_text("\n".join(lines) + "\n")


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write_dates(out / "dates.txt")
    write_tables(out / "tables.txt")
    write_material(out / "material.txt")


if __name__ == "__main__":
    main()
