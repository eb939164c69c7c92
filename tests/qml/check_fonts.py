#!/usr/bin/python3
"""Checks the built font folder: our icon font defines exactly its eleven glyphs, and the Font Awesome
faces cover every glyph the style names; given the outlines and the generator, it also builds the icon
font again and wants the same bytes. Usage: check_fonts.py FONT_DIR [ICON_DIR GENERATOR]"""
import subprocess
import sys
import tempfile
from pathlib import Path

from fontTools.ttLib import TTFont

ICON_FONT = {0xE000 + i for i in range(10)} | {0xE010}
# Every Font Awesome member of the style's icons, solid face (close/remove and cog/gear share a code).
SOLID = {
    "angleDown": 0xF107, "arrowLeft": 0xF060, "bell": 0xF0F3, "bolt": 0xF0E7, "caretDown": 0xF0D7,
    "caretLeft": 0xF0D9, "caretRight": 0xF0DA, "check": 0xF00C, "circle": 0xF111, "close": 0xF00D,
    "cog": 0xF013, "copy": 0xF0C5, "ellipsisV": 0xF142, "eye": 0xF06E, "eyeSlash": 0xF070, "feed": 0xF09E,
    "gear": 0xF013, "home": 0xF015, "infoCircle": 0xF05A, "lightbulbO": 0xF0EB, "link": 0xF0C1,
    "lock": 0xF023, "navicon": 0xF0C9, "plusSquare": 0xF0FE, "question": 0xF128, "remove": 0xF00D,
    "road": 0xF018, "save": 0xF0C7, "search": 0xF002, "signal": 0xF012, "thumbTack": 0xF08D,
    "timesCircle": 0xF057, "toggleOff": 0xF204, "toggleOn": 0xF205, "trash": 0xF1F8, "trashAlt": 0xF2ED,
    "unlock": 0xF09C, "unlockAlt": 0xF13E, "editPencil": 0xF304, "lockOpen": 0xF3C1, "tools": 0xF7D9,
    "expand": 0xF424, "gripLines": 0xF7A4, "searchLocate": 0xF689, "compress": 0xF422, "ethernet": 0xF6FF,
}
BRANDS = {"usb": 0xF287}


def family(font):
    """The family Qt reports: the typographic family when the face has one."""
    return font["name"].getDebugName(16) or font["name"].getDebugName(1)


def cmap(path):
    font = TTFont(str(path))
    return font, set(font.getBestCmap())


def main():
    font_dir = Path(sys.argv[1])
    failures = []

    font, codes = cmap(font_dir / "K7vIconFont.ttf")
    if codes != ICON_FONT:
        failures.append(f"K7vIconFont maps {sorted(map(hex, codes))}, expected {sorted(map(hex, ICON_FONT))}")
    if family(font) != "K7vIconFont":
        failures.append(f"K7vIconFont family is {family(font)!r}")
    glyf = font["glyf"]
    for code in sorted(ICON_FONT):
        name = font.getBestCmap().get(code)
        if name is None or glyf[name].numberOfContours == 0:
            failures.append(f"K7vIconFont U+{code:04X} has no outline")

    if len(SOLID) != 46:
        failures.append(f"the table names {len(SOLID)} solid members, expected 46")
    solid, codes = cmap(font_dir / "Font Awesome 5 Free-Solid-900.otf")
    missing = sorted(name for name, code in SOLID.items() if code not in codes)
    if missing:
        failures.append(f"Font Awesome solid lacks {missing}")
    if family(solid) != "Font Awesome 5 Free":
        failures.append(f"solid family is {family(solid)!r}")
    brands, codes = cmap(font_dir / "Font Awesome 5 Brands-Regular-400.otf")
    missing = sorted(name for name, code in BRANDS.items() if code not in codes)
    if missing:
        failures.append(f"Font Awesome brands lacks {missing}")
    if family(brands) != "Font Awesome 5 Brands":
        failures.append(f"brands family is {family(brands)!r}")

    for name in ("OpenSans-Regular.ttf", "OpenSans-Bold.ttf", "Play-Regular.ttf", "Play-Bold.ttf", "Jura-Medium.otf"):
        if not (font_dir / name).is_file():
            failures.append(f"{name} missing")

    if len(sys.argv) == 4:
        with tempfile.TemporaryDirectory() as temp:
            again = Path(temp) / "K7vIconFont.ttf"
            subprocess.run([sys.executable, sys.argv[3], sys.argv[2], str(again)], check=True)
            if again.read_bytes() != (font_dir / "K7vIconFont.ttf").read_bytes():
                failures.append("a second build of K7vIconFont gives other bytes")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("fonts: all glyphs present")


if __name__ == "__main__":
    main()
