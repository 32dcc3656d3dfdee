#!/usr/bin/python3
"""Expected samples of tests/engine/NoiseFieldTest.cpp: the lattice noise, the fractal noise and the
colour grain field, in single precision.

Run: tests/engine/reference/noise_field.py (needs python3-numpy); prints each test's values.
"""

import numpy as np

from float32 import RandomGenerator, f32, floor_int, positive_modulo, show

OctaveOffsets = [(0.0, 0.0), (23.1, 32.3), (57.5, 69.2), (117.4, 138.6), (202.2, 277.7)]


def quintic(t):
    return t * t * t * ((f32(6) * t - f32(15)) * t + f32(10))


def cubic(t):
    return t * t * (f32(3) - t - t)


def corner_offsets(x, y):
    """Cell corner (ix, iy) and the point's offsets fx, fy from it and gx, gy from the next corner."""
    ix, iy = floor_int(x), floor_int(y)
    return ix, iy, x - f32(ix), y - f32(iy), x - f32(ix + 1), y - f32(iy + 1)


def blend(sx, sy, c00, c10, c01, c11):
    one = f32(1)
    w00, w10, w01, w11 = (one - sx) * (one - sy), sx * (one - sy), (one - sx) * sy, sx * sy
    return ((w00 * c00 + w10 * c10) + w01 * c01) + w11 * c11


def octave_amplitudes(r, requested=0):
    """Normalised octave weights times 1.33 and their count."""
    r = f32(r)
    amplitude = [f32(1), r, r * r, r * (r * r), r * (r * (r * r))]
    total = (((f32(1) + r) + r * r) + r * (r * r)) + r * (r * (r * r))
    count = 5
    for k in range(5):
        amplitude[k] = amplitude[k] / total
        if amplitude[k] < 0.03:
            count = k
            break
    if requested > 0:
        count = requested
    used = f32(0)
    for k in range(count):
        used = used + amplitude[k]
    return [f32(amplitude[k] / used * f32(1.33)) for k in range(count)], count


class NoiseField:
    def __init__(self, width, height, n, wrap, seed, limit, cell_size, scale, quintic_fade):
        self.wrap, self.quintic = wrap, quintic_fade
        self.p = list(range(4096))
        self.h = [i % n for i in range(4096)]
        a = RandomGenerator(seed)
        for i in range(4096):
            j = a.next_below(4096)
            self.p[i], self.p[j] = self.p[j], self.p[i]
            self.h[i], self.h[j] = self.h[j], self.h[i]
        count = n + 2
        limit = f32(limit)
        self.limit = limit
        span = float(limit - (-limit))
        self.values = [(-limit + f32(span * (j / (count - 1)))) * f32(1.2) for j in range(count)]
        b = RandomGenerator(seed)
        for j in range(count):
            k = b.next_below(count)
            self.values[j], self.values[k] = self.values[k], self.values[j]
        cell_x = cell_y = f32(cell_size)
        self.period = [0, 0]
        if wrap:
            self.period = [max(1, floor_int(f32(width) / cell_x + f32(0.5))), max(1, floor_int(f32(height) / cell_y + f32(0.5)))]
            cell_x, cell_y = f32(width) / f32(self.period[0]), f32(height) / f32(self.period[1])
        cell_x, cell_y = cell_x / f32(scale), cell_y / f32(scale)
        self.frequency = (f32(1) / cell_x, f32(1) / cell_y)

    def noise_at(self, x, y, periods):
        x, y = f32(x), f32(y)
        ix, iy, fx, fy, gx, gy = corner_offsets(x, y)
        fade = quintic if self.quintic else cubic
        sx, sy = fade(fx), fade(fy)
        x0, x1, y0, y1 = ix, ix + 1, iy, iy + 1
        if self.wrap:
            x0, x1 = positive_modulo(x0, periods[0]), positive_modulo(x1, periods[0])
            y0, y1 = positive_modulo(y0, periods[1]), positive_modulo(y1, periods[1])

        def corner(a, b, dx, dy):
            h = self.h[self.p[a & 4095] ^ (b & 4095)]
            return f32(0.5) * self.values[h] + self.values[h + 1] * dx + self.values[h + 2] * dy

        return blend(sx, sy, corner(x0, y0, fx, fy), corner(x1, y0, gx, fy), corner(x0, y1, fx, gy), corner(x1, y1, gx, gy))

    def clamp(self, v):
        return -self.limit if v < -self.limit else min(self.limit, v)

    def sample(self, x, y):
        return self.clamp(self.noise_at(f32(x) * self.frequency[0], f32(y) * self.frequency[1], self.period))

    def set_octaves(self, ratio):
        self.amplitude, self.count = octave_amplitudes(ratio)

    def fbm_sample(self, x, y):
        x, y = f32(x) * self.frequency[0], f32(y) * self.frequency[1]
        px, py = self.period
        total = f32(0)
        for k in range(self.count):
            ox, oy = OctaveOffsets[k]
            total = total + self.noise_at(x + f32(ox), y + f32(oy), (px, py)) * self.amplitude[k]
            x, y, px, py = f32(2) * x, f32(2) * y, 2 * px, 2 * py
        return self.clamp(total)


