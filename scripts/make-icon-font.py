#!/usr/bin/python3
"""Builds the application's own icon font, K7vIconFont, from the SVG outlines in qml/Images/icons.

Usage: make-icon-font.py ICON_DIR OUTPUT.ttf

Each SVG is drawn on a 1000 x 1000 view box (y down); its filled paths become one glyph of a TrueType
font with 1000 units per em (ascent 800, descent 200). The output is the same bytes on every run: all
timestamps are fixed and nothing depends on the machine.
"""
import sys
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.svgLib.path import SVGPath

FAMILY = "K7vIconFont"
UNITS_PER_EM = 1000
ASCENT = 800
DESCENT = 200
ADVANCE = 1000
# 2020-01-01, in seconds since 1904-01-01 as the head table counts.
FIXED_TIMESTAMP = 3660681600

# Glyph name -> code point. The names are the style's icon members.
CODE_POINTS = {
    "triangleDown": 0xE000,
    "notification": 0xE001,
    "quickAddPanel": 0xE002,
    "groupControl": 0xE003,
    "showConfig": 0xE004,
    "hideRx": 0xE005,
    "showRx": 0xE006,
    "triangleUp": 0xE007,
    "triangleLeft": 0xE008,
    "triangleRight": 0xE009,
    "panelSort": 0xE010,
}


def draw_glyph(svg_file):
    pen = TTGlyphPen(None)
    # SVG y runs down from the top of the em box; font y runs up from the baseline.
    flipped = TransformPen(Cu2QuPen(pen, max_err=1.0, reverse_direction=True), (1, 0, 0, -1, 0, ASCENT))
    SVGPath(str(svg_file)).draw(flipped)
    return pen.glyph()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    icon_dir, output = Path(sys.argv[1]), Path(sys.argv[2])

    glyph_order = [".notdef"] + list(CODE_POINTS)
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    for name in CODE_POINTS:
        svg_file = icon_dir / f"{name}.svg"
        if not svg_file.is_file():
            sys.exit(f"make-icon-font: missing outline {svg_file}")
        glyphs[name] = draw_glyph(svg_file)

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder(glyph_order)
    builder.setupCharacterMap({code: name for name, code in CODE_POINTS.items()})
    builder.setupGlyf(glyphs)
    metrics = {}
    glyf = builder.font["glyf"]
    for name in glyph_order:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        metrics[name] = (ADVANCE if name != ".notdef" else 500, getattr(glyph, "xMin", 0))
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable(
        {
            "familyName": FAMILY,
            "styleName": "Regular",
            "uniqueFontIdentifier": f"{FAMILY}-Regular",
            "fullName": f"{FAMILY} Regular",
            "psName": f"{FAMILY}-Regular",
            "version": "Version 1.000",
        }
    )
    builder.setupOS2(
        sTypoAscender=ASCENT,
        sTypoDescender=-DESCENT,
        sTypoLineGap=0,
        usWinAscent=ASCENT,
        usWinDescent=DESCENT,
        achVendID="K7V ",
    )
    builder.setupPost()
    builder.setupHead(unitsPerEm=UNITS_PER_EM, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    builder.font["head"].created = FIXED_TIMESTAMP
    builder.font["head"].modified = FIXED_TIMESTAMP
    builder.font.recalcTimestamp = False
    output.parent.mkdir(parents=True, exist_ok=True)
    builder.save(str(output))


if __name__ == "__main__":
    main()
