#!/usr/bin/python3
"""Expected samples of tests/engine/VignetteTest.cpp (OutlineWithoutDistortion): the vignette's outline,
falloff and lighten or darken, without distortion, in single precision.

Run: tests/engine/reference/vignette.py (needs python3-numpy); prints each case's pixels.
"""

import numpy as np

from float32 import clamp, f32, show


def vignette(amount, size, squareness, feather, rect, pixel, points):
    left, top, right, bottom = rect
    a = f32(float(amount)) * 0.01
    centre_x, centre_y = int((left + right) / 2), int((top + bottom) / 2)
    half_width, half_height = f32(right - left) * 0.5, f32(bottom - top) * 0.5
    feather = f32((feather * 0.01 - 1.0) * 0.99) * 0.4 + 0.4
    m = f32(size) * 0.008 + 1 if size > 0 else f32(size) * 0.005 + 1
    k = 1 / max(f32(1e-7), m)
    scale_x, scale_y = k / half_width, k / half_height
    q = f32(squareness) * 0.01

    softness = max(feather, f32(1e-7)) * 0.98 + 0.02
    lighten = a < 0
    strength = abs(a) if lighten else abs(a) ** f32(2.2)
    w, h = f32(right - left), f32(bottom - top)
    longer, shorter = max(w, h), min(w, h)
    exponent = 2 + 6 * clamp(abs(q) if q < 0 else f32(0), 0, 1)
    alpha, beta = (f32(1), f32(1)) if q < 0 else ((shorter / longer - 1) * abs(q) + 1, (longer / shorter - 1) * 0.5 * q + 1)
    kx = scale_x * beta if w > h else scale_x * alpha * beta
    ky = scale_y * beta if w < h else scale_y * alpha * beta

    results = []
    for x, y in points:
        dx, dy = f32(x) - f32(centre_x), f32(y) - f32(centre_y)
        u = abs((f32(1) * dx - f32(0) * dy) * kx)
        v = abs((f32(1) * dy + f32(0) * dx) * ky)
        d = (u**exponent + v**exponent) ** (1 / exponent)
        if d < 1 - softness:
            falloff = f32(0)
        elif d > 1 + softness:
            falloff = f32(1)
        else:
            t = ((d - 1) + softness) / (2 * softness)
            falloff = clamp(t * t * (3 - t - t), 0, 1)
        mu = ((1 - falloff) - 1) * strength + 1
        if lighten:
            results.append([(f32(p) - 1) * mu + 1 for p in pixel])
        else:
            results.append([clamp((max(f32(p), f32(0)) ** f32(0.45454544) - 1) + mu, 0, 1) ** f32(2.2) for p in pixel])
    return results


cases = [
    ("darken, neutral shape", (50, -5, 35, 20), (10, 20, 50, 50), (0.6, -0.2, 1.2),
     [(30, 35), (45, 35), (48, 35), (49, 35), (30, 21), (30, 49), (10, 20), (47, 47), (44, 45)]),
    ("lighten, squared corners", (-60, -40, -100, 0), (0, 0, 30, 20), (0.2, 0.5, 0.0),
     [(15, 10), (27, 10), (28, 10), (15, 0), (0, 0), (3, 1), (25, 3), (4, 16), (26, 4)]),
    ("darken fully, circle", (100, -5, 100, 60), (-12, 0, 12, 12), (0.9, 0.4, 0.7),
     [(0, 6), (-5, 6), (4, 9), (7, 6), (0, 0), (6, 6), (11, 6), (-12, 0), (11, 11)]),
]
for name, (amount, size, squareness, feather), rect, pixel, points in cases:
    print(name)
    for (x, y), samples in zip(points, vignette(amount, size, squareness, feather, rect, pixel, points)):
        print(f"  ({x}, {y}) " + ", ".join(show(s) for s in samples))
