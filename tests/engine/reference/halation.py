#!/usr/bin/python3
"""Expected grey values of tests/engine/HalationTest.cpp (UniformImagesGlowByThresholdAndOpacity): the
highlight mask above the spread's threshold, blurred over a 12 x 10 uniform tile of a 600 x 400 image,
lightening the grey towards white by the opacity, in single precision. The test allows 2e-6.

Run: tests/engine/reference/halation.py (needs python3-numpy); prints each case's greys (min and max).
"""

import numpy as np

from float32 import clamp, f32, show
from gaussian_blur import recursive_gaussian_blur

Host = (600, 400)


def halation(image, opacity, spread, scale=1.0):
    if not opacity > 0:
        return
    scratch = image.copy()
    t = f32(0.7 + spread * -0.004999999999999999)
    for v in np.nditer(scratch[:, :, 0], op_flags=["readwrite"]):
        if v < t:
            v[...] = 0
        elif v > 1:
            v[...] = 1
        else:
            u = (f32(v) - t) / (1 - t)
            v[...] = u * u * (3 - 2 * u)
    r = max(f32(spread * 0.0002 * float(f32(sum(Host)) * f32(0.5))), f32(1))
    recursive_gaussian_blur(scratch, float(r) / scale, image.shape[2] == 2)
    o = f32(opacity * 0.01)
    for y in range(image.shape[0]):
        for x in range(image.shape[1]):
            m = clamp(o * scratch[y, x, 0], f32(0), f32(1))
            g = image[y, x, 0]
            image[y, x, 0] = g + (1 - g) * m


print("UniformImagesGlowByThresholdAndOpacity")
for opacity, spread, grey in [(100, 20.0, 0.8), (50, 20.0, 0.8), (100, 20.0, 0.55), (100, 20.0, 1.0),
                              (100, 100.0, 0.6), (100, 140.0, 0.3), (100, -60.0, 1.0), (100, -60.0, 0.9),
                              (300, 20.0, 0.8)]:
    image = np.full((10, 12, 1), f32(grey), dtype=np.float32)
    halation(image, opacity, spread)
    print(f"  opacity {opacity}, spread {spread}, grey {grey}: {show(image.min())} to {show(image.max())}")
