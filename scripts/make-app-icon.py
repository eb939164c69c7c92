#!/usr/bin/python3
"""Draws the application's icon for the desktop's menu: a white microphone on a blue rounded square,
with radio waves on either side of its head.

Usage: make-app-icon.py OUTPUT_DIR

Writes OUTPUT_DIR/<N>x<N>/apps/tessaphon.png for each size of the hicolor icon theme that desktops
look up (16 to 256 pixels), RGBA on a transparent ground. Every shape is a signed distance field,
drawn with one pixel of anti-aliasing at each size; the PNG is written with zlib alone, so the
output is the same bytes on every run.
"""
import math
import os
import sys

from rgba_png import over, write_png

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
BRAND_BLUE = (0x00, 0x69, 0xB1)
LIGHT_BLUE = (0x00, 0xAF, 0xEF)
WHITE = (0xFF, 0xFF, 0xFF)

HEAD = (0.5, 0.36)


def rounded_square(x, y, half=0.44, radius=0.2):
    qx, qy = abs(x - 0.5) - (half - radius), abs(y - 0.5) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def disc(x, y, cx, cy, radius):
    return math.hypot(x - cx, y - cy) - radius


def capsule(x, y, ax, ay, bx, by, radius):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - t * dx, py - t * dy) - radius


def waves(x, y, radius, width, half_angle):
    """Two arcs around the microphone's head, one opening to each side, with round ends."""
    dx, dy = abs(x - HEAD[0]), y - HEAD[1]
    if abs(math.atan2(dy, dx)) <= half_angle:
        return abs(math.hypot(dx, dy) - radius) - width / 2
    ex, ey = radius * math.cos(half_angle), radius * math.sin(half_angle)
    return min(math.hypot(dx - ex, dy - ey), math.hypot(dx - ex, dy + ey)) - width / 2


def layers():
    """(distance function, colour), painted in this order."""
    grille = lambda x, y: max(disc(x, y, *HEAD, 0.13), abs(y - HEAD[1]) - 0.018)
    return [
        (rounded_square, BRAND_BLUE),
        (lambda x, y: disc(x, y, *HEAD, 0.15), WHITE),
        (grille, BRAND_BLUE),
        (lambda x, y: capsule(x, y, 0.5, 0.5, 0.5, 0.8, 0.065), WHITE),
        (lambda x, y: waves(x, y, 0.245, 0.045, math.radians(42)), LIGHT_BLUE),
        (lambda x, y: waves(x, y, 0.345, 0.045, math.radians(36)), LIGHT_BLUE),
    ]


def draw(size):
    image = []
    shapes = layers()
    for row in range(size):
        line = []
        for col in range(size):
            x, y = (col + 0.5) / size, (row + 0.5) / size
            pixel = (0.0, 0.0, 0.0, 0.0)
            for distance, colour in shapes:
                alpha = max(0.0, min(1.0, 0.5 - distance(x, y) * size))
                if alpha > 0:
                    pixel = over(pixel, colour, alpha)
            line.append(pixel)
        image.append(line)
    return image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-app-icon.py OUTPUT_DIR")
    for size in SIZES:
        folder = os.path.join(sys.argv[1], f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "tessaphon.png"), draw(size))


if __name__ == "__main__":
    main()
