"""Checks FM.out against the trace's printf formats, with Python's % operator as the reference:
every line must be the step's head, one part per component and the step's tail, and each part
must read back, number for number, as % formats those numbers.

usage: check_trace.py FILE COMPONENTS   (exit 0 when every line matches)
"""
import math
import re
import sys

HEAD = "V[\t%6.2f\t%6.2f\t%6.2f\t] R(\t%5.2f\t%5.2f\t%5.2f\t)"
COMPONENT = ("|%2d \t%5.2f\t%5.2f\t%6.2f\t%3.1f\t%4.2f\t<\t%5.3f\t%5.3f\t> F[\t%4.0f\t%5.0f\t%6.0f\t]"
             " M(\t%5.0f\t%6.0f\t%5.0f\t)")
TAIL = "| T F[\t%5.0f\t%5.0f\t%6.0f\t] M(\t%5.0f\t%5.0f\t%5.0f\t)\n"

CONVERSION = re.compile(r"%(\d+)(?:\.(\d+))?([df])")


def pattern(fmt):
    """A regex with one group per conversion, for the text the format makes."""
    out, at = "", 0
    for m in CONVERSION.finditer(fmt):
        out += re.escape(fmt[at:m.start()])
        out += r"(\s*-?\d+)" if m.group(3) == "d" else r"(\s*-?\d+(?:\.\d*)?)"
        at = m.end()
    return out + re.escape(fmt[at:])


def kinds(fmt):
    return [m.group(3) for m in CONVERSION.finditer(fmt)]


def check_part(fmt, match):
    values = [int(v) if k == "d" else float(v) for v, k in zip(match.groups(), kinds(fmt))]
    if any(isinstance(v, float) and not math.isfinite(v) for v in values):
        return "a value is not finite"
    again = fmt % tuple(values)
    return None if again == match.group(0) else "reads back as %r" % again


def main():
    path, components = sys.argv[1], int(sys.argv[2])
    line_re = re.compile("(%s)((?:%s){%d})(%s)" % (pattern(HEAD), pattern(COMPONENT), components, pattern(TAIL)))
    head_re, comp_re, tail_re = re.compile(pattern(HEAD)), re.compile(pattern(COMPONENT)), re.compile(pattern(TAIL))
    with open(path, newline="") as f:
        lines = f.read().splitlines(keepends=True)
    if not lines:
        print("no lines")
        return 1
    for n, line in enumerate(lines, 1):
        whole = line_re.fullmatch(line)
        if not whole:
            print("line %d does not have the trace's form: %r" % (n, line[:160]))
            return 1
        at = 0
        for regex, fmt in [(head_re, HEAD)] + [(comp_re, COMPONENT)] * components + [(tail_re, TAIL)]:
            m = regex.match(line, at)
            problem = check_part(fmt, m)
            if problem:
                print("line %d, at column %d: %s" % (n, at, problem))
                return 1
            at = m.end()
    print("%d lines match" % len(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
