"""Hue, saturation and value conversions shared by the reference scripts: single precision for float32
inputs, double precision for Python floats."""

import math

import float32  # noqa: F401 (single-precision arithmetic for float32 values)


def rgb_to_hsv(r, g, b):
    """(h, s, v) in [0, 1], hue 0 red, 1/3 green, 2/3 blue; the thresholds compared in double."""
    zero = type(r)(0)
    mx, mn = max(r, g, b), min(r, g, b)
    d = mx - mn
    s = d / mx if float(mx) > 1e-7 else zero
    if float(d) < 1e-7:
        return zero, s, mx
    if r == mx:
        h = (g - b) / d
    elif g == mx:
        h = (b - r) / d + 2
    else:
        h = (r - g) / d + 4
    h = h / 6
    return (h + 1 if h < 0 else h), s, mx


def hsv_to_rgb(h, s, v, unchanged=None):
    """(r, g, b) from hue, saturation and value; a hue outside [0, 1] gives `unchanged`."""
    if h == 1:
        h = type(h)(0)
    i = math.trunc(float(h) * 6.0)
    f = h * 6 - type(h)(i)
    p, q, t = (1 - s) * v, (1 - s * f) * v, v * (1 - s * (1 - f))
    return {0: (v, t, p), 1: (q, v, p), 2: (p, v, t), 3: (p, q, v), 4: (t, p, v), 5: (v, p, q)}.get(i, unchanged)
