#!/usr/bin/python3
"""Expected samples of tests/engine/FocusTest.cpp: the focus step's blur with its lens falloff and the
threshold-weighted unsharp mask (per sample and brightness only), around premultiplied alpha, on the
5 x 4 fixture tile at (10, 20) of a 4000 x 2000 image, in single precision. The sharpening writes the
source copy's alpha sample back, so alpha leaves the step as it came. No case sets halation.

Run: tests/engine/reference/focus.py (needs python3-numpy); prints each case's samples.
"""

import math

import numpy as np

from float32 import clamp, f32, show9
from gaussian_blur import recursive_gaussian_blur

Tile = (10, 20, 15, 24)
HostImage = (4000, 2000)


def pattern(channels, has_alpha):
    """Sample k of pixel (i, j): ((7i + 13j + 5k) mod 11) / 10; alpha ((i + 2j) mod 5) / 4."""
    left, top, right, bottom = Tile
    image = np.zeros((bottom - top, right - left, channels + has_alpha), dtype=np.float32)
    for j in range(bottom - top):
        for i in range(right - left):
            for k in range(channels):
                image[j, i, k] = f32((i * 7 + j * 13 + k * 5) % 11 / 10.0)
            if has_alpha:
                image[j, i, channels] = f32((i + 2 * j) % 5 / 4.0)
    return image


def luminance(c):
    return float((f32(0.299) * c[0] + f32(0.587) * c[1]) + f32(0.114) * c[2])


def threshold_weight(e, t):
    h = 50 / 255
    x = abs(e) - t
    if x < -h:
        return 0.0
    if x > h:
        return 1.0
    v = (abs(e) + h - t) / 0.39215686274509803
    return v * v * (3 - 2 * v)


def unsharp_mask(source, image, sigma, amount, threshold, brightness_only, has_alpha):
    recursive_gaussian_blur(image, sigma, has_alpha)
    a, t = float(amount), float(threshold)
    colours = image.shape[2] - has_alpha
    for y in range(image.shape[0]):
        for x in range(image.shape[1]):
            o_pixel, i_pixel = source[y, x], image[y, x]
            if brightness_only:
                big_f, big_g = luminance(o_pixel), luminance(i_pixel)
                e = big_f - big_g
                sharp = f32(a * e + big_f)
                q = float(f32((float(sharp) - big_f) * threshold_weight(e, t)))
                ratio = (q + big_f) / big_f if big_f > 0 else 1.0
                for k in range(3):
                    i_pixel[k] = f32(float(o_pixel[k]) * ratio)
            else:
                for k in range(colours):
                    o, b = o_pixel[k], i_pixel[k]
                    e = float(f32(o - b))
                    sharp = f32(a * e + float(o))
                    i_pixel[k] = o + f32(float(f32(sharp - o)) * threshold_weight(e, t))
            if has_alpha:
                i_pixel[colours] = o_pixel[colours]  # the alpha sample comes back from the source copy


def focus(image, colour, blur_radius=0.0, opacity=0.0, push=0.0, lens=0, sharpen=0.0, sharpen_radius=25.0,
          sharpen_threshold=0.0, brightness_only=False, scale=1.0, selection=(0, 0, 0, 0)):
    has_alpha = image.shape[2] in (2, 4)
    colours = image.shape[2] - has_alpha
    w = clamp(f32(opacity * 0.01) + f32(push / 3.0) * f32(0.6), f32(0), f32(1))
    if not w > 0 and not sharpen > 0:
        return
    if has_alpha:
        image[:, :, :colours] *= image[:, :, colours:]
    if w > 0:
        scratch = image.copy()
        sigma = float(f32(blur_radius)) / scale
        sigma = sigma if sigma > 0.35 else 0.35
        recursive_gaussian_blur(scratch, sigma, has_alpha)
        n = f32(lens)
        j = n * f32(0.0055) + f32(0.05)
        k = f32(0.5) - j
        identity = abs(k) < 1e-5
        if not identity:
            big_b = (1 - j) * f32(0.5) / k
            big_a = -(1 - big_b) * big_b
        offset = n * f32(-0.005) + f32(0.1)
        left, top, right, bottom = selection
        cx, cy = f32(left + (right - left - 1) * 0.5), f32(top + (bottom - top - 1) * 0.5)
        u = f32(int(int(((right - left) + (bottom - top)) / 2) / 2))
        for y in range(image.shape[0]):
            for x in range(image.shape[1]):
                factor = f32(1)
                if n != 0:
                    dx, dy = (f32(x + Tile[0]) - cx) / u, (f32(y + Tile[1]) - cy) / u
                    d = clamp(np.sqrt(dx * dx + dy * dy) * f32(1.4142135) + offset, f32(0), f32(1))
                    if not identity:
                        d = clamp(big_b + big_a / ((1 - big_b) - d), f32(0), f32(1))
                    factor = d
                m = float(factor * w)
                for c in range(image.shape[2]):
                    s, b = image[y, x, c], scratch[y, x, c]
                    image[y, x, c] = f32(float(s) + float(f32(b - s)) * m)
    if sharpen > 0.001:
        amount, threshold = f32(sharpen) * f32(0.049999997), f32(sharpen_threshold) * f32(0.01)
        source = image.copy()
        r = f32(sharpen_radius * 2.5e-5 * float(f32(sum(HostImage)) * f32(0.5)))
        sigma = float(r) / scale
        sigma = sigma if sigma > 0.4 else 0.4
        unsharp_mask(source, image, sigma, amount, threshold, brightness_only and colour, has_alpha)
    if has_alpha:
        for y in range(image.shape[0]):
            for x in range(image.shape[1]):
                alpha = image[y, x, colours]
                if alpha > 0:
                    image[y, x, :colours] /= alpha


def show_image(image):
    return "  " + ", ".join(show9(s) for s in image.reshape(-1))


sharpening = dict(sharpen=20.0, sharpen_threshold=10.0, sharpen_radius=50.0)
black = pattern(3, False)
black[1, 2] = 0
cases = [
    ("LensFalloffBlursTheEdgesMoreThanTheCentreAtPreviewScale", pattern(3, False), True,
     dict(opacity=80, lens=60, scale=2.0, selection=(9, 19, 17, 26), blur_radius=3.0)),
    ("PushAloneBlursWithTheSmallestSigmaAroundPremultipliedAlpha", pattern(3, True), True,
     dict(push=3, scale=4.0, blur_radius=0.5)),
    ("PerSampleSharpeningKeepsAlphaAndDividesItOutAgain", pattern(3, True), True, dict(sharpening)),
    ("BrightnessOnlyScalesTheColourAndRestoresBlack", black, True, dict(sharpening, brightness_only=True)),
    ("GreyImagesSharpenEachSampleWhateverTheBrightnessFlag", pattern(1, False), False,
     dict(sharpening, brightness_only=True)),
]
for name, image, colour, parameters in cases:
    print(name)
    focus(image, colour, **parameters)
    print(show_image(image))
