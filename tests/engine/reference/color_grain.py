#!/usr/bin/python3
"""Expected samples of tests/engine/ColorGrainTest.cpp: the colour grain on the 6 x 4 fixture tile at
(100, 50) of a 4000 x 3000 image, seed 417 and image index 2, in single precision.

Run: tests/engine/reference/color_grain.py (needs python3-numpy); prints each case's colour samples.
"""

import numpy as np

from colour_models import hsv_to_rgb, rgb_to_hsv
from float32 import RandomGenerator, clamp, f32, show9
from noise_field import ColorGrainField, OctaveOffsets

FilmHeights = {"fiF1": 24.0, "fiF2": 56.0, "fiF3": 101.6}


def clamp01(v):
    return clamp(v, f32(0), f32(1))


def positive_fmod(a, b):
    r = np.fmod(a, f32(b))
    if r < 0:
        r = f32(b) + r
    return np.fmod(r, f32(b))


def step(v, e):
    if v < e:
        return f32(0)
    if v > e + f32(0.5):
        return f32(1)
    t = 2 * (v - e)
    return t * t * ((3 - t) - t)


def fixture(left=100, top=50, right=106, bottom=54):
    """Pixel (x, y) -> [r, g, b] of the test's fixture."""
    pixels = {}
    for y in range(top, bottom):
        for x in range(left, right):
            i, j = x - 100, y - 50
            p = [f32((i * 7 + j * 13 + k * 5) % 11 / 10.0) for k in range(3)]
            if (i, j) in ((1, 1), (3, 2), (4, 0)):
                p = [f32(0.5 if i == 1 else 0.0 if i == 3 else 1.0)] * 3
            pixels[x, y] = p
    return pixels


def color_grain(pixels, strength=80.0, shadow=30.0, mid=60.0, high=40.0, roughness=70.0, variation=50,
                automatic=True, film="fiF1", relative=1.0, absolute=0.0, push=0.0, scale=1.0,
                host=(4000, 3000), seed=417, image_index=2):
    p = f32(push / 3.0)
    if automatic:
        size = f32(relative * 2.5 * ((min(host) / FilmHeights.get(film, 0.0)) / 125))
        size = max(size, f32(1.5))
    else:
        size = f32(absolute)
    g = size * (p * f32(0.39999998) + 1) / f32(scale)
    sub, cell = min(f32(1), g), max(g, f32(1))
    shadow, mid, high = (f32(strength * 0.01) * sub * clamp01(f32(a * 0.01) + p * f32(0.2)) for a in (shadow, mid, high))
    if shadow == 0 and mid == 0 and high == 0:
        return pixels
    v = f32(variation * 0.01)
    hue_gain, saturation_gain = f32(0.4) * v, v * f32(0.8)
    r = clamp01(f32(roughness * 0.01) + p * f32(0.30000001))
    brightness_gain = f32(0.30000001) / ((r * f32(0.29999998) + f32(0.34999999)) * 2)
    t = r * f32(0.60000002) + f32(0.2)
    linear = abs(t - f32(0.5)) < 1e-5
    if not linear:
        a = (t * f32(0.5)) / (t - f32(0.5))
        b = (0 - (1 - a)) * a

    def curve(n):
        if linear:
            return n
        return clamp01(b / ((1 - a) - n) + a) if n >= 0 else -clamp01(b / (n + (1 - a)) + a)

    s0 = seed + image_index
    field = ColorGrainField(s0 + 31)
    field.initialize(cell, cell, 1.0, s0 + 31, 0.5, 1.0, 0)
    hues = RandomGenerator(s0 + 101)
    out = {}
    for (x, y), rgb in sorted(pixels.items(), key=lambda item: (item[0][1], item[0][0])):
        h, s, value = rgb_to_hsv(*rgb)
        j = (step(value, f32(-0.5)) - step(value, f32(0))) * shadow + (step(value, f32(0)) - step(value, f32(0.5))) * mid
        j = j + (step(value, f32(0.5)) - step(value, f32(1))) * high
        xs, ys = f32(x) * field.frequency_x, field.frequency_y * f32(y)
        e = [f32(0)] * 3
        for k in range(field.count):
            o = field.sample3(xs + f32(OctaveOffsets[k][0]), ys + f32(OctaveOffsets[k][1]))
            e = [e[i] + o[i] * field.amplitude[k] for i in range(3)]
            xs, ys = 2 * xs, 2 * ys
        e = [clamp(x, f32(-1), f32(1)) for x in e]
        if s == 0:
            h = hues.next_float()
        h = positive_fmod(h + (hue_gain * j) * e[0], 1.0)
        s = clamp01(s + (j * saturation_gain) * e[1])
        value = clamp01(value + (j * brightness_gain) * curve(e[2]))
        out[x, y] = hsv_to_rgb(h, s, value)
    return out


cases = [
    ("FinalRenderOf135FilmOnA3000PixelShortSide", {}),
    ("PreviewAtScaleFourShrinksTheCellAndTheAmounts", dict(scale=4.0)),
    ("PushWithSubPixelManualSizeAndNoColourVariationMovesOnlyBrightness",
     dict(automatic=False, absolute=0.5, push=3.0, roughness=50.0, variation=0)),
]
for name, parameters in cases:
    print(name)
    out = color_grain(fixture(), **parameters)
    print("  " + ", ".join(show9(s) for y in range(50, 54) for x in range(100, 106) for s in out[x, y]))
