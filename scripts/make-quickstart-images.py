#!/usr/bin/python3
"""Draws the four illustrations of the quick start window.

Usage: make-quickstart-images.py OUTPUT_FOLDER

Writes QsgLinkId.png, QsgGatewayConnection.png, QsgChannelCreation.png and QsgNotificationAlerts.png:
RGBA images 1920 pixels wide (314, 541, 1695 and 536 high) on a transparent ground. The numbered
instructions are white text at the left, for the guide's dark panels; at the right, drawings of
Tessaphon's own controls at twice their size, with blue arrows from the instructions to them. The
window shows them at about half size. Everything is drawn here with Pillow and Debian's Play and
Open Sans faces, at twice the final size and then reduced, so that edges are smooth; the output is
the same bytes on every run. Needs python3-pil (scripts/bootstrap installs it).
"""
import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

WIDTH = 1920
OVERSAMPLE = 2
PALETTE_SIZE = 128
PLAY = "/usr/share/fonts/truetype/play/Play-Regular.ttf"
PLAY_BOLD = "/usr/share/fonts/truetype/play/Play-Bold.ttf"
SANS = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"
SANS_SEMIBOLD = "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf"

WHITE = (255, 255, 255, 255)
LIGHT_BLUE = (0x00, 0xAF, 0xEF, 255)
BRAND_BLUE = (0x00, 0x69, 0xB1, 255)
BLACK = (0, 0, 0, 255)
PANEL = (0x3D, 0x3D, 0x3D, 255)
BAR = (0x40, 0x40, 0x40, 255)
ROW = (0x26, 0x26, 0x26, 255)
GREY_TEXT = (0xBB, 0xBB, 0xBB, 255)
PLACEHOLDER = (0x88, 0x88, 0x88, 255)
DISABLED = (0x5D, 0x5D, 0x5D, 255)
GREEN = (0x36, 0xD9, 0x36, 255)
YELLOW = (0xFF, 0xE5, 0x00, 255)
RED = (0xDD, 0x31, 0x31, 255)
ORANGE = (0xE9, 0x8F, 0x09, 255)

# Instructions: the column they fill and the size of their text.
TEXT_LEFT = 40
TEXT_RIGHT = 820
TEXT_SIZE = 38
LINE_GAP = 12
BADGE = 60


