"""Writes the medal screens' pilot career files (.plt) with Python's struct, from the career
file's table: the 544-byte header (version 3, rank, callsign, names, counts at 520 and 524),
no service entries, then the award entries as eleven length-prefixed texts each."""
import os
import struct
import sys

AWARD_FIELDS = ("medal", "pilot", "service", "aircraft", "target", "home", "squadron", "date",
                "citation", "image", "background")


def header(callsign, last, first, awards):
    h = bytearray(544)
    struct.pack_into("<ihhi", h, 0, 3, 0, 2, 1500)
    for offset, text in ((80, callsign), (144, "BLUE"), (208, last), (272, first)):
        raw = text.encode("latin-1")
        h[offset:offset + len(raw)] = raw
    struct.pack_into("<ii", h, 520, 0, awards)
    return bytes(h)


def text(value):
    raw = value.encode("latin-1") + b"\0"
    return struct.pack("<i", len(raw)) + raw


def award(**fields):
    return b"".join(text(fields.get(name, "")) for name in AWARD_FIELDS)


def medal(n, medal_name, date, citation="Cross.txt", image="Medal1.bmp", background=""):
    return award(medal=medal_name, pilot="Aino Virta", service="Blue Air Force", aircraft="Tiira",
                 target="Harjula, North Coast", home="Harjuranta Field, Harjuranta", squadron="No. %d Squadron" % n,
                 date=date, citation=citation, image=image, background=background)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "none": header("Kettu", "Virta", "Aino", 0),
        # Oldest first in the file; the list shows them newest first.
        "three": header("Kettu", "Virta", "Aino", 3)
        + medal(1, "Wings", "03/01/1979", citation="Wings.txt", image="Medal2.bmp")
        + medal(2, "Cross of Valour", "04/12/1979", background="MedalBackground.bmp")
        + medal(3, "Star", "05/10/1979", citation="..\\Outside.txt", image="C:Medal1.bmp",
                background="..\\MedalBackground.bmp"),
        # The newest award a mission added: the cross with its background.
        "award": header("Kettu", "Virta", "Aino", 2)
        + medal(1, "Wings", "03/01/1979", citation="Wings.txt", image="Medal2.bmp")
        + medal(4, "Cross of Valour", "05/10/1979", background="MedalBackground.bmp"),
        # The second award's medal name has the length 0: the whole list is unreadable.
        "damaged": header("Kettu", "Virta", "Aino", 2) + medal(1, "Wings", "03/01/1979")
        + struct.pack("<i", 0),
        # BLUE's two sample medals, as a mission gives them: the cross is the newest.
        "sample": header("Kettu", "Virta", "Aino", 2)
        + medal(3, "Pilot's Wings", "03/01/1979", citation="BlueWings.txt", image="BlueWings.bmp",
                background="BlueMedalCase.bmp")
        + medal(3, "Cross of Valour", "05/10/1979", citation="BlueCross.txt", image="BlueCross.bmp",
                background="BlueMedalCase.bmp"),
        # A callsign that fills its 64 bytes without a terminator.
        "fullcall": header("K" * 64, "Virta", "Aino", 0),
    }
    for name, data in files.items():
        with open(os.path.join(out, name + ".plt"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
