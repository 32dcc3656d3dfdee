#!/usr/bin/python3
"""Expected values of tests/engine/ToningTest.cpp: the ink band, the two-ink toning of the grey working
values and the store into 8-bit, 16-bit and float destinations blended by the intensity, in single
precision.

Run: tests/engine/reference/toning.py (needs python3-numpy); prints each case's destination samples.
"""

from float32 import f32, show

Brown, Blue, NoInk = ("RGB: 60 30 0 ", 100, 50), ("RGB: 0 0 60 ", 100, 50), ("RGB: 0 0 60 ", 0, 50)


def smooth(u):
    return u * u * (3 - u - u)


def ink_band(f, p):
    w = (p + f32(0.5)) - p
    rising = f32(0) if p - f32(0.5) > f else f32(1) if f > p else smooth(((f32(0.5) - p) + f) / w)
    if f32(0.5) > p:
        falling = f32(0) if p > f else f32(1) if f > 1 else smooth((f - p) / (1 - p))
    else:
        falling = f32(0) if p > f else f32(1) if f > p + f32(0.5) else smooth((f - p) / w)
    return rising - falling


def ink_colour(text):
    words = text.split()
    components = [int(c) for c in words[1:4]] if words and words[0] == "RGB:" else [192, 192, 192]
    return [f32(c & 255) / f32(255) for c in components]


def store(kind, t, x, a):
    """The destination sample t blended towards x by the intensity a, in the destination's type."""
    s = {"byte": lambda: f32(t) / f32(255), "short": lambda: f32(t) * f32(3.0517578e-05), "float": lambda: f32(t)}[kind]()
    v = s + (x - s) * a
    if kind == "float":
        return v
    v = f32(0) if v < 0 else min(f32(1), v)
    return int(v * f32(255.0 if kind == "byte" else 32768.0))


def tone(kind, destination, grey, ink1, ink2, intensity, host_applies=False, layout="rgb"):
    """layout: "rgb", "rgba" (alpha last), "argb" (alpha first), "grey" or "greya"."""
    a = f32(1) if host_applies else f32(intensity * 0.009999999776482582)
    per_pixel = {"rgb": 3, "rgba": 4, "argb": 4, "grey": 1, "greya": 2}[layout]
    first = 1 if layout == "argb" else 0
    out = list(destination)
    for i, f in enumerate(f32(g) for g in grey):
        base = i * per_pixel + first
        if layout.startswith("grey"):
            out[base] = store(kind, out[base], f, a)
            continue
        c1, c2 = ink_colour(ink1[0]), ink_colour(ink2[0])
        s1, s2 = f32(ink1[1]) * f32(0.01), f32(ink2[1]) * f32(0.01)
        p1, p2 = f32(ink1[2]) * f32(0.01), f32(ink2[2]) * f32(0.01)
        w1, w2 = ink_band(f, p1) * s1, ink_band(f, p2) * s2
        k = w2 + w1
        m = w1 / k
        n = k if 1 > k else f32(1)
        for c in range(3):
            if float(n) < 0.0001:
                toned = f
            else:
                q = float(f) * 0.8
                light1 = c1[c] + f32(float(1 - c1[c]) * q)
                light2 = c2[c] + f32(float(1 - c2[c]) * q)
                toned = f + n * ((light2 - f) + m * (light1 - light2))
            out[base + c] = store(kind, out[base + c], toned, a)
    return out


def show_samples(samples):
    return ", ".join(show(s) if not isinstance(s, int) else str(s) for s in samples)


if __name__ == "__main__":
    print("InkBandFollowsThePositionTable")
    for position in (0, 20, 50, 80, 100):
        print(f"  {position}: " + show_samples(ink_band(f32(g), f32(position) * f32(0.01)) for g in (0, 0.25, 0.5, 0.75, 1)))
    cases = [
        ("WorkedExamplesOnEightBits", "byte", [0, 0, 0], [0.25], Brown, NoInk, 100, {}),
        ("", "byte", [0, 0, 0], [0.75], NoInk, ("RGB: 0 0 60 ", 100, 80), 100, {}),
        ("", "byte", [0, 0, 0], [0.5], Brown, Blue, 100, {}),
        ("", "byte", [9] * 6, [0.0, 1.0], Brown, Blue, 100, {}),
        ("ToneValuesInEachSampleType", "float", [0.0] * 3, [0.25], Brown, NoInk, 100, {}),
        ("", "short", [1000] * 3, [0.75], NoInk, ("RGB: 0 0 60 ", 100, 80), 100, {}),
        ("", "short", [0] * 3, [0.6], ("RGB: 60 30 0 ", 70, 20), ("RGB: 0 0 60 ", 40, 90), 100, {}),
        ("", "byte", [10] * 3, [0.6], ("RGB: 60 30 0 ", 70, 20), ("RGB: 0 0 60 ", 40, 90), 75, {}),
        ("IntensityBlendsWithTheSource", "byte", [200, 10, 30, 77], [0.25], NoInk, NoInk, 100, dict(layout="rgba")),
        ("", "byte", [200] * 3, [0.25], NoInk, NoInk, 50, {}),
        ("", "byte", [200, 7, 255], [0.25], NoInk, NoInk, 0, {}),
        ("", "short", [40000, 32768, 12345], [0.25], NoInk, NoInk, 0, {}),
        ("", "short", [40000] * 3, [0.25], NoInk, NoInk, 50, {}),
        ("", "byte", [0] * 3, [0.25], Brown, NoInk, 30, dict(host_applies=True)),
        ("", "float", [0.5] * 3, [0.9], NoInk, NoInk, 200, {}),
        ("", "byte", [128] * 3, [0.9], NoInk, NoInk, 200, {}),
        ("GreyOutsideTheUnitRangeIsTonedByTheSameFormulas", "float", [0.0] * 6, [-0.2, 1.5],
         ("RGB: 60 30 0 ", 100, 0), NoInk, 100, {}),
        ("", "byte", [9] * 6, [-0.2, 1.5], ("RGB: 60 30 0 ", 100, 0), NoInk, 100, {}),
        ("UnreadableInkColourIsTheDefaultGrey", "byte", [0] * 3, [0.5], ("Teal: 1 2 3", 50, 50), NoInk, 100, {}),
        ("", "byte", [0] * 3, [0.5], ("", 50, 50), NoInk, 100, {}),
        ("GreyDestinationTakesTheBlendedGreyWithoutInk", "byte", [200, 33, 0, 44], [0.25, 0.5], Brown, Blue, 100,
         dict(layout="greya")),
        ("", "byte", [200], [0.25], Brown, Blue, 50, dict(layout="grey")),
        ("AlphaFirstLayoutKeepsItsAlpha", "byte", [66, 0, 0, 0], [0.25], Brown, NoInk, 100, dict(layout="argb")),
    ]
    for name, kind, destination, grey, ink1, ink2, intensity, options in cases:
        if name:
            print(name)
        print("  " + show_samples(tone(kind, destination, grey, ink1, ink2, intensity, **options)))
