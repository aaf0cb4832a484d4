# Reads a pilot folder as the career-file layout has it, with Python's struct and configparser:
# the pilot list's sections, then each .plt's header fields and its size. One line per item; with
# a third argument "stats", each .plt's career counters follow on a line of their own.
import configparser
import os
import struct
import sys

folder, listfile = sys.argv[1], sys.argv[2]
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
with open(listfile, encoding="latin-1") as f:
    ini.read_string(f.read())
print("current", ini.get("CurrentPilot", "PilotID", fallback="none"))
n = 1
while ini.has_section("Pilot%03d" % n):
    s = ini["Pilot%03d" % n]
    print("Pilot%03d" % n, s.get("PilotID"), s.get("Filename"), s.get("DisplayName", ""))
    n += 1


def text(b):
    return b.split(b"\0", 1)[0].decode("latin-1")


for name in sorted(os.listdir(folder)):
    if not name.lower().endswith(".plt"):
        continue
    data = open(os.path.join(folder, name), "rb").read()
    if len(data) < 544:
        print(name, len(data), "short")
        continue
    version, reserved, rank, score = struct.unpack_from("<ihhi", data, 0)
    callsign, service, last, first = (text(data[o:o + 64]) for o in (80, 144, 208, 272))
    stats = struct.unpack_from("<ihhihhhhhhhhh", data, 336)
    services, awards = struct.unpack_from("<ii", data, 520)
    zero = all(b == 0 for b in data[12:80]) and all(b == 0 for b in data[428:520]) and all(b == 0 for b in data[528:544])
    print(name, len(data), version, rank, score, "|%s|%s|%s|%s|" % (last, first, callsign, service),
          sum(abs(v) for v in stats), services, awards, "zeroed" if zero else "reserved-set")
    if len(sys.argv) > 3 and sys.argv[3] == "stats":
        career, missions, successes = stats[0], stats[1], stats[2]
        hours, minutes, seconds, air, ground, lost, targets, friendly = stats[4:12]
        print(name, "career", career, "missions", missions, "successes", successes, "time %d:%02d:%02d" % (hours, minutes, seconds),
              "air", air, "ground", ground, "lost", lost, "targets", targets, "friendly", friendly,
              "aircraft", text(data[364:428]))
