"""Single-precision helpers shared by the reference scripts in this folder.

The scripts recompute the expected values of the engine tests from the step formulas, independently
of the C++ code. Run them with Debian's python3 and python3-numpy (apt install python3-numpy).
"""

import numpy as np

f32 = np.float32
np.seterr(all="ignore")
# A Python number mixed with a float32 takes single precision, as a float literal does in C++:
# double arithmetic is written with float() explicitly.
np._set_promotion_state("weak")


def positive_modulo(a, b):
    """a mod b folded into [0, b) for the integers a and b."""
    r = int(np.fmod(a, b))
    return r + b if r < 0 else r


class RandomGenerator:
    """The minimal standard generator (multiplier 16807, modulus 2^31 - 1) by Schrage's method."""

    def __init__(self, seed):
        self.state = positive_modulo(seed, 2147483646) + 1
        self.step()

    def step(self):
        s = 16807 * (self.state % 127773) - 2836 * (self.state // 127773)
        self.state = s + 2147483647 if s <= 0 else s

    def next_below(self, n):
        self.step()
        return self.state % n

    def next_in_range(self, a, b):
        self.step()
        return a + self.state % (b - a)

    def next_double(self, x):
        self.step()
        return self.state / 2147483647.0 * x

    def next_float(self):
        self.step()
        return f32(self.state) * f32(2.0**-31)

    def next_float_scaled(self, x):
        return self.next_float() * f32(x)

    def next_float_in_range(self, a, b):
        return self.next_float() * (f32(b) - f32(a)) + f32(a)


def clamp(value, low, high):
    return low if value < low else min(high, value)


def floor_int(x):
    """floor of a float as an int, exact for every float."""
    return int(np.floor(x))


def show(value):
    """A float32 as the tests write it: the shortest decimal that reads back as the same double."""
    return repr(float(value))


def show9(value):
    """A float32 in nine significant digits, the form most engine tests write (reads back exactly)."""
    return "%.9g" % float(value)
