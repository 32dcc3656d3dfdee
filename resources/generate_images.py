#!/usr/bin/env python3
"""Draws the program's compiled-in pictures (our own simple artwork) into resources/images.

Run from anywhere: python3 resources/generate_images.py. Only the standard library is used.
"""
import math
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")


def write_png(path, width, height, pixel, alpha=True):
    """pixel(x, y) gives (r, g, b, a); without alpha the picture is stored as RGB."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((r, g, b, a) if alpha else (r, g, b))
    colour_type = 6 if alpha else 2

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def coverage(distance):
    """Anti-aliased coverage of a point at a signed distance from an edge (inside negative)."""
    return max(0.0, min(1.0, 0.5 - distance))


def shape(width, height, distance, colour, background=(0, 0, 0, 0)):
    """A picture of one filled shape given by its signed distance function in unit coordinates."""
    size = min(width, height)

    def pixel(x, y):
        u = (x + 0.5) / size
        v = (y + 0.5) / size
        c = coverage(distance(u, v) * size)
        r, g, b = colour
        br, bg, bb, ba = background
        a = c * 255 + (1 - c) * ba
        mix = lambda s, t: int(round(s * c + t * (1 - c)))
        return (mix(r, br), mix(g, bg), mix(b, bb), int(round(a)))

    return pixel


def circle(cx, cy, radius):
    return lambda u, v: math.hypot(u - cx, v - cy) - radius


def ring(cx, cy, radius, width):
    return lambda u, v: abs(math.hypot(u - cx, v - cy) - radius) - width / 2


def segment(ax, ay, bx, by, width):
    def distance(u, v):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(u - ax - t * dx, v - ay - t * dy) - width / 2
    return distance


def box(left, top, right, bottom):
    return lambda u, v: max(left - u, u - right, top - v, v - bottom)


def union(*shapes):
    return lambda u, v: min(s(u, v) for s in shapes)


def minus(a, b):
    return lambda u, v: max(a(u, v), -b(u, v))


NORMAL = (70, 70, 70)
ACTIVE = (20, 110, 200)

GLASS = union(ring(0.42, 0.42, 0.25, 0.1), segment(0.6, 0.6, 0.88, 0.88, 0.14))
PLUS = union(segment(0.30, 0.42, 0.54, 0.42, 0.08), segment(0.42, 0.30, 0.42, 0.54, 0.08))
MINUS = segment(0.30, 0.42, 0.54, 0.42, 0.08)
HAND = union(box(0.25, 0.45, 0.75, 0.9), *[segment(0.3 + 0.13 * i, 0.5, 0.3 + 0.13 * i, 0.15 + 0.03 * abs(i - 1.5), 0.1)
                                          for i in range(4)], segment(0.25, 0.65, 0.1, 0.45, 0.1))
HELP = union(ring(0.5, 0.36, 0.17, 0.1), box(0.45, 0.5, 0.55, 0.68), circle(0.5, 0.83, 0.07))
HELP = minus(HELP, box(0.2, 0.38, 0.48, 0.62))
EYEDROPPER = union(segment(0.2, 0.8, 0.62, 0.38, 0.14), circle(0.74, 0.26, 0.17))
ENVELOPE = union(minus(box(0.1, 0.25, 0.9, 0.75), box(0.16, 0.31, 0.84, 0.69)),
                 segment(0.12, 0.28, 0.5, 0.55, 0.07), segment(0.88, 0.28, 0.5, 0.55, 0.07))
CHECK = union(segment(0.15, 0.55, 0.4, 0.8, 0.16), segment(0.4, 0.8, 0.85, 0.2, 0.16))
CROSS = union(segment(0.2, 0.2, 0.8, 0.8, 0.16), segment(0.8, 0.2, 0.2, 0.8, 0.16))
FRAME = minus(box(0.1, 0.1, 0.9, 0.9), box(0.16, 0.16, 0.84, 0.84))


def film_mark(colour_a, colour_b):
    """The product mark: a film frame with a lens ring, two-toned from top to bottom."""
    mark = union(ring(0.5, 0.5, 0.3, 0.12), minus(box(0.06, 0.06, 0.94, 0.94), box(0.13, 0.13, 0.87, 0.87)))

    def picture(width, height):
        def pixel(x, y):
            t = y / max(1, height - 1)
            colour = tuple(int(a + (b - a) * t) for a, b in zip(colour_a, colour_b))
            return shape(width, height, mark, colour)(x, y)
        return pixel
    return picture


def layers(width, height, drawings):
    """A picture of shapes painted over each other in order: (distance, (r, g, b)) pairs."""
    def pixel(x, y):
        result = (0, 0, 0, 0)
        for distance, colour in drawings:
            result = shape(width, height, distance, colour, result)(x, y)
        return result
    return pixel


def arc(cx, cy, radius, width, start, end):
    """A circular arc from angle start to end (radians, y pointing down) of the given stroke width."""
    def distance(u, v):
        angle = math.atan2(v - cy, u - cx)
        if start <= angle <= end:
            return abs(math.hypot(u - cx, v - cy) - radius) - width / 2
        ends = [(cx + radius * math.cos(a), cy + radius * math.sin(a)) for a in (start, end)]
        return min(math.hypot(u - x, v - y) for x, y in ends) - width / 2
    return distance


def triangle(ax, ay, bx, by, cx, cy):
    def distance(u, v):
        edges = ((ax, ay, bx, by), (bx, by, cx, cy), (cx, cy, ax, ay))
        sides = [((x2 - x1) * (v - y1) - (y2 - y1) * (u - x1)) for x1, y1, x2, y2 in edges]
        inside = all(s >= 0 for s in sides) or all(s <= 0 for s in sides)
        nearest = min(segment(x1, y1, x2, y2, 0)(u, v) for x1, y1, x2, y2 in edges)
        return -nearest if inside else nearest
    return distance


SHEET_EDGE = (90, 90, 90)
SHEET = (252, 252, 248)
ROUTER_RED = (200, 35, 35)


def sortwick_icon(size):
    """Sortwick's icon: a sheet of paper carried by a curved red arrow into an open box."""
    box_outer = union(box(0.12, 0.58, 0.88, 0.94), triangle(0.12, 0.58, 0.0, 0.46, 0.12, 0.72),
                      triangle(0.88, 0.58, 1.0, 0.46, 0.88, 0.72))
    box_inner = box(0.2, 0.58, 0.8, 0.86)
    sheet = box(0.08, 0.06, 0.42, 0.46)
    sheet_inner = box(0.12, 0.1, 0.38, 0.42)
    lines = union(*[segment(0.16, 0.18 + 0.08 * i, 0.34, 0.18 + 0.08 * i, 0.03) for i in range(3)])
    arrow = union(arc(0.52, 0.52, 0.3, 0.09, -math.pi * 0.95, -math.pi * 0.12),
                  triangle(0.7, 0.34, 0.94, 0.34, 0.8, 0.56))
    return layers(size, size, [(box_outer, (150, 100, 50)), (box_inner, (95, 60, 25)), (sheet, SHEET_EDGE),
                               (sheet_inner, SHEET), (lines, (150, 150, 150)), (arrow, ROUTER_RED)])


