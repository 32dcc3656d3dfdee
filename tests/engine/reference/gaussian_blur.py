#!/usr/bin/python3
"""Expected samples of tests/engine/RecursiveGaussianBlurTest.cpp: the recursive Gaussian (the line
recursion in double over edge-extended lines) and the 5 x 5 kernel below sigma 0.5. The focus and
halation scripts import the blur from here.

Run: tests/engine/reference/gaussian_blur.py (needs python3-numpy); prints each case's samples.
"""

import math

import numpy as np

from float32 import f32, positive_modulo, show9


def coefficients(sigma):
    q = 0.98711 * sigma - 0.96330 if sigma >= 2.5 else 3.97156 - 4.14554 * math.sqrt(1 - 0.26891 * sigma)
    b0 = 1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q
    b1 = 2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q
    b2 = -(1.4281 * q * q + 1.26661 * q * q * q)
    b3 = 0.422205 * q * q * q
    return b0, b1, b2, b3, 1 - (b1 + b2 + b3) / b0


def filter_line(samples, sigma):
    """One line of float samples through the forward and backward recursion, edges repeated."""
    b0, b1, b2, b3, big_b = coefficients(sigma)
    p = max(10, math.floor(6 * sigma + 0.5))
    n = len(samples)
    line = [float(samples[0])] * p + [float(s) for s in samples] + [float(samples[-1])] * p
    for m in range(p, n + 2 * p):
        line[m] = big_b * line[m] + (b1 * line[m - 1] + b2 * line[m - 2] + b3 * line[m - 3]) / b0
    out = list(line)
    for m in range(n + 2 * p - 4, p - 1, -1):
        out[m] = big_b * line[m] + (b1 * out[m + 1] + b2 * out[m + 2] + b3 * out[m + 3]) / b0
    return [f32(out[p + i]) for i in range(n)]


def small_gaussian(image, sigma, has_alpha):
    h, w, samples = image.shape
    factor = 1 / (2 * sigma * sigma)
    weights = [[math.exp(-factor * ((2 - i) ** 2 + (2 - j) ** 2)) for j in range(5)] for i in range(5)]
    total = 0.0
    for i in range(5):
        for j in range(5):
            total += weights[i][j]
    weights = [[weights[i][j] / total for j in range(5)] for i in range(5)]

    def mirror(r, size):
        m = positive_modulo(r, 2 * size - 1)
        return 2 * size - m - 2 if m >= size else m

    source = image.copy()
    colours = samples - 1 if has_alpha else samples
    for x in range(w):
        for y in range(h):
            if has_alpha and source[y, x, samples - 1] == 0:
                continue
            for c in range(colours):
                total = 0.0
                for i in range(5):
                    for j in range(5):
                        total += weights[i][j] * float(source[mirror(y - 2 + i, h), mirror(x - 2 + j, w), c])
                image[y, x, c] = f32(total)


def recursive_gaussian_blur(image, sigma, has_alpha):
    """Blurs the float32 array image (rows, columns, samples; alpha last when present) in place."""
    if not sigma >= 0.01:
        return
    if sigma < 0.5:
        small_gaussian(image, sigma, has_alpha)
        return
    h, w, samples = image.shape
    if w < 4 or h < 4:
        return
    for c in range(samples):
        for y in range(h):
            image[y, :, c] = filter_line(list(image[y, :, c]), sigma)
        for x in range(w):
            image[:, x, c] = filter_line(list(image[:, x, c]), sigma)


def pattern(width, height, has_alpha):
    """Grey ((7x + 13y) mod 11) / 10 and alpha ((x + 2y) mod 5) / 4 from the corner."""
    image = np.zeros((height, width, 2 if has_alpha else 1), dtype=np.float32)
    for j in range(height):
        for i in range(width):
            image[j, i, 0] = f32((i * 7 + j * 13) % 11 / 10.0)
            if has_alpha:
                image[j, i, 1] = f32((i + 2 * j) % 5 / 4.0)
    return image


def show_image(image):
    return "  " + ", ".join(show9(s) for s in image.reshape(-1))


if __name__ == "__main__":
    for sigma in (1.0, 3.0):
        print(f"MatchesTheLineRecursionOnAViewWithAlpha, sigma {sigma}")
        image = pattern(7, 5, True)
        recursive_gaussian_blur(image, sigma, True)
        print(show_image(image))
    print("SmallKernelPadsEdgesKeepsAlphaAndSkipsTransparentPixels")
    image = pattern(5, 4, True)
    recursive_gaussian_blur(image, 0.4, True)
    print(show_image(image))
    print("ImagesBelowFourPixelsSkipOnlyTheRecursion, sigma 0.4")
    image = pattern(3, 4, False)
    recursive_gaussian_blur(image, 0.4, False)
    print(show_image(image))
