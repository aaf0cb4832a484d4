"""The briefing's date-time groups by Python's datetime: the time 4 hours before the start,
written DDHH00Z, the month's short name upper-cased and the year's last two digits."""
import datetime
import sys

starts = [
    (1972, 6, 15, 10, 30), (1972, 6, 10, 2, 0), (1972, 6, 10, 14, 30), (1972, 6, 10, 4, 0),
    (1972, 6, 10, 3, 59), (1972, 3, 1, 1, 15), (1972, 1, 1, 0, 0), (1973, 3, 1, 3, 0),
    (1972, 12, 31, 23, 59), (1999, 12, 1, 2, 0), (2000, 3, 1, 0, 30),
]
with open(sys.argv[1], "w") as out:
    for y, m, d, h, n in starts:
        t = datetime.datetime(y, m, d, h, n) - datetime.timedelta(hours=4)
        out.write("%d %d %d %d %d %s\n" % (y, m, d, h, n, t.strftime("%d%H00Z %b %y").upper().replace(" ", "_")))