def setting_document_icon(size):
    """The icon of setting files: a sheet with a picture above lines of text and a red shadow."""
    shadow = box(0.22, 0.12, 0.9, 0.98)
    sheet = box(0.12, 0.02, 0.8, 0.88)
    sheet_inner = box(0.16, 0.06, 0.76, 0.84)
    picture = box(0.22, 0.12, 0.7, 0.44)
    hill = union(triangle(0.22, 0.44, 0.42, 0.24, 0.58, 0.44), triangle(0.46, 0.44, 0.58, 0.32, 0.7, 0.44))
    sun = circle(0.6, 0.2, 0.05)
    lines = union(*[segment(0.24, 0.54 + 0.1 * i, 0.68, 0.54 + 0.1 * i, 0.045) for i in range(3)])
    return layers(size, size, [(shadow, ROUTER_RED), (sheet, SHEET_EDGE), (sheet_inner, SHEET),
                               (picture, (110, 160, 220)), (hill, (60, 130, 60)), (sun, (250, 210, 60)),
                               (lines, (120, 120, 120))])


def gradient_banner(width, height, text_bars):
    """A wide picture: a dark-to-warm gradient with a row of film perforations."""
    def pixel(x, y):
        t = x / max(1, width - 1)
        r, g, b = int(30 + 170 * t), int(30 + 90 * t), int(40 + 20 * t)
        hole = (y % (height // 2 or 1)) < height // 10 and (x // 12) % 2 == 0
        if hole:
            r, g, b = 235, 225, 200
        for left, right in text_bars:
            if left <= x < right and height * 0.4 < y < height * 0.6:
                r, g, b = 245, 240, 230
        return (r, g, b, 255)
    return pixel


# Grey levels of the preview's drop shadow, nearest the image first, and the view's background.
SHADOW_GREYS = (144, 151, 157, 163, 168, 173, 177, 180, 183, 185, 187, 188, 189, 190)
VIEW_BACKGROUND = 191


def shadow_corner(x, y):
    """The drop shadow at an image's bottom-right corner; the image ends before pixel (15, 15).

    Along the two edges the shadow continues the edge lines; around the corner it falls off with the
    distance from the corner, interpolated between the same grey levels.
    """
    dx, dy = x - 15, y - 15
    if dx < 0 and dy < 0:
        return (0, 0, 0, 0)
    if dx < 0 or dy < 0:
        distance = float(max(dx, dy))
    else:
        distance = math.hypot(dx, dy)
    if distance >= len(SHADOW_GREYS):
        grey = VIEW_BACKGROUND
    else:
        low = int(distance)
        high = min(low + 1, len(SHADOW_GREYS) - 1)
        t = distance - low
        grey = int(round(SHADOW_GREYS[low] * (1 - t) + SHADOW_GREYS[high] * t))
    return (grey, grey, grey, 255)


def main():
    icon = film_mark((200, 120, 40), (120, 60, 20))
    for size in (16, 24, 32, 48, 64, 128):
        write_png(os.path.join(HERE, "icons", "velarix_%d.png" % size), size, size, icon(size, size))

    for size in (16, 32, 48):
        write_png(os.path.join(HERE, "icons", "sortwick_%d.png" % size), size, size, sortwick_icon(size))
        write_png(os.path.join(HERE, "icons", "setting_document_%d.png" % size), size, size,
                  setting_document_icon(size))

    write_png(os.path.join(HERE, "product_logo.png"), 666, 123,
              gradient_banner(666, 123, [(150, 210), (230, 290), (310, 370), (390, 450), (470, 530)]))
    write_png(os.path.join(HERE, "About.png"), 650, 325, gradient_banner(650, 325, [(200, 450)]), alpha=False)

    tools = {"hand": HAND, "magnifying_glass": GLASS, "magnifying_glass_zoom_in": union(GLASS, PLUS),
             "magnifying_glass_zoom_out": union(GLASS, MINUS), "help": HELP, "envelope": ENVELOPE}
    for name, drawing in tools.items():
        for state, colour in (("normal", NORMAL), ("active", ACTIVE)):
            write_png(os.path.join(HERE, "icons", "%s_24_%s.png" % (name, state)), 24, 24, shape(24, 24, drawing, colour))

    splits = {"none": FRAME, "vertical": union(FRAME, box(0.47, 0.1, 0.53, 0.9)),
              "horizontal": union(FRAME, box(0.1, 0.47, 0.9, 0.53))}
    for name, drawing in splits.items():
        write_png(os.path.join(HERE, "icons", "split_%s_48_normal.png" % name), 48, 48, shape(48, 48, drawing, NORMAL))

    write_png(os.path.join(HERE, "icons", "eyedropper_16_normal.png"), 16, 16, shape(16, 16, EYEDROPPER, NORMAL))
    for name, colour in (("black", (0, 0, 0)), ("gray", (128, 128, 128)), ("white", (255, 255, 255))):
        outlined = lambda x, y, c=colour: shape(16, 16, EYEDROPPER, c, shape(16, 16, union(EYEDROPPER, circle(0.74, 0.26, 0.22)), (40, 40, 40))(x, y))(x, y)
        write_png(os.path.join(HERE, "icons", "eyedropper_%s_16_normal.png" % name), 16, 16, outlined)
    arrow = union(segment(0.25, 0.4, 0.5, 0.65, 0.12), segment(0.5, 0.65, 0.75, 0.4, 0.12))
    write_png(os.path.join(HERE, "icons", "color_picker_menu_16_normal.png"), 16, 16,
              shape(16, 16, arrow, (30, 30, 30), (240, 240, 240, 255)), alpha=False)

    write_png(os.path.join(HERE, "icons", "green_check_20_normal.png"), 20, 20, shape(20, 20, CHECK, (30, 160, 50)))
    write_png(os.path.join(HERE, "icons", "red_x_20_normal.png"), 20, 20, shape(20, 20, CROSS, (200, 30, 30)))

    white_glass = lambda extra: shape(16, 16, union(GLASS, extra), (0, 0, 0))
    write_png(os.path.join(HERE, "cursors", "magnifying_glass_zoom_in_16_cursor.png"), 16, 16, white_glass(PLUS))
    write_png(os.path.join(HERE, "cursors", "magnifying_glass_zoom_out_16_cursor.png"), 16, 16, white_glass(MINUS))

    write_png(os.path.join(HERE, "quillmark_logo.png"), 99, 85,
              shape(99, 85, union(segment(0.2, 0.75, 0.95, 0.1, 0.1), circle(0.25, 0.7, 0.12)), (40, 60, 110)))
    quill = union(segment(0.3, 0.72, 0.78, 0.22, 0.05), circle(0.32, 0.7, 0.08),
                  triangle(0.8, 0.18, 0.5, 0.36, 0.64, 0.5))
    write_png(os.path.join(HERE, "installer_logo.png"), 250, 250,
              layers(250, 250, [(circle(0.5, 0.5, 0.46), (236, 239, 246)), (ring(0.5, 0.5, 0.44, 0.04), (40, 60, 110)),
                                (quill, (40, 60, 110))]))
    write_png(os.path.join(HERE, "corner.png"), 30, 30, shadow_corner)


if __name__ == "__main__":
    main()
