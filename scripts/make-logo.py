#!/usr/bin/python3
"""Draws the maker's logo of the top bar: a blue disc with radio waves and the wordmark "K7V".

Usage: make-logo.py OUTPUT.png [SCALE]

The image is 72 x 27 pixels times SCALE (1 by default; 2 draws "Logo@2x.png", which the toolkit
shows instead on screens of two device pixels a point), RGBA on a transparent ground, so that it
sits on the top bar's grey. The
letters are the outlines of Debian's Play Bold, filled by our own rasteriser (8 x 8 samples a pixel,
non-zero winding); the PNG is written with zlib alone. The output is the same bytes on every run.
"""
import math
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont
from rgba_png import over, write_png

SCALE = int(sys.argv[2]) if len(sys.argv) > 2 else 1
WIDTH, HEIGHT = 72 * SCALE, 27 * SCALE
SAMPLES = 8
FONT_FILE = "/usr/share/fonts/truetype/play/Play-Bold.ttf"
BRAND_BLUE = (0x00, 0x69, 0xB1)
LIGHT_BLUE = (0x00, 0xAF, 0xEF)
WHITE = (0xFF, 0xFF, 0xFF)


def circle(cx, cy, radius, steps=96):
    return [[(cx + radius * math.cos(2 * math.pi * i / steps), cy + radius * math.sin(2 * math.pi * i / steps))
             for i in range(steps)]]


def arc_band(cx, cy, inner, outer, half_angle, steps=32):
    """A ring sector opening to the right, as one closed contour."""
    angles = [-half_angle + 2 * half_angle * i / steps for i in range(steps + 1)]
    outside = [(cx + outer * math.cos(a), cy + outer * math.sin(a)) for a in angles]
    inside = [(cx + inner * math.cos(a), cy + inner * math.sin(a)) for a in reversed(angles)]
    return [outside + inside]


class FlatteningPen(BasePen):
    """Collects a glyph's contours as polygons, curves cut into straight pieces, in pixel space."""

    def __init__(self, glyph_set, transform):
        super().__init__(glyph_set)
        self.transform = transform
        self.contours = []

    def _point(self, pt):
        return self.transform(*pt)

    def _moveTo(self, pt):
        self.contours.append([self._point(pt)])

    def _lineTo(self, pt):
        self.contours[-1].append(self._point(pt))

    def _curveToOne(self, p1, p2, p3):
        p0 = self._getCurrentPoint()
        for i in range(1, 13):
            t = i / 12
            u = 1 - t
            x = u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]
            y = u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]
            self.contours[-1].append(self._point((x, y)))

    def _qCurveToOne(self, p1, p2):
        p0 = self._getCurrentPoint()
        for i in range(1, 13):
            t = i / 12
            u = 1 - t
            x = u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0]
            y = u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]
            self.contours[-1].append(self._point((x, y)))


def text_contours(text, left, baseline, cap_height, max_width):
    font = TTFont(FONT_FILE)
    glyph_set = font.getGlyphSet()
    cmap = font.getBestCmap()
    names = [cmap[ord(ch)] for ch in text]
    advance = sum(font["hmtx"][name][0] for name in names)
    cap = font["OS/2"].sCapHeight
    scale = min(cap_height / cap, max_width / advance)
    contours_by_letter = []
    pen_x = 0
    for name in names:
        origin = pen_x

        def transform(x, y, origin=origin):
            return left + (origin + x) * scale, baseline - y * scale

        pen = FlatteningPen(glyph_set, transform)
        glyph_set[name].draw(pen)
        contours_by_letter.append(pen.contours)
        pen_x += font["hmtx"][name][0]
    return contours_by_letter


def coverage(contours):
    """Fraction of each pixel inside the contours (non-zero winding), row by row."""
    grid = [[0.0] * WIDTH for _ in range(HEIGHT)]
    edges = []
    for contour in contours:
        for i, (x0, y0) in enumerate(contour):
            x1, y1 = contour[(i + 1) % len(contour)]
            if y0 != y1:
                edges.append((x0, y0, x1, y1))
    for row in range(HEIGHT * SAMPLES):
        y = (row + 0.5) / SAMPLES
        crossings = []
        for x0, y0, x1, y1 in edges:
            if (y0 <= y < y1) or (y1 <= y < y0):
                x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                crossings.append((x, 1 if y1 > y0 else -1))
        crossings.sort()
        winding = 0
        for index, (x, direction) in enumerate(crossings[:-1]):
            winding += direction
            if winding == 0:
                continue
            start, end = x, crossings[index + 1][0]
            for col in range(WIDTH * SAMPLES):
                sx = (col + 0.5) / SAMPLES
                if start <= sx < end:
                    grid[row // SAMPLES][col // SAMPLES] += 1.0 / (SAMPLES * SAMPLES)
    return grid


def paint(image, contours, colour):
    grid = coverage(contours)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            alpha = min(1.0, grid[y][x])
            if alpha <= 0:
                continue
            image[y][x] = over(image[y][x], colour, alpha)


def main():
    image = [[(0.0, 0.0, 0.0, 0.0)] * WIDTH for _ in range(HEIGHT)]
    k = SCALE
    paint(image, circle(13.5 * k, 13.5 * k, 12.5 * k), BRAND_BLUE)
    # A source at the left of the disc and two waves leaving it to the right.
    paint(image, circle(7.5 * k, 13.5 * k, 2.4 * k, 32), WHITE)
    paint(image, arc_band(7.5 * k, 13.5 * k, 5.0 * k, 7.0 * k, math.radians(50)), WHITE)
    paint(image, arc_band(7.5 * k, 13.5 * k, 9.2 * k, 11.2 * k, math.radians(42)), LIGHT_BLUE)
    letters = text_contours("K7V", 30.0 * k, 21.0 * k, 15.0 * k, 41.0 * k)
    for contours, colour in zip(letters, (WHITE, LIGHT_BLUE, WHITE)):
        paint(image, contours, colour)
    write_png(sys.argv[1], image)


if __name__ == "__main__":
    main()