class ColorGrainField:
    Count = 516

    def __init__(self, seed):
        self.p = list(range(8192))
        self.h = [i % 512 for i in range(8192)]
        a = RandomGenerator(seed)
        for i in range(8192):
            j = a.next_below(8192)
            self.p[i], self.p[j] = self.p[j], self.p[i]
            self.h[i], self.h[j] = self.h[j], self.h[i]

    def initialize(self, cell_x, cell_y, limit, seed, ratio, divisor, requested):
        b = RandomGenerator(seed)
        limit = f32(limit)
        self.gx, self.gy, self.constant = [None] * self.Count, [None] * self.Count, [None] * self.Count

        def angle():
            return f32(float(f32(b.next_double(1.0))) * 6.283185308)

        for i in range(self.Count // 2):
            a, bb, c = angle(), angle(), angle()
            self.gx[2 * i], self.gx[2 * i + 1] = np.cos(a) * limit, np.sin(a) * limit
            self.gy[2 * i], self.gy[2 * i + 1] = np.cos(bb) * limit, np.sin(bb) * limit
            half = limit * f32(0.5)
            self.constant[2 * i], self.constant[2 * i + 1] = half * np.cos(c), half * np.sin(c)
        for j in range(self.Count):
            for table in (self.gx, self.gy, self.constant):
                k = b.next_below(self.Count - 1)
                table[j], table[k] = table[k], table[j]
        self.amplitude, self.count = octave_amplitudes(ratio, requested)
        self.frequency_x = f32(1) / (f32(cell_x) / f32(divisor))
        self.frequency_y = f32(1) / (f32(cell_y) / f32(divisor))

    def sample3(self, x, y):
        ix, iy, fx, fy, gx, gy = corner_offsets(f32(x), f32(y))
        sx, sy = cubic(fx), cubic(fy)
        corners = [(ix, iy, fx, fy), (ix + 1, iy, gx, fy), (ix, iy + 1, fx, gy), (ix + 1, iy + 1, gx, gy)]
        out = []
        for k in range(3):
            c = []
            for a, b, dx, dy in corners:
                h = self.h[self.p[a & 8191] ^ (b & 8191)] + k
                c.append((self.gx[h] * dx + self.constant[h]) + self.gy[h] * dy)
            out.append(blend(sx, sy, *c))
        return out


def make_field(seed, limit, cell, scale, quintic_fade):
    return NoiseField(0, 0, 256, False, seed, limit, cell, scale, quintic_fade)


if __name__ == "__main__":
    field = make_field(12345, 1.0, 8.0, 1.0, True)
    print("NoiseField.SamplesMatchTheReference")
    for x, y in [(0, 0), (3, 5), (-7, 11), (100, 37), (4096 * 8 + 3, 5)]:
        print(f"  ({x}, {y}) {show(field.sample(x, y))}")
    print(f"  NoiseAt(3.5, -0.5) {show(field.noise_at(3.5, -0.5, (1, 1)))}")
    cubic_field = make_field(7, 0.5, 20.0, 2.0, False)
    for x, y in [(1, 2), (-33, 17)]:
        print(f"  cubic ({x}, {y}) {show(cubic_field.sample(x, y))}")

    print("FBMField.OctavesAndSamples")
    field.set_octaves(0.5)
    print(f"  ratio 0.5: {field.count} octaves, amplitude 0 {show(field.amplitude[0])}, 4 {show(field.amplitude[4])}")
    print("  " + ", ".join(show(field.fbm_sample(x, y)) for x, y in [(0, 0), (3, 5), (-7, 11), (100, 37)]))
    field.set_octaves(0.3)
    print(f"  ratio 0.3: {field.count} octaves, amplitude 0 {show(field.amplitude[0])}, 2 {show(field.amplitude[2])}")

    print("ColorGrainField.SamplesMatchTheReference")
    grain = ColorGrainField(42)
    grain.initialize(2.0, 2.0, 1.0, 42, 0.5, 1.0, 0)
    print(f"  {grain.count} octaves, frequency x {show(grain.frequency_x)}")
    for x, y in [(0.3, 1.7), (-5.25, 3.5)]:
        print(f"  ({x}, {y}) " + ", ".join(show(v) for v in grain.sample3(x, y)))
