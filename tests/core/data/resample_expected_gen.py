# Writes resample_expected.txt: expected results of small resamples by resample_reference.py.
# Usage: python3 resample_expected_gen.py resample_expected.txt
import sys
from resample_reference import *
def pattern(kind, w, h, p, maxv):
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            for s in range(p):
                if kind == 'ramp':
                    row.append((x*37 + y*91 + s*53 + 11) % 256 if maxv == 255 else (x*5471 + y*9187 + s*3061 + 17) % 32769)
                elif kind == 'step':
                    row.append(maxv if x >= w // 2 else 0)
                else:
                    row.append(maxv if (x + y + s) % 2 else 0)
        rows.append(row)
    return rows
cases = []
for bits in (8, 16):
    for code in (1, 2, 3, 4):
        for (sw, sh, p, dw, dh) in [(1,1,1,3,2), (1,1,3,1,1), (2,2,3,5,3), (2,2,1,1,1), (4,4,1,2,2), (4,4,4,7,7), (7,5,4,3,2), (5,3,3,8,6)]:
            for kind in ('ramp', 'checker'):
                cases.append((bits, code, kind, sw, sh, p, dw, dh))
for bits in (8, 16):
    for code in (2, 3):
        cases.append((bits, code, 'step', 6, 2, 1, 15, 2))
out = []
clamps = set()
for (bits, code, kind, sw, sh, p, dw, dh) in cases:
    maxv = 255 if bits == 8 else 32768
    src = pattern(kind, sw, sh, p, maxv)
    res = resample(src, sw, sh, p, dw, dh, code, maxv)
    flat = [v for r in res for v in r]
    if kind == 'step':
        import resample_reference as R
        big = R.resample(src, sw, sh, p, dw, dh, code, 10**9)
        clamps.add((bits, code, max(v for r in big for v in r)))
    out.append(f"{bits} {code} {kind} {sw} {sh} {p} {dw} {dh} : " + " ".join(map(str, flat)))
open(sys.argv[1], 'w').write("# bits code pattern sourceWidth sourceHeight samples destinationWidth destinationHeight : samples row by row\n" + "\n".join(out) + "\n")
print(len(out), 'cases; largest unclamped step results:', clamps)
