#!/usr/bin/env python3
"""Random pairs of catalogs, written by the tests' own catalog writer, through Mender2.

For each pair: create the patch from the old catalog to the new one (with a difference list
that sometimes names files already), check every record of the patch and the list against
what the two catalogs hold, apply the patch to a copy of the old catalog beside it, and
compare the result with the new catalog byte for byte with cmp. A second apply must find the
catalog up to date and leave it alone.

    random_pairs.py MENDER2 WORK_FOLDER [--pairs 20] [--seed 1]
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalog_writer  # noqa: E402

EXTENSIONS = ["ini", "LOD", "Dds", "", "tar.gz", "STR", "wav", "x"]
LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"


def random_name(rng, taken):
    while True:
        length = 250 if rng.random() < 0.03 else rng.randint(1, 12)
        stem = "".join(rng.choice(LETTERS) for _ in range(length))
        ext = rng.choice(EXTENSIONS)
        name = stem + ("." + ext if ext else "")
        if len(name) <= 258 and name.upper() not in taken:
            taken.add(name.upper())
            return name


def random_data(rng):
    roll = rng.random()
    if roll < 0.08:
        return b""
    size = rng.randint(100_000, 300_000) if roll > 0.95 else rng.randint(1, 3000)
    return rng.randbytes(size)


def changed_copy(rng, data):
    if not data:
        return b"\x01"
    at = rng.randrange(len(data))
    return data[:at] + bytes([data[at] ^ (1 + rng.randrange(255))]) + data[at + 1:]


def make_pair(rng):
    taken = set()
    old = [(random_name(rng, taken), random_data(rng)) for _ in range(rng.randint(0, 30))]
    new = []
    for name, data in old:
        roll = rng.random()
        if roll < 0.55:
            new.append((name, data))
        elif roll < 0.67:
            new.append((name, changed_copy(rng, data)))  # same size, one byte differs
        elif roll < 0.77:
            new.append((name, data + rng.randbytes(rng.randint(1, 50))))
        elif roll < 0.82:
            new.append((name.swapcase(), data))  # the same file to the catalogs
        # else: gone from the new release
    for _ in range(rng.randint(0, 6)):
        new.append((random_name(rng, taken), random_data(rng)))
    if rng.random() < 0.5:
        new.sort(key=lambda f: f[0].upper())
    else:
        rng.shuffle(new)
    return old, new


def write(path, files, rng):
    extensions = []
    for name, _ in files:
        ext = catalog_writer.extension(name)
        if ext.upper() not in [e.upper() for e in extensions]:
            extensions.append(ext if rng.random() < 0.5 else ext.upper())
    rng.shuffle(extensions)
    if rng.random() < 0.2:
        extensions.append("UNUSED")
    gap = rng.randbytes(rng.randint(1, 16)) if rng.random() < 0.25 else b""
    catalog_writer.write_catalog(path, files, extensions, gap)


def run(mender, cwd, *arguments):
    return subprocess.run([mender, *arguments], cwd=cwd, capture_output=True, text=True, timeout=120)


def check_patch(patch_path, old, new, listed, title):
    """The patch's head and records against the catalogs: code 1 exactly for the files the
    list names, the old catalog lacks or holds with other bytes."""
    with open(patch_path, "rb") as source:
        raw = source.read()
    problems = []
    if raw[:16] != b"PAT" + bytes(13):
        problems.append("magic")
    count, _extensions, total = struct.unpack_from("<iii", raw, 16)
    if count != len(new) or total != sum(len(d) for _, d in new):
        problems.append("counts")
    if raw[28:288].split(b"\0")[0].decode("latin-1") != title:
        problems.append("title")
    directory_length = struct.unpack_from("<i", raw, 292)[0]
    at = 296 + directory_length
    old_by_name = {name.upper(): data for name, data in old}
    changed = []
    for name, data in new:
        key = name.upper()
        (code,) = struct.unpack_from("<i", raw, at)
        at += 4
        expect = 1 if key in listed or old_by_name.get(key) != data else 0
        if code != expect:
            problems.append("%s: code %d, expected %d" % (name, code, expect))
            return problems, changed
        if code == 1:
            (size,) = struct.unpack_from("<i", raw, at)
            if raw[at + 4:at + 4 + size] != data:
                problems.append("%s: data" % name)
            at += 4 + size
            changed.append(key)
        else:
            if raw[at:at + 260].split(b"\0")[0].decode("latin-1") != key:
                problems.append("%s: name field" % name)
            at += 260
    if at != len(raw):
        problems.append("%d bytes after the last record" % (len(raw) - at))
    return problems, changed


def one_pair(mender, work, index, seed):
    rng = random.Random(seed * 1000 + index)
    folder = os.path.join(work, "pair%02d" % index)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "release"))
    os.makedirs(os.path.join(folder, "players"))
    old, new = make_pair(rng)
    title = rng.choice(["Data", "MENU.V2", "terrain_%d" % index])
    old_path = os.path.join(folder, "release", title + ".cat")
    new_path = os.path.join(folder, "release", "next.cat")
    write(old_path, old, rng)
    write(new_path, new, rng)
    listed = set()
    list_path = os.path.join(folder, "release", "changes.lst")
    if new and rng.random() < 0.4:
        listed = {rng.choice(new)[0].upper() for _ in range(rng.randint(1, 3))}
        ending = rng.choice(["\r\n", "\n", "\r"])
        with open(list_path, "w", newline="") as out:
            out.write("".join(name + ending for name in sorted(listed)))
    patch_path = os.path.join(folder, "players", "update.pat")

    failures = []
    made = run(mender, folder, "create", "--src", old_path, "--dst", new_path, "--patch", patch_path,
               "--diff", list_path)
    if made.returncode != 0:
        return ["create failed: " + made.stderr[-500:]]
    problems, changed = check_patch(patch_path, old, new, listed, title)
    failures += problems
    with open(list_path, "rb") as source:
        if source.read() != b"".join(name.encode("latin-1") + b"\r\n" for name in changed):
            failures.append("the difference list does not name the changed files")

    target = os.path.join(folder, "players", title + ".cat")
    shutil.copyfile(old_path, target)
    applied = run(mender, folder, "apply", patch_path)
    if applied.returncode != 0:
        return failures + ["apply failed: " + applied.stderr[-500:]]
    if subprocess.run(["cmp", "-s", target, new_path]).returncode != 0:
        failures.append("the patched catalog differs from the new one (cmp)")
    if catalog_writer.read_catalog(target) != [(n.upper(), d) for n, d in new]:
        failures.append("the patched catalog's files differ")
    before = os.stat(target)
    again = run(mender, folder, "apply", patch_path)
    after = os.stat(target)
    if again.returncode != 0 or "is already up to date!" not in again.stderr:
        failures.append("the second apply did not find the catalog up to date")
    if (before.st_ino, before.st_mtime_ns) != (after.st_ino, after.st_mtime_ns):
        failures.append("the second apply touched the catalog")
    if failures:
        return ["pair %d (%d old files, %d new): %s" % (index, len(old), len(new), f) for f in failures]
    shutil.rmtree(folder)
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mender")
    parser.add_argument("work")
    parser.add_argument("--pairs", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    options = parser.parse_args()
    os.makedirs(options.work, exist_ok=True)
    failures = []
    for index in range(options.pairs):
        failures += one_pair(os.path.abspath(options.mender), options.work, index, options.seed)
    for failure in failures:
        print(failure)
    print("%d pairs, %d failures" % (options.pairs, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
