# Reads AircraftList.dat with Python's struct and prints one line a record:
# name|full name|first year|last year|mask.
import struct
import sys

data = open(sys.argv[1], "rb").read()
(count,) = struct.unpack_from("<i", data, 0)
print(count, len(data))
for i in range(count):
    name, full, first, last, mask = struct.unpack_from("<64s128siii", data, 4 + 204 * i)
    print("%s|%s|%d|%d|%d" % (name.rstrip(b"\0").decode(), full.rstrip(b"\0").decode(), first, last, mask))
