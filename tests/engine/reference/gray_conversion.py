#!/usr/bin/python3
"""Expected grey values of tests/engine/GrayConversionTest.cpp (MixesChannelsAndAppliesColourContrast,
IntegerSamplesAreScaledToUnit): the channel mix and the colour contrast of the blue and yellow-green
hue bands, in single precision.

Run: tests/engine/reference/gray_conversion.py (needs python3-numpy); prints each case's grey values.
"""

from colour_models import rgb_to_hsv
from float32 import clamp, f32, show

Neutral = "33.33 33.33 33.33 1"


def parse_mixer(text):
    parts = text.split(" ")
    if len(parts) != 4:
        return 33.33, 33.33, 33.33  # left unset: the neutral weights

    def number(word):
        try:
            return float(word)
        except ValueError:
            return 0.0

    return number(parts[0]), number(parts[1]), number(parts[2])


def grey(rgb, mixer, contrast):
    r, g, b = (f32(w) * f32(0.01) for w in parse_mixer(mixer))
    a = f32(contrast) * f32(0.01)
    k = f32(0.1) * a + f32(0.5)
    identity = abs(k - f32(0.5)) < 1e-5
    if not identity:
        big_b = f32(0.5) * k / (k - f32(0.5))
        big_a = (big_b - 1) * big_b

    def curve(u):
        return clamp(big_b + big_a / ((1 - big_b) - u), f32(0), f32(1))

    red, green, blue = rgb
    h, s, _ = (f32(x) for x in rgb_to_hsv(float(red), float(green), float(blue)))

    def band(low, width):
        x = (h - f32(low)) / f32(width) - f32(0.5)
        d = clamp(1 - 4 * x * x, f32(0), f32(1))
        return (curve(d), curve(s)) if not identity else (d, s)

    f1 = f2 = f32(1)
    if f32(0.4583) <= h <= f32(0.75):
        d, e = band(0.4583, 0.2917)
        f1 = 1 - d * a * e
    if f32(0.15) <= h <= f32(0.5):
        d, e = band(0.15, 0.35)
        f2 = 1 + d * (2 * a) * e
    return clamp(f1 * f2 * ((red * r + green * g) + blue * b), f32(0), f32(1))


if __name__ == "__main__":
    print("MixesChannelsAndAppliesColourContrast")
    for rgb, mixer, contrast in [
        ((1.0, 1.0, 1.0), Neutral, 0), ((1.0, 0.0, 0.0), Neutral, 0), ((0.0, 1.0, 0.0), Neutral, 0),
        ((0.0, 0.0, 1.0), Neutral, 0), ((0.8, 0.9, 0.1), "100 0 0 0", 0), ((0.8, 0.9, 0.1), "100 0 0 1", 0),
        ((1.0, 1.0, 1.0), "50 50 50 1", 0), ((0.0, 0.0, 1.0), Neutral, 100), ((0.0, 1.0, 0.0), Neutral, 100),
        ((0.0, 0.0, 1.0), Neutral, -100), ((0.1, 0.9, 0.85), Neutral, 100), ((0.1, 0.9, 0.85), Neutral, -60),
        ((0.8, 0.9, 0.1), Neutral, 60), ((0.8, 0.9, 0.1), Neutral, 0),
    ]:
        print(f"  {rgb} {mixer!r} {contrast}: {show(grey([f32(c) for c in rgb], mixer, contrast))}")

    print("IntegerSamplesAreScaledToUnit, mixer 40 35 25, contrast 30")
    eight_bit = [[f32(s / 255.0) for s in pixel] for pixel in ([255, 255, 255, 51], [200, 100, 50, 255])]
    sixteen_bit = [[f32(s) * f32(2.0**-15) for s in pixel] for pixel in ([32768, 32768, 32768, 16384], [30000, 10000, 5000, 32768])]
    for pixels in (eight_bit, sixteen_bit):
        print("  " + ", ".join(f"{show(grey(p[:3], '40 35 25 1', 30))}, {show(p[3])}" for p in pixels))
