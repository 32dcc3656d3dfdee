#!/usr/bin/python3
"""Expected pixels of tests/engine/DustAndScratchesTest.cpp (MatchesTheReference): dust specks and
scratches over small 8-bit and 16-bit fixtures, in single precision.

Run: tests/engine/reference/dust_and_scratches.py (needs python3-numpy); prints each case's rows.
"""

import math

import numpy as np

from float32 import RandomGenerator, clamp, f32, floor_int

OctaveOffsets = [(0.0, 0.0), (23.1, 32.3), (57.5, 69.2), (117.4, 138.6), (202.2, 277.7)]


class DustNoise:
    def __init__(self, px, py, limit, seed, persistence, divisor, octaves):
        g1 = RandomGenerator(seed)
        self.lattice = list(range(4096))
        self.index = [i % 256 for i in range(4096)]
        for i in range(4096):
            j = g1.next_below(4096)
            self.lattice[i], self.lattice[j] = self.lattice[j], self.lattice[i]
            self.index[i], self.index[j] = self.index[j], self.index[i]
        g2 = RandomGenerator(seed)
        self.limit = f32(limit)
        self.weight = self.limit * 0.75
        self.values = [f32(0)] * 258
        for i in range(129):
            angle = g2.next_double(1.0) * 6.283185308
            self.values[2 * i], self.values[2 * i + 1] = f32(math.cos(angle) * 0.6), f32(math.sin(angle) * 0.6)
        for i in range(258):
            j = g2.next_below(258)
            self.values[i], self.values[j] = self.values[j], self.values[i]
        self.frequency = (1 / (f32(px) / f32(divisor)), 1 / (f32(py) / f32(divisor)))
        p = f32(persistence)
        amplitude = [f32(1), p, p * p, p * (p * p), p * (p * (p * p))]
        total = amplitude[4] + (amplitude[3] + (amplitude[2] + (p + 1)))
        automatic = 5
        for i in range(5):
            amplitude[i] = amplitude[i] / total
            if amplitude[i] < 0.03:
                automatic = i
                break
        self.count = octaves if octaves > 0 else automatic
        used = f32(0)
        for i in range(self.count):
            used = used + amplitude[i]
        self.amplitude = [amplitude[i] / used * 1.33 for i in range(self.count)]

    def corner(self, h, dx, dy):
        return ((-dx if h >= 128 else dx) + self.values[h]) + (-dy if h % 2 else dy)

    def sample(self, x, y):
        big_x, big_y = f32(x) * self.frequency[0], f32(y) * self.frequency[1]
        total = f32(0)
        for i in range(self.count):
            fx, fy = f32(OctaveOffsets[i][0]) + big_x, f32(OctaveOffsets[i][1]) + big_y
            big_x, big_y = 2 * big_x, 2 * big_y
            ix, iy = floor_int(fx), floor_int(fy)
            dx, dy = fx - f32(ix), fy - f32(iy)
            sx, sy = dx * dx * ((3 - dx) - dx), dy * dy * ((3 - dy) - dy)
            a, b = self.lattice[ix & 4095], self.lattice[(ix + 1) & 4095]
            y0, y1 = iy & 4095, (iy + 1) & 4095
            c00 = self.corner(self.index[a ^ y0], dx, dy)
            c10 = self.corner(self.index[b ^ y0], dx - 1, dy)
            c01 = self.corner(self.index[a ^ y1], dx, dy - 1)
            c11 = self.corner(self.index[b ^ y1], dx - 1, dy - 1)
            big_a = c00 - (c00 - c10) * sx
            v = big_a - sy * ((big_a - c01) + sx * (c01 - c11))
            total = total + (self.amplitude[i] * self.weight) * v
        return clamp(total, -self.limit, self.limit)


def lighten(s, a, full):
    return int((f32(int(a * full) + s)) - a * f32(s))


def darken(s, a, full):
    return min(full, max(0, s - int(a * full)))


class Dust:
    def __init__(self, amount, size, seed, side, scale):
        amount, size = f32(amount), f32(size)
        u = side * (size * 0.01 * 0.10000001 + 0.050000001) / scale
        v = 0.039999999 * u
        w = f32(float(u) * 0.3)
        dark_limit = clamp(RandomGenerator(seed).next_float_scaled(0.1) + 0.5, 0, 1)
        self.edge = DustNoise(v, v, 1.0, seed + 1, 0.4, 1.0, 0)
        self.light = DustNoise(w, w, 0.8, seed + 3, 0.6, 1.0, 3)
        self.dark = DustNoise(w, w, dark_limit, seed + 2, 0.6, 1.0, 3)
        self.level = amount * 0.01 * -0.2 + 1.1
        self.contrast = (0.0039999997 * amount + 0.5) * 3 * (v if v < 1 else f32(1))

    def apply(self, pixel, x, y, full):
        level = self.edge.sample(x, y) + self.level
        light = clamp((self.light.sample(x, y) - level) * self.contrast, 0, 1)
        dark = clamp((self.dark.sample(x, y) - level) * self.contrast, 0, 1)
        return [darken(lighten(s, light, full), dark, full) for s in pixel]


