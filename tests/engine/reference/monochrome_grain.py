#!/usr/bin/python3
"""Expected settings of tests/engine/MonochromeGrainTest.cpp (DerivedSettings): the tone amounts, the
brightness gain, the roughness curve and the cell size derived from the grain parameters, the image
size and the render scale, in single precision. The pixel tests compute their values in the test.

As the test does, a film format other than the three known ones counts as 135 film here.

Run: tests/engine/reference/monochrome_grain.py (needs python3-numpy); prints each case's settings in the
order shadow, midtone, highlight, gain, linear, A, B, cell size.
"""

from float32 import clamp, f32, show

FilmHeights = {"fiF1": 24.0, "fiF2": 56.0, "fiF3": 101.6}


def clamp01(v):
    return clamp(v, f32(0), f32(1))


def derive(image, scale, strength, shadow, midtone, highlight, roughness, automatic, film="fiF1", relative=0.0,
           absolute=0.0, push=0.0):
    p = f32(push / 3.0)
    if automatic:
        height = FilmHeights.get(film, FilmHeights["fiF1"])
        size = max(f32(relative * 2.5 * ((min(image) / height) / 125)), f32(1.5))
    else:
        size = f32(absolute)
    g = size * (p * f32(0.39999998) + 1) / f32(scale)
    sub, cell = min(f32(1), g), max(g, f32(1))
    amounts = [f32(strength * 0.01) * sub * clamp01(f32(a * 0.01) + p * f32(0.2)) for a in (shadow, midtone, highlight)]
    r = clamp01(f32(roughness * 0.01) + p * f32(0.30000001))
    gain = f32(0.30000001) / ((r * f32(0.29999998) + f32(0.34999999)) * 2)
    t = r * f32(0.60000002) + f32(0.2)
    linear = bool(abs(t - f32(0.5)) < 1e-5)
    a = b = f32(0)
    if not linear:
        a = (t * f32(0.5)) / (t - f32(0.5))
        b = (0 - (1 - a)) * a
    return amounts + [gain, linear, a, b, cell]


cases = [
    ((4500, 3000), 1.0, dict(strength=50, shadow=25, midtone=35, highlight=10, roughness=50, automatic=True,
                             film="fiF1", relative=1.0)),
    ((100, 100), 2.0, dict(strength=80, shadow=40, midtone=60, highlight=90, roughness=80, push=1.5,
                           automatic=False, absolute=0.5)),
    ((500, 800), 1.0, dict(strength=100, shadow=100, midtone=100, highlight=100, roughness=100, automatic=True,
                           film="fiF3", relative=2.0)),
    ((6000, 4800), 1.0, dict(strength=100, shadow=100, midtone=100, highlight=100, roughness=0, push=-3.0,
                             automatic=True, film="XXXX", relative=1.0)),
]
print("DerivedSettings")
for image, scale, parameters in cases:
    print("  " + ", ".join(str(v).lower() if isinstance(v, bool) else show(v) for v in derive(image, scale, **parameters)))