class Canvas:
    """An image drawn in final-size coordinates at OVERSAMPLE times the resolution."""

    def __init__(self, height):
        self.height = height
        self.image = Image.new("RGBA", (WIDTH * OVERSAMPLE, height * OVERSAMPLE), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)
        self.fonts = {}

    def font(self, path, size):
        key = (path, size)
        if key not in self.fonts:
            self.fonts[key] = ImageFont.truetype(path, size * OVERSAMPLE)
        return self.fonts[key]

    @staticmethod
    def scaled(values):
        return [v * OVERSAMPLE for v in values]

    def box(self, x, y, w, h, fill=None, outline=None, width=0, radius=0):
        self.draw.rounded_rectangle(self.scaled([x, y, x + w, y + h]), radius=radius * OVERSAMPLE, fill=fill,
                                    outline=outline, width=width * OVERSAMPLE)

    def disc(self, cx, cy, r, fill=None, outline=None, width=0):
        self.draw.ellipse(self.scaled([cx - r, cy - r, cx + r, cy + r]), fill=fill, outline=outline,
                          width=width * OVERSAMPLE)

    def line(self, points, fill, width):
        self.draw.line(self.scaled([c for p in points for c in p]), fill=fill, width=width * OVERSAMPLE,
                       joint="curve")

    def polygon(self, points, fill):
        self.draw.polygon(self.scaled([c for p in points for c in p]), fill=fill)

    def text_width(self, text, path, size):
        return self.draw.textlength(text, font=self.font(path, size)) / OVERSAMPLE

    def text(self, x, y, text, path, size, fill=WHITE, anchor="la"):
        self.draw.text((x * OVERSAMPLE, y * OVERSAMPLE), text, font=self.font(path, size), fill=fill,
                       anchor=anchor)

    def centred_text(self, x, y, w, h, text, path, size, fill=WHITE):
        self.text(x + w / 2, y + h / 2, text, path, size, fill, anchor="mm")

    def wrapped(self, text, path, size, width):
        """The text cut into lines no wider than width."""
        lines, current = [], ""
        for word in text.split():
            candidate = word if not current else current + " " + word
            if self.text_width(candidate, path, size) <= width or not current:
                current = candidate
            else:
                lines.append(current)
                current = word
        if current:
            lines.append(current)
        return lines

    def save(self, path):
        """Reduced to the final size, with its colours cut to a palette so that the file stays small,
        and written as RGBA."""
        reduced = self.image.convert("RGBa").resize((WIDTH, self.height), Image.LANCZOS).convert("RGBA")
        fewer = reduced.quantize(colors=PALETTE_SIZE, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
        fewer.convert("RGBA").save(path, optimize=True)


def steps(canvas, top, items, gap=26, tops=None, size=TEXT_SIZE):
    """Numbered instructions from top down (or at the given tops); returns the anchor point (right
    end of the first line's middle) of each step, for its arrow."""
    anchors = []
    y = top
    text_left = TEXT_LEFT + BADGE + 22
    for number, text in enumerate(items, start=1):
        if tops is not None:
            y = tops[number - 1]
        lines = canvas.wrapped(text, SANS, size, TEXT_RIGHT - text_left)
        line_height = size + LINE_GAP
        canvas.disc(TEXT_LEFT + BADGE / 2, y + BADGE / 2, BADGE / 2, fill=LIGHT_BLUE)
        canvas.centred_text(TEXT_LEFT, y - 2, BADGE, BADGE, str(number), PLAY_BOLD, 36, BLACK)
        first_middle = y + BADGE / 2
        for index, line in enumerate(lines):
            canvas.text(text_left, first_middle - line_height / 2 + index * line_height, line, SANS, size)
        widest = max(canvas.text_width(line, SANS, size) for line in lines)
        anchors.append((text_left + widest + 16, first_middle))
        y += max(BADGE, len(lines) * line_height) + gap
    return anchors


def note(canvas, x, y, text, width, size=30, fill=GREY_TEXT):
    """A paragraph of plain text below the steps; returns its bottom."""
    line_height = size + 10
    for index, line in enumerate(canvas.wrapped(text, SANS, size, width)):
        canvas.text(x, y + index * line_height, line, SANS, size, fill)
        y_end = y + (index + 1) * line_height
    return y_end


def arrow(canvas, start, end, bend=0.0, via=None):
    """A blue arrow from start to end with its head at end; bend lifts the middle of the path, or
    via gives the two inner control points of a cubic path."""
    (x0, y0), (x1, y1) = start, end
    if via is None:
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2 - bend
        via = ((x0 + 2 * mx) / 3, (y0 + 2 * my) / 3), ((x1 + 2 * mx) / 3, (y1 + 2 * my) / 3)
    (ax, ay), (bx, by) = via
    points = []
    for i in range(61):
        t = i / 60
        u = 1 - t
        x = u ** 3 * x0 + 3 * u * u * t * ax + 3 * u * t * t * bx + t ** 3 * x1
        y = u ** 3 * y0 + 3 * u * u * t * ay + 3 * u * t * t * by + t ** 3 * y1
        points.append((x, y))
    tail_x, tail_y = points[-4]
    angle = math.atan2(y1 - tail_y, x1 - tail_x)
    head = 26
    shaft_end = (x1 - head * 0.8 * math.cos(angle), y1 - head * 0.8 * math.sin(angle))
    canvas.line(points[:-3] + [shaft_end], LIGHT_BLUE, 6)
    left = (x1 - head * math.cos(angle - 0.45), y1 - head * math.sin(angle - 0.45))
    right = (x1 - head * math.cos(angle + 0.45), y1 - head * math.sin(angle + 0.45))
    canvas.polygon([(x1, y1), left, right], LIGHT_BLUE)
    canvas.disc(x0, y0, 7, fill=LIGHT_BLUE)


def backdrop(canvas, x, y, w, h):
    """The application's black window ground, behind the drawn controls."""
    canvas.box(x, y, w, h, fill=BLACK, outline=(0x55, 0x55, 0x55, 255), width=2, radius=18)


def button(canvas, x, y, w, h, label, size=30, border=BRAND_BLUE, text=WHITE, radius=12, font=PLAY):
    canvas.box(x, y, w, h, fill=BLACK, outline=border, width=4, radius=radius)
    canvas.centred_text(x, y, w, h, label, font, size, text)


def field(canvas, x, y, w, h, value, size=30, placeholder=False, border=BRAND_BLUE):
    canvas.box(x, y, w, h, fill=BLACK, outline=border, width=4, radius=8)
    canvas.text(x + 16, y + h / 2, value, PLAY, size, PLACEHOLDER if placeholder else WHITE, anchor="lm")


def link_glyph(canvas, cx, cy, size, colour):
    """Two chain links at 45 degrees."""
    for offset in (-0.22, 0.22):
        ox, oy = cx + offset * size, cy - offset * size
        r = size * 0.2
        points = []
        for i in range(33):
            a = 2 * math.pi * i / 32
            px = r * 1.7 * math.cos(a)
            py = r * math.sin(a)
            points.append((ox + (px + py) / math.sqrt(2), oy + (-px + py) / math.sqrt(2)))
        canvas.line(points, colour, max(3, int(size / 9)))


def plus_square(canvas, x, y, side, colour):
    canvas.box(x, y, side, side, outline=colour, width=max(4, side // 14), radius=3)
    bar = side * 0.12
    canvas.box(x + side / 2 - bar / 2, y + side * 0.22, bar, side * 0.56, fill=colour)
    canvas.box(x + side * 0.22, y + side / 2 - bar / 2, side * 0.56, bar, fill=colour)


def sidebar(canvas, x, y, height, highlight=None):
    """The side bar of the main window, at twice its size; returns the centre of each button."""
    width = 146
    canvas.box(x, y, width, height, fill=BAR, radius=16)
    centres = {}
    cx = x + width / 2
    cy = y + 70
    for i in range(3):
        canvas.box(cx - 36, cy - 26 + i * 22, 72, 9, fill=(0xDD, 0xDD, 0xDD, 255), radius=4)
    centres["menu"] = (cx, cy - 4)
    cy += 70
    canvas.box(x + 22, cy, width - 44, 3, fill=(0x88, 0x88, 0x88, 255))
    cy += 70
    for label in ("GW", "TX", "RX"):
        colour = LIGHT_BLUE if label == highlight else (0xDD, 0xDD, 0xDD, 255)
        canvas.centred_text(x, cy - 40, width, 80, label, PLAY, 50, colour)
        centres[label] = (cx, cy)
        cy += 100
    cy -= 30
    if cy + 150 > y + height:
        return centres
    canvas.box(x + 22, cy, width - 44, 3, fill=(0x88, 0x88, 0x88, 255))
    cy += 50
    for i in range(3):
        canvas.box(cx - 36, cy + i * 26, 72, 6, fill=(0xDD, 0xDD, 0xDD, 255))
        canvas.box(cx - 20 + (i % 2) * 30, cy - 6 + i * 26, 12, 18, fill=(0xDD, 0xDD, 0xDD, 255), radius=3)
    centres["config"] = (cx, cy + 26)
    cy += 110
    if cy + 100 < y + height:
        colour = LIGHT_BLUE if highlight == "add" else WHITE
        plus_square(canvas, cx - 48, cy, 96, colour)
        centres["add"] = (cx, cy + 48)
    return centres


def image_link_id(folder):
    canvas = Canvas(314)
    anchors = steps(canvas, 26, [
        "Enter a link ID between 1 and 65534, or pick a random one.",
        "Accept it, or press Enter.",
    ], gap=20, size=34)
    note(canvas, TEXT_LEFT, 228, "The link IDs of Tessaphon, of the gateway and of the transmitter must match "
         "to secure and control a transmitter.", TEXT_RIGHT - TEXT_LEFT, size=28)

    # The link ID panel of the top bar.
    backdrop(canvas, 1000, 6, 900, 302)
    px, py, pw, ph = 1090, 66, 720, 234
    canvas.box(px, py, pw, ph, fill=BAR, radius=12)
    link_glyph(canvas, px + 48, py + 52, 64, YELLOW)
    canvas.text(px + 96, py + 52, "Link ID:", PLAY, 40, WHITE, anchor="lm")
    field(canvas, px + 250, py + 24, 160, 56, "4321", 32)
    canvas.text(px + 20, py + 108, "Number between 1 and 65534", SANS, 22, GREY_TEXT, anchor="lm")
    button(canvas, px + 424, py + 20, 148, 100, "", 30)
    canvas.centred_text(px + 424, py + 26, 148, 44, "Random", PLAY, 30)
    canvas.centred_text(px + 424, py + 68, 148, 44, "Link ID", PLAY, 30)
    button(canvas, px + 586, py + 20, 118, 46, "Accept", 24)
    button(canvas, px + 586, py + 74, 118, 46, "Revert", 24)
    canvas.box(px + 20, py + 138, pw - 40, 2, fill=(0x66, 0x66, 0x66, 255))
    canvas.text(px + 20, py + 160, "Tessaphon, Gateway, and Transmitter Link ID need to match in", SANS, 22)
    canvas.text(px + 20, py + 190, "order to secure and control a Transmitter", SANS, 22)

    arrow(canvas, anchors[0], (px + 330, py + 22), via=((1000, 56), (1330, 40)))
    arrow(canvas, anchors[1], (px + 645, py + 18), via=((1100, 190), (1000, -40)))
    canvas.save(folder / "QsgLinkId.png")


def image_gateway(folder):
    canvas = Canvas(541)
    anchors = steps(canvas, 40, [
        "Connect a K7V gateway to this computer over USB or to the network over Ethernet.",
        "Open the Connected Gateways window with the side bar's GW button.",
        "Connected gateways are found and listed by themselves.",
    ], gap=40)

    backdrop(canvas, 900, 4, 1010, 533)
    bar = sidebar(canvas, 930, 20, 500, highlight="GW")

    # The connected gateways window.
    wx, wy, ww, wh = 1120, 30, 760, 480
    canvas.box(wx, wy, ww, wh, fill=BLACK, outline=(0x77, 0x77, 0x77, 255), width=2, radius=10)
    canvas.box(wx + 2, wy + 2, ww - 4, 110, fill=ROW, radius=8)
    canvas.centred_text(wx, wy + 2, ww, 110, "Connected Gateways", PLAY, 52)
    headers = [("ID", 30), ("Name", 170), ("Channel", 440), ("Link", 640)]
    for label, offset in headers:
        canvas.text(wx + offset, wy + 150, label, PLAY, 32, WHITE, anchor="lm")
    rows = [("4711", "Stage Left", "15", "USB"), ("4712", "FOH", "22", "IP")]
    for index, (gid, name, channel, link) in enumerate(rows):
        ry = wy + 190 + index * 96
        canvas.box(wx + 20, ry, ww - 40, 80, fill=ROW, radius=10)
        for (label, offset), value in zip(headers, (gid, name, channel, link)):
            canvas.text(wx + offset, ry + 40, value, PLAY, 34, WHITE, anchor="lm")
    canvas.box(wx + 2, wy + wh - 82, ww - 4, 80, fill=ROW, radius=8)
    button(canvas, wx + ww - 250, wy + wh - 66, 200, 50, "Close", 30)

    arrow(canvas, anchors[0], (wx + 16, wy + 230), bend=-30)
    arrow(canvas, anchors[1], (bar["GW"][0] - 50, bar["GW"][1]), bend=10)
    arrow(canvas, anchors[2], (wx + 16, wy + 326), bend=-30)
    canvas.save(folder / "QsgGatewayConnection.png")


def image_channel(folder):
    canvas = Canvas(1695)
    anchors = steps(canvas, 60, [
        "Create a channel with the side bar's quick-add button.",
        "Type a name and press Enter.",
        "Type a frequency in MHz and press Enter.",
        "Pick a transmitter from the list of connected transmitters. The light bulb makes a transmitter "
        "flash its status LED; a transmitter that is out of range or not authorized cannot be made to flash.",
        "Pick a receiver channel by its \"RX ID:CH\", or hide the receiver panel.",
    ], tops=[70, 290, 424, 566, 1206])

    backdrop(canvas, 880, 6, 1030, 1683)
    # The side bar's quick-add button, and a new, empty channel strip below the top bar.
    canvas.box(900, 20, 146, 160, fill=BAR, radius=16)
    plus_square(canvas, 925, 52, 96, LIGHT_BLUE)
    bar = {"add": (973, 100)}
    sx, sy, sw, sh = 1160, 220, 520, 1450
    canvas.box(sx, sy, sw, sh, fill=ROW, radius=20)
    canvas.box(sx + 20, sy + 20, sw - 40, 110, fill=PANEL, radius=14)
    canvas.text(sx + 44, sy + 46, "Slot 1", PLAY, 28, GREY_TEXT, anchor="lm")
    field(canvas, sx + 40, sy + 70, sw - 80, 50, "Channel Name", 30, placeholder=True)

    canvas.box(sx + 20, sy + 150, sw - 40, 120, fill=PANEL, radius=14)
    canvas.text(sx + 44, sy + 176, "Frequency", PLAY, 28, GREY_TEXT, anchor="lm")
    field(canvas, sx + 40, sy + 200, sw - 80, 56, "606.125 MHz", 32)

    # The transmitter panel with its picker open.
    ty = sy + 290
    canvas.box(sx + 20, ty, sw - 40, 620, fill=PANEL, radius=14)
    canvas.text(sx + 44, ty + 30, "Transmitter", PLAY, 28, GREY_TEXT, anchor="lm")
    field(canvas, sx + 40, ty + 56, sw - 80, 56, "TX S/N", 30, placeholder=True, border=LIGHT_BLUE)
    canvas.box(sx + 40, ty + 124, sw - 80, 470, fill=BLACK, outline=LIGHT_BLUE, width=3, radius=10)
    transmitters = [("1025", True, GREEN), ("1026", True, GREEN), ("1031", True, YELLOW), ("1040", False, RED),
                    ("1052", True, GREEN)]
    for index, (tid, reachable, status) in enumerate(transmitters):
        ry = ty + 140 + index * 90
        if index == 1:
            canvas.box(sx + 50, ry - 6, sw - 100, 80, fill=(0x22, 0x44, 0x55, 255), radius=8)
        bulb = WHITE if reachable else DISABLED
        canvas.disc(sx + 90, ry + 28, 18, outline=bulb, width=4)
        canvas.box(sx + 82, ry + 48, 16, 14, fill=bulb, radius=3)
        canvas.text(sx + 140, ry + 36, tid, PLAY, 34, WHITE, anchor="lm")
        canvas.disc(sx + sw - 90, ry + 36, 13, fill=status)

    # The receiver panel without a receiver channel.
    ry = ty + 640
    canvas.box(sx + 20, ry, sw - 40, 260, fill=PANEL, radius=14)
    canvas.text(sx + 44, ry + 30, "Receiver", PLAY, 28, GREY_TEXT, anchor="lm")
    field(canvas, sx + 40, ry + 56, sw - 80, 56, "RX ID:CH", 30, placeholder=True)
    button(canvas, sx + 120, ry + 150, sw - 240, 70, "Hide RX Panel", 30)

    canvas.box(sx + 20, ry + 290, sw - 40, 230, fill=PANEL, radius=14)
    for index, label in enumerate(("ON", "STBY")):
        button(canvas, sx + 60 + index * 210, ry + 340, 180, 60, label, 30, border=DISABLED, text=DISABLED)
    for index, label in enumerate(("LIVE", "MUTE")):
        button(canvas, sx + 60 + index * 210, ry + 440, 180, 60, label, 30, border=DISABLED, text=DISABLED)

    arrow(canvas, anchors[0], (bar["add"][0] - 60, bar["add"][1]), bend=10)
    arrow(canvas, anchors[1], (sx + 30, sy + 95), bend=10)
    arrow(canvas, anchors[2], (sx + 30, sy + 228), bend=10)
    arrow(canvas, anchors[3], (sx + 30, ty + 84), bend=10)
    arrow(canvas, anchors[4], (sx + 30, ry + 84), bend=10)
    canvas.save(folder / "QsgChannelCreation.png")


def image_alerts(folder):
    canvas = Canvas(536)
    anchors = steps(canvas, 30, [
        "A channel shows an alert when it and its devices are out of step, or when its transmitter is "
        "unsecured or not authorized.",
        "Click the alert to resolve the conflict, or to link an unsecured transmitter.",
    ], gap=34)
    note(canvas, TEXT_LEFT, 420, "A linked transmitter can be controlled only when its link ID matches "
         "the session's.", TEXT_RIGHT - TEXT_LEFT)

    # A channel strip's top with its alert, and the alert's panels open beside it.
    backdrop(canvas, 880, 4, 1030, 528)
    sx, sy = 920, 50
    canvas.box(sx, sy, 300, 470, fill=ROW, radius=20)
    canvas.box(sx + 20, sy + 40, 260, 110, fill=PANEL, radius=14)
    canvas.text(sx + 44, sy + 96, "Vox", PLAY, 40, WHITE, anchor="lm")
    canvas.box(sx + 20, sy + 170, 260, 110, fill=PANEL, radius=14)
    canvas.text(sx + 44, sy + 226, "606.125 MHz", PLAY, 30, WHITE, anchor="lm")
    canvas.disc(sx + 290, sy + 14, 34, fill=ORANGE)
    canvas.centred_text(sx + 256, sy - 22, 68, 72, "!", PLAY_BOLD, 48, BLACK)

    px, py, pw = 1290, 18, 600
    canvas.box(px, py, pw, 500, fill=BLACK, outline=LIGHT_BLUE, width=3, radius=12)
    canvas.box(px + 20, py + 20, pw - 40, 200, fill=PANEL, radius=12)
    canvas.text(px + 40, py + 50, "Name out of sync", PLAY, 32, WHITE, anchor="lm")
    canvas.text(px + 40, py + 96, "Channel: Vox", SANS, 26, GREY_TEXT, anchor="lm")
    canvas.text(px + 40, py + 134, "Transmitter: Vocal", SANS, 26, GREY_TEXT, anchor="lm")
    button(canvas, px + 40, py + 160, 250, 48, "Keep Channel", 24)
    button(canvas, px + 310, py + 160, 250, 48, "Keep Transmitter", 24)
    canvas.box(px + 20, py + 240, pw - 40, 240, fill=PANEL, radius=12)
    link_glyph(canvas, px + 70, py + 290, 56, ORANGE)
    canvas.text(px + 110, py + 290, "Transmitter unsecured", PLAY, 32, WHITE, anchor="lm")
    canvas.text(px + 40, py + 350, "Link it with the session's link ID", SANS, 26, GREY_TEXT, anchor="lm")
    canvas.text(px + 40, py + 388, "to secure and control it.", SANS, 26, GREY_TEXT, anchor="lm")
    button(canvas, px + pw - 200, py + 414, 160, 48, "Link", 26)

    arrow(canvas, anchors[0], (sx + 240, sy + 20), bend=60)
    arrow(canvas, anchors[1], (sx + 290, sy + 50), bend=-40)
    canvas.save(folder / "QsgNotificationAlerts.png")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    image_link_id(folder)
    image_gateway(folder)
    image_channel(folder)
    image_alerts(folder)


if __name__ == "__main__":
    main()
