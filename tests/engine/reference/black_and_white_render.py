#!/usr/bin/python3
"""Expected pixels of tests/engine/BlackAndWhiteRenderTest.cpp (FilterRendersTheHostImageThroughTheDriver):
the grey conversion of each source pixel, the toning (neutral, or ink 1 at full strength with the mixer
taking the red sample alone) and the store into the 8-bit or 16-bit result over the copied source at
intensity 100, in single precision. The other steps are neutral.

Run: tests/engine/reference/black_and_white_render.py (needs python3-numpy); prints each case's pixels.
"""

from float32 import f32
from gray_conversion import Neutral, grey
from toning import NoInk, tone


def render(kind, pixels, mixer=Neutral, ink1=("RGB: 60 30 0 ", 0, 50)):
    result = []
    for pixel in pixels:
        colour = [f32(s / 255.0) if kind == "byte" else f32(s) * f32(2.0**-15) for s in pixel[:3]]
        toned = tone(kind, list(pixel[:3]), [grey(colour, mixer, 0)], ink1, NoInk, 100)
        result.append(toned + list(pixel[3:]))
    return result


toned = dict(mixer="100 0 0 1", ink1=("RGB: 60 30 0 ", 100, 50))
cases = [
    ("8-bit RGB neutral", "byte", [[255, 255, 255], [255, 0, 0], [0, 255, 0], [0, 0, 255], [128, 128, 128]], {}),
    ("8-bit RGBA neutral", "byte",
     [[255, 255, 255, 10], [255, 0, 0, 20], [0, 255, 0, 30], [0, 0, 255, 40], [128, 128, 128, 255]], {}),
    ("16-bit RGB neutral", "short",
     [[32768, 32768, 32768], [32768, 0, 0], [0, 32768, 0], [0, 0, 32768], [16384, 16384, 16384]], {}),
    ("16-bit RGBA neutral", "short",
     [[32768, 32768, 32768, 1000], [32768, 0, 0, 0], [0, 32768, 0, 32768], [0, 0, 32768, 77],
      [16384, 16384, 16384, 20000]], {}),
    ("8-bit RGBA toned", "byte", [[64, 64, 64, 99]], toned),
    ("16-bit RGB toned", "short", [[8192, 8192, 8192]], toned),
]
for name, kind, pixels, options in cases:
    print(name)
    print("  " + ", ".join("{" + ", ".join(str(s) for s in p) + "}" for p in render(kind, pixels, **options)))
