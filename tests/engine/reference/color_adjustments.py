#!/usr/bin/python3
"""Expected samples of tests/engine/ColorAdjustmentsTest.cpp (FilterCoolingWarmingAndSaturation,
SaturationLimits, PreservingBrightnessUnderAWhiteFilter): filter colour, cooling or warming with and
without preserved brightness, then master and per-hue saturation, in single precision.

Run: tests/engine/reference/color_adjustments.py (needs python3-numpy); prints each case's samples.
"""

from colour_models import rgb_to_hsv
from float32 import clamp, f32, show9

Pixels = [0.8, 0.3, 0.1, 0.2, 0.7, 0.3, 0.1, 0.3, 0.9, 0.9, 0.1, 0.6,
          0.5, 0.5, 0.5, 0.9, 0.9, 0.3, 0.0018, 0.0018, 0.0018, 0.95, 0.6, 0.05]


def colour(text):
    """The floats of an "RGB: r g b " text, the default grey 192 when absent."""
    components = [int(c) for c in text.split()[1:4]] if text else [192, 192, 192]
    return [f32(c & 255) / f32(255) for c in components]


def luminance(c):
    return (f32(0.299) * c[0] + f32(0.587) * c[1]) + f32(0.114) * c[2]


def mix(colour, weight, into):
    """into_k = P + (into_k - P) * weight with P = colour_k * into_k, the difference scaled in double."""
    for k in range(3):
        p = colour[k] * into[k]
        into[k] = p + f32(float(into[k] - p) * weight)


def apply_filter(c, preserve, pixel):
    if not preserve:
        return [pixel[k] * c[k] for k in range(3)]
    t = [c[k] * pixel[k] for k in range(3)]
    mx = max(t)
    cap = 1 / mx if mx > f32(0.6666667) else f32(1.5)
    v, fl = luminance(pixel), luminance(t)
    ratio = v / max(f32(0.001), fl)
    if cap >= ratio:
        return [clamp(t[k] * ratio, 0, 1) for k in range(3)]
    diff = v - fl
    if diff > f32(0.001):
        q = ((1 - 1 / cap) * v) / diff
        w = clamp(1.0 - float(q), 0.0, 1.0)
        pixel = list(pixel)
        mix(c, w, pixel)
        return [clamp(cap * pixel[k], 0, 1) for k in range(3)]
    return [pixel[k] * c[k] for k in range(3)]


def smooth(s):
    return s * s * ((3 - s) - s)


def band(h, low, high, width):
    return f32(0) if h < low else f32(1) if h > high else smooth((h - low) / width)


def hue_factor(h, sr, sg, sb):
    third, two_thirds = f32(0.33333), f32(0.66666)
    if h < third:
        return sr + band(h, 0, third, third) * (sg - sr)
    if h < two_thirds:
        return sg + band(h, third, two_thirds, third) * (sb - sg)
    return sb + band(h, two_thirds, 1, f32(0.33334)) * (sr - sb)


def saturate(s, c):
    mean = ((c[0] + c[1]) + c[2]) / 3
    for x in c:
        if x > mean:
            s = min(s, (1 - mean) / (x - mean))
        elif x < mean:
            s = min(s, (0 - mean) / (x - mean))
    return [clamp((x - mean) * s + mean, 0, 1) for x in c]


def adjust(samples, density=0.0, cooling_warming=0.0, master=0.0, red=0.0, green=0.0, blue=0.0, filter=None,
           warming="RGB: 255 228 191 ", cooling="RGB: 191 243 255 ", preserve=False):
    samples = [f32(s) for s in samples]
    if density == 0 and cooling_warming == 0 and red == 0 and green == 0 and blue == 0 and master == 0:
        return samples
    cw = colour(warming if cooling_warming > 0 else cooling)
    f = colour(filter)
    o = clamp(1 - density * 0.01, 0.0, 1.0)
    u = clamp(1 - abs(cooling_warming) * 0.01, 0.0, 1.0)
    c = [f32(1)] * 3
    mix(f, o, c)
    mix(cw, u, c)
    sr, sg, sb, m = (f32(x) * f32(0.01) + 1 for x in (red, green, blue, master))
    out = []
    for i in range(0, len(samples), 3):
        pixel = apply_filter(c, preserve, samples[i:i + 3])
        factor = max(hue_factor(rgb_to_hsv(*pixel)[0], sr, sg, sb) * m, f32(0))
        out += saturate(factor, pixel)
    return out


cases = [
    ("tint and warm", Pixels, dict(density=60, filter="RGB: 255 128 40 ", cooling_warming=30)),
    ("tint and warm, preserving brightness", Pixels,
     dict(density=60, filter="RGB: 255 128 40 ", cooling_warming=30, preserve=True)),
    ("strong blue filter, preserving brightness", Pixels, dict(density=100, filter="RGB: 51 77 255 ", preserve=True)),
    ("grey filter, preserving brightness", Pixels, dict(density=100, filter="RGB: 128 128 128 ", preserve=True)),
    ("cool and saturate by hue", Pixels,
     dict(cooling_warming=-70, red=50, green=-30, blue=20, master=10, filter="RGB: 255 230 160 ", preserve=True)),
    ("master -100", [0.8, 0.3, 0.1, 0.2, 0.7, 0.3, 0.9, 0.9, 0.3], dict(master=-100)),
    ("master -250", [0.8, 0.3, 0.1], dict(master=-250)),
    ("red 50", [0.6, 0.3, 0.3, 0.3, 0.6, 0.3, 0.3, 0.3, 0.6, 0.6, 0.45, 0.3, 0.6, 0.3, 0.35], dict(red=50)),
    ("preserve", [0.0005, 0.0005, 0.0005, 0, 0, 0, 0.3, 0.3, 0.3],
     dict(master=10, filter="RGB: 10 20 30 ", preserve=True)),
]
for name, samples, parameters in cases:
    print(name)
    print("  " + ", ".join(show9(s) for s in adjust(samples, **parameters)))
