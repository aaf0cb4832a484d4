# The pilot record's rating of a table of statistics, in numpy float32 throughout:
# A = 4.5 ln(K1 + K2) + (K1 <= 5 ? 2 K1 : 10) + 0.5 K3 - P in 0..30 (block two 0..50),
# B = 2 ln(hours) when hours > 1 in 0..10, C = 30 S / M (x 0.1 M below ten) in 0..30,
# D = 7 ln(H) (+10 when H > 0) for block one when G > 0 in 0..20, E = 10 - L (x 0.1 M below
# ten) in 0..10. A line per case: the inputs, then the rating.
import sys

import numpy as np

f = np.float32
CASES = [
    # block, K1, K2, K3, P, hours, M, S, G, H, L
    (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),      # a fresh pilot: 0 %
    (0, 0, 0, 0, 0, 20, 10, 10, 0, 0, 0),   # 46 %
    (0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    (0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    (0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    (1, 30, 20, 8, 0, 0, 0, 0, 3, 2, 0),    # block two reaches 50, G and H never count
    (0, 30, 20, 8, 0, 0, 0, 0, 3, 2, 0),
    (0, 2, 1, 3, 1, 7, 6, 4, 2, 1, 2),
    (0, 1, 0, 0, 3, 1, 3, 1, 1, 0, 12),
    (1, 3, 9, 1, 0, 300, 40, 31, 0, 0, 4),
]


def clamp(v, lo, hi):
    if not v > lo:
        return f(lo)
    return f(min(v, f(hi)))


with np.errstate(divide="ignore", invalid="ignore"):
    out = []
    for c in CASES:
        block, k1, k2, k3, p, hours, m, s, g, h, l = c
        a = f(4.5) * np.log(f(k1) + f(k2)) + (f(2) * f(k1) if k1 <= 5 else f(10)) + f(0.5) * f(k3) - f(p)
        a = clamp(a, 0, 30 if block == 0 else 50)
        b = clamp(f(2) * np.log(f(hours)), 0, 10) if hours > 1 else f(0)
        cc = f(0)
        if m > 0:
            cc = f(30) * f(s) / f(m)
            if m < 10:
                cc = cc * (f(0.1) * f(m))
            cc = clamp(cc, 0, 30)
        d = f(0)
        if block == 0 and g > 0:
            d = f(7) * np.log(f(h))
            if h > 0:
                d = d + f(10)
            d = clamp(d, 0, 20)
        e = f(10) - f(l)
        if m < 10:
            e = e * (f(0.1) * f(m))
        e = clamp(e, 0, 10)
        r = f(f(f(f(a + b) + cc) + d) + e)
        out.append(" ".join(str(v) for v in c) + " %.6f\n" % r)
with open(sys.argv[1], "w") as fh:
    fh.writelines(out)
