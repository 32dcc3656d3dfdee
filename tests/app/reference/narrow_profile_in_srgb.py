#!/usr/bin/python3
"""Expected colours of tests/app/HostColorServicesTest.cpp (NarrowInSrgb): the test's pixels in the
narrow linear profile (primaries red 0.55, 0.33, green 0.32, 0.50, blue 0.17, 0.10, white D65) converted
to sRGB: linear RGB to XYZ to linear sRGB, then the sRGB curve, in double precision. The test allows
1 apart.

Run: tests/app/reference/narrow_profile_in_srgb.py (needs python3-numpy).
"""

import numpy as np

White = (0.3127, 0.3290)


def rgb_to_xyz(primaries):
    """The matrix from linear RGB to XYZ for the primaries' xy and the white point, white at Y = 1."""
    xyz = np.array([[x / y, 1.0, (1 - x - y) / y] for x, y in primaries]).T
    white = np.array([White[0] / White[1], 1.0, (1 - White[0] - White[1]) / White[1]])
    return xyz * np.linalg.solve(xyz, white)


def srgb_curve(v):
    v = min(max(v, 0.0), 1.0)
    return 12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


narrow = rgb_to_xyz([(0.55, 0.33), (0.32, 0.50), (0.17, 0.10)])
srgb = rgb_to_xyz([(0.64, 0.33), (0.30, 0.60), (0.15, 0.06)])
to_srgb = np.linalg.inv(srgb) @ narrow
for pixel in [(255, 0, 0), (0, 0, 255), (0, 255, 0), (128, 128, 128)]:
    linear = to_srgb @ (np.array(pixel) / 255.0)
    print(pixel, "->", [int(srgb_curve(v) * 255 + 0.5) for v in linear])
