#!/usr/bin/python3
"""Expected samples of tests/engine/DyeStripsTest.cpp (UnusualFiltersAndDyesInEverySextant): each strip's
level through its six colour filters and the additive or subtractive print in the three dyes, one pixel
in each sextant of the hue circle, in single precision.

Run: tests/engine/reference/dye_strips.py (needs python3-numpy); prints each case's samples.
"""

from float32 import clamp, f32, show9

Sextants = [0.8, 0.3, 0.1, 0.6, 0.7, 0.2, 0.1, 0.9, 0.4, 0.2, 0.5, 0.95, 0.7, 0.1, 0.8, 0.9, 0.05, 0.3]
# Filters of strips 1 to 3 in the order red, yellow, green, cyan, blue, magenta, and the dyes.
Filters = [[80, 120, -20, 10, 0, 55], [30, 100, 90, -40, 15, 0], [0, 5, 20, 100, 140, 70]]
Dyes = [(240, 30, 10), (20, 200, 60), (35, 40, 230)]


def hue_weights(r, g, b):
    """The weights of red, yellow, green, cyan, blue and magenta between which the pixel's hue lies."""
    mn, mx = min(r, min(g, b)), max(r, max(g, b))
    delta = mx - mn
    if float(delta) <= 1e-07:
        h = f32(0)
    else:
        h = (g - b) / delta if r == mx else (b - r) / delta + 2 if g == mx else (r - g) / delta + 4
        h = h / 6
        h = h + 1 if h < 0 else h
    w = [f32(0)] * 6
    if h < f32(0.16666667):
        w[0], w[1] = r - g, g - b
    elif h < f32(0.33333334):
        w[1], w[2] = r - b, g - r
    elif h < f32(0.5):
        w[2], w[3] = g - b, b - r
    elif h < f32(0.66666669):
        w[3], w[4] = g - r, b - g
    elif h < f32(0.83333331):
        w[4], w[5] = b - r, r - g
    else:
        w[0], w[5] = r - b, b - g
    return mx, w


def dye_strips(samples, additive, enabled):
    factors = [[f32(1) - f32(v) * f32(0.01) for v in strip] for strip in Filters]
    dyes = [[f32(c) / f32(255) for c in dye] for dye in Dyes]
    out = []
    for i in range(0, len(samples), 3):
        mx, w = hue_weights(*(f32(s) for s in samples[i:i + 3]))
        levels = []
        for n in range(3):
            s = mx
            for k in range(6):
                s = s - w[k] * factors[n][k]
            levels.append(clamp(s, f32(0), f32(1)) if enabled[n] else f32(0))
        for c in range(3):
            if additive:
                out.append(clamp((dyes[0][c] * levels[0] + dyes[1][c] * levels[1]) + dyes[2][c] * levels[2], f32(0), f32(1)))
            else:
                value = f32(1)
                for n in range(3):
                    value = value * (1 - (f32(1) - dyes[n][c]) * (1 - levels[n]))
                out.append(value)
    return out


for name, additive, strip2 in [("additive", True, True), ("subtractive", False, True),
                               ("additive without strip 2", True, False), ("subtractive without strip 2", False, False)]:
    print(name)
    samples = Sextants if strip2 else Sextants[:6]
    print("  " + ", ".join(show9(s) for s in dye_strips(samples, additive, (True, strip2, True))))
