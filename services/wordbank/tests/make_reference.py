"""Writes the date and time texts that Python's datetime.strftime gives in the C
locale (English month names, AM/PM), for the text manager's format styles."""
import datetime
import os
import sys

# style -> strftime pattern that gives the same text
DATE_STYLES = {0: "%-m/%-d/%y", 1: "%-m/%-d", 2: "%b %-d, %y", 3: "%b %-d", 4: "%B %d, %Y", 5: "%B %d",
               6: "%d %B %Y", 7: "%b", 8: "%B %Y", 9: "%b %Y", 10: "%-m/%y"}
TIME_STYLES = {0: "%-I:%M %p", 1: "%H:%M", 2: "%H:%M:%S"}

out = sys.argv[1]
os.makedirs(os.path.dirname(out), exist_ok=True)
with open(out, "w") as f:
    day = datetime.date(1998, 11, 20)
    while day < datetime.date(2031, 3, 1):
        for style, pattern in DATE_STYLES.items():
            f.write("D %d %d %d %d|%s\n" % (day.year, day.month, day.day, style, day.strftime(pattern)))
        day += datetime.timedelta(days=37)
    for hour in range(24):
        for minute in (0, 5, 30, 59):
            t = datetime.time(hour, minute, (hour * 7 + minute) % 60)
            for style, pattern in TIME_STYLES.items():
                f.write("T %d %d %d %d|%s\n" % (t.hour, t.minute, t.second, style, t.strftime(pattern)))
