#!/usr/bin/python3
"""Expected outputs of tests/core/ColorModelsTest.cpp (HsvToRgbTest.FollowsTheSectorFormulasInEachPrecision,
RgbToHsvTest.FollowsTheHueFormulasInEachPrecision): the sector and hue formulas, each operation rounded
in single precision and in double precision. The CMYK cases are worked by hand in the test.

Run: tests/core/reference/color_models.py (needs python3-numpy; shares the engine's reference helpers);
prints each input with its single- and double-precision outputs.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "reference"))

from colour_models import hsv_to_rgb, rgb_to_hsv  # noqa: E402
from float32 import f32  # noqa: E402


def both(formula, a, b, c):
    single = formula(f32(a), f32(b), f32(c))
    double = formula(float(a), float(b), float(c))
    return ", ".join(repr(float(v)) for v in single), ", ".join(repr(float(v)) for v in double)


for name, formula, inputs in [
    ("HsvToRgb", hsv_to_rgb, [(0.0, 0.0, 0.5), (1.0, 1.0, 1.0), (1.0 / 3.0, 1.0, 1.0), (0.1, 0.5, 0.8),
                              (0.25, 0.6, 0.9), (0.5, 0.5, 0.8), (0.7, 0.3, 0.6), (0.75, 1.0, 0.5),
                              (0.9, 0.4, 1.0), (-0.1, 0.5, 1.0)]),
    ("RgbToHsv", rgb_to_hsv, [(0.0, 0.0, 0.0), (0.2, 0.2, 0.2), (0.0, 0.0, 1.0), (1.0, 0.0, 0.5), (0.2, 0.6, 0.4),
                              (0.3, 0.1, 0.9), (1e-7, 0.0, 0.0)]),
]:
    print(name)
    for a, b, c in inputs:
        single, double = both(formula, a, b, c)
        print(f"  {{{a}, {b}, {c}}}, {{{single}}}, {{{double}}}")
