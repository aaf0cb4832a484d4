"""A catalog (.cat) writer and reader of the tests' own, written from the format alone.

Layout, every integer 32-bit little-endian and signed:
  0   4 bytes   "CAT" and a zero byte
  4   12 bytes  reserved, zero
  16  int32     file count F
  20  int32     extension count E
  24  int32     size of all file data together
  28  F entries {int32 offset of the file's data, int32 name length L counting
      its zero, L bytes of name}, then E entries {int32 length counting the
      zero, the extension without its dot}
  then the files' data in directory order, without gaps, from the first
  entry's offset on.
"""

import struct


def _text(value):
    raw = value.encode("latin-1") + b"\0"
    if len(raw) >= 260:
        raise ValueError("a name of the catalog stays below 260 bytes with its zero: %r" % value)
    return struct.pack("<i", len(raw)) + raw


def extension(name):
    dot = name.rfind(".")
    return "" if dot < 0 else name[dot + 1:]


def write_catalog(path, files, extensions=None, gap=b""):
    """files: (name, bytes) in directory order. extensions: the extension list as written
    (every extension that occurs, any case, any order; the empty one for names without);
    by default the upper-cased extensions in order of first use. gap: bytes between the
    directory and the first file's data."""
    if extensions is None:
        extensions = []
        for name, _ in files:
            ext = extension(name).upper()
            if ext not in extensions:
                extensions.append(ext)
    directory = 28 + sum(8 + len(name.encode("latin-1")) + 1 for name, _ in files)
    directory += sum(4 + len(ext.encode("latin-1")) + 1 for ext in extensions)
    offset = directory + len(gap)
    entries = b""
    for name, data in files:
        entries += struct.pack("<i", offset) + _text(name)
        offset += len(data)
    total = sum(len(data) for _, data in files)
    head = b"CAT\0" + bytes(12) + struct.pack("<iii", len(files), len(extensions), total)
    body = head + entries + b"".join(_text(ext) for ext in extensions) + gap
    assert len(body) == directory + len(gap)
    with open(path, "wb") as out:
        out.write(body)
        for _, data in files:
            out.write(data)


def read_catalog(path):
    """The files of a catalog as (upper-cased name, bytes) in directory order."""
    with open(path, "rb") as source:
        raw = source.read()
    if raw[:4].rstrip(b"\0").upper() != b"CAT":
        raise ValueError("%s is not a catalog" % path)
    count, extensions, total = struct.unpack_from("<iii", raw, 16)
    at = 28
    entries = []
    for _ in range(count):
        offset, length = struct.unpack_from("<ii", raw, at)
        name = raw[at + 8:at + 8 + length].split(b"\0")[0].decode("latin-1").upper()
        entries.append((offset, name))
        at += 8 + length
    files = []
    for i, (offset, name) in enumerate(entries):
        end = entries[i + 1][0] if i + 1 < len(entries) else entries[0][0] + total
        files.append((name, raw[offset:end]))
    return files