class Scratches:
    def __init__(self, amount, size, length, seed, side, scale):
        m = f32(amount) * 0.01
        q = 0.5 * m + 0.3
        s = f32(length) * 0.01
        o = (f32(size) * 0.01 * 0.024 + 0.006) * side / scale
        b = clamp(o / 18, 0, 1)
        c = max(f32(3), o)
        d = 7 * c
        g1 = RandomGenerator(seed)
        periods = []
        for low, high, across_low, across_high in [(10, 40, 0.5, 1.5), (20, 40, 0.5, 1.5), (40, 50, 0.8, 1.0)]:
            k = g1.next_in_range(low, high)
            periods.append(((f32(k) * c - d) * s + d, g1.next_float_in_range(across_low, across_high) * c))
        self.layers = [
            DustNoise(*periods[i], 0.5, seed + i, 0.3 + b * persistence, 1.0, 0)
            for i, persistence in enumerate([0.38999999, 0.40999997, 0.43000001])
        ]
        l1x = periods[0][0]
        self.strength = f32((float(b) * 0.7 + 0.3) * float(l1x if l1x < 1 else f32(1)))
        shift = m * 0.060000002 - 0.050000001
        self.offsets = [g1.next_float_in_range(0.8, high) * shift for high in (1.5, 1.4, 1.3)]
        self.gains = [0.46000001 * q / 0.14999998, 0.69 * q / 0.14999998, q * 0.91000003 / 0.14999998]
        g2 = RandomGenerator(seed)
        self.turns = []
        for low, high, factor in [(0.9, 1.1, 0.47123894), (0.9, 1.1, 1.0995574), (1.0, 1.05, 1.5707964)]:
            t = g2.next_float_in_range(low, high)
            angle = (t + t) * factor
            self.turns.append((np.sin(angle), np.cos(angle)))
        g = c + (1000 * c - c) * 0.59999996
        self.meander_height = g * 0.099999994
        self.meanders = [
            DustNoise(g, g, 0.3, seed + 3, 1.0, 1.0, 0),
            DustNoise(0.89999998 * g, 0.89999998 * g, 0.4, seed + 4, 1.0, 1.0, 0),
            DustNoise(0.8 * g, 0.8 * g, 0.35, seed + 5, 1.0, 1.0, 0),
        ]

    def apply(self, pixel, x, y, full):
        x, y = f32(x), f32(y)
        t = []
        for j in range(3):
            sn, cs = self.turns[j]
            u = cs * x - (-sn) * y
            v = (-sn) * x + cs * y
            meander = self.meanders[j].sample(u, v)
            n = self.layers[j].sample(0 * self.meander_height + u, meander * self.meander_height + v) + self.offsets[j]
            t.append(clamp((n - 0.30000001) * self.gains[j], 0, 1))
        s1 = t[0] + (1 - t[0]) * t[1]
        s2 = s1 + (1 - s1) * t[2]
        amount = clamp(s2, 0, 1) * self.strength
        return [lighten(s, amount, full) for s in pixel]


def render(left, top, right, bottom, base, full, dust, scratches, scale):
    """The step over the fixture (base + 7x + 3y + c) mod full with seed 7, size 50, length 40 on a
    600 x 400 selection."""
    side, scale = f32(600), f32(scale)
    passes = []
    if dust > 0:
        passes.append(Dust(dust, 50, 7, side, scale))
    if scratches > 0:
        passes.append(Scratches(scratches, 50, 40, 7, side, scale))
    rows = []
    for y in range(top, bottom):
        row = []
        for x in range(left, right):
            pixel = [(base + 7 * (x - left) + 3 * (y - top) + c) % full for c in range(3)]
            for step in passes:
                pixel = step.apply(pixel, x, y, full)
            row += pixel
        rows.append(row)
    return rows


for name, arguments in [
    ("Dust8", (114, 1, 122, 7, 100, 255, 80, 0, 1.0)),
    ("Both8", (298, 0, 306, 6, 100, 255, 80, 70, 1.0)),
    ("Both16", (298, 0, 306, 6, 12000, 32768, 80, 70, 1.0)),
    ("Scale2", (149, 0, 155, 4, 100, 255, 80, 70, 2.0)),
]:
    print(name)
    for row in render(*arguments):
        print("   ", ", ".join(str(s) for s in row))
