#!/usr/bin/python3
"""The application on a small screen, by keys alone: a 1280 × 720 screen at 125 % (QT_SCALE_FACTOR
1.25, so 1024 × 576 points), the release binary under Xvfb with openbox, with the simulated
installation (one gateway, four transmitters), inside the network sandbox. Judged by window frames,
the screen's pixels and the session file saved:

- the main window, maximised, has its whole frame on the screen;
- Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp step through the scene tabs: the separator
  under the top bar takes the colour of the scene selected, round from "All Channels" to the first;
- on a 1920 × 1080 screen at 100 %, where the focus ring's colour is drawn exactly: Tab reaches the
  strip's transmitter box, Alt+Down opens its list of the transmitters heard, Down and Enter pick
  one, and Ctrl+S saves it as the channel's transmitter;
- every window whole, at 1280 × 720 and 125 % and on a 1024 × 576 screen at 100 % (the main window
  maximised, on the first scene; each tool window opened by its key binding, Scene Configuration by
  the "+" of the scene tabs): Tab walks its controls once round, and each one's focus ring shows
  whole, clear of the window's edges (a control cut by the edge, or covered by its neighbour, shows
  part of its ring), and no control lies over the one before it (what a ring stands around, when
  nothing else moved between the two Tabs);
- the log holds no QML warning, and the application ends cleanly.

With SCREENSHOT_DIR, the file menu opened on a 1280 × 800 screen at 100 % and on a 2560 × 1600 screen
at 200 %: file-menu-100.png and file-menu-200.png; and Show Configuration and Scene Configuration at
1280 × 720 and 125 %, each with the focus ring on the last control of its header:
window-showConfig-125.png and window-sceneConfig-125.png.

Usage: app_small_screen.py TESSAPHON --sim TESSAPHON_SIM [--part PART] [SCREENSHOT_DIR]
PART, one of PARTS, runs that part alone (CTest runs the parts side by side): "keys" the scenes and
the transmitter by keys (and the file menu's pictures), "windows125" and "windows100" the windows at
1280 × 720 and 125 % and at 1024 × 576 and 100 %; without it every part runs.
"""
import json
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (SKIP, App, Checks, Home, XDisplay, check_run, expect_clean_end, near,  # noqa: E402
                      take_part, wait_until)
from session_files import data_file, leaf, naming, session_of_channels  # noqa: E402
from app_keyboard import RING, box_of, ring_pixels  # noqa: E402
from app_layout import MENU_BUTTON  # noqa: E402

PARTS = ("keys", "windows125", "windows100")

SESSION_LINK_ID = 4321
# The scenes of the session, in tab order, each with its colour; "All Channels" comes last in the
# style's highlight colour. Each is told by its strongest primary.
SCENES = [("00000000-0000-4000-8000-1000000000a0", "Drums", (0xC0, 0x20, 0x20)),
          ("00000000-0000-4000-8000-1000000000a1", "Vocals", (0x20, 0xA0, 0x40))]
ALL_CHANNELS = (0x00, 0xAF, 0xEF)
# The separator under the top bar, in points from the client area's top: the top bar is 52 high and
# the separator 8.
SEPARATOR_Y = 56
# The "+" of the scene tabs in the maximised main window 1024 points wide, in points from its client
# area's top left.
ADD_SCENE_BUTTON = (576, 77)
# The tool windows by their key bindings; Scene Configuration is opened by "+".
TOOL_WINDOWS = [("ctrl+shift+g", "Connected Gateways"), ("ctrl+shift+t", "Connected Transmitters"),
                ("ctrl+shift+r", "Connected Receivers"), ("ctrl+shift+c", "Show Configuration"),
                ("ctrl+shift+m", "Group Commands"), ("F1", "Quick Start")]
SCENE_WINDOW = "Scene Configuration"
# The pictures of two windows, each with the ring on the last control of its table's header: the
# file, and the Tabs from the control the window gives the keys when it opens (Import; the scene's
# name) to that control (the clear-all button; "Clear Sort").
WINDOW_SHOTS = {"Show Configuration": ("window-showConfig-125.png", 10),
                SCENE_WINDOW: ("window-sceneConfig-125.png", 7)}
# A window's Tab stops are walked once round; no window has more.
MOST_STOPS = 160
# The focus ring's colour as drawn at any scale (its edges are blended with what lies beside them).
RING_COLOUR = near(RING, 40)
# Pixels of that colour a step must light (or put out) in a group for it to be taken for a ring.
MARKED_LEAST = 20


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def session_with_scenes():
    """One channel without a transmitter, in the first scene, and the two scenes."""
    content = session_of_channels(1)
    channel_id, channel = next(iter(content["channelStore"]["channelInventory"].items()))
    channel["txId"]["value"] = ""
    content["transmitterStore"]["linkId"] = leaf("config", 2, SESSION_LINK_ID)
    content["channelStore"]["sceneInventory"] = {
        uuid: {"id": leaf("property", 4, uuid), "name": leaf("config", 4, name),
               "color": leaf("config", 4, hex_colour(colour)), "sceneIndex": leaf("property", 2, index),
               "channels": [{"id": leaf("property", 4, channel_id)}] if index == 0 else []}
        for index, (uuid, name, colour) in enumerate(SCENES)}
    return content


def strongest(colour):
    """Which of red, green and blue is the strongest in the colour: the separator is drawn under the
    top bar's shadow, darker than the scene's colour, but keeps its hue."""
    return max(range(3), key=lambda channel: colour[channel])


def separator_colour(x, main, scale):
    left, top, width, _ = x.geometry(main)
    return x.grab().pixel(left + width // 2, top + round(SEPARATOR_Y * scale))


def scenes_by_keys(x, checks, main, scale):
    """The tab keys of the desktop step through the scenes; the separator shows the one selected."""
    checks.expect(x.activate_and_wait(main), "the main window is active")
    checks.expect(wait_until(lambda: strongest(separator_colour(x, main, scale)) == strongest(ALL_CHANNELS)),
                  "All Channels is selected at the start")
    steps = [("ctrl+Tab", SCENES[0]), ("ctrl+Tab", SCENES[1]), ("ctrl+shift+Tab", SCENES[0]),
             ("ctrl+Next", SCENES[1]), ("ctrl+Next", None), ("ctrl+Prior", SCENES[1])]
    for keys, scene in steps:
        x.key(keys)
        colour = scene[2] if scene else ALL_CHANNELS
        name = scene[1] if scene else "All Channels"
        checks.expect(wait_until(lambda: strongest(separator_colour(x, main, scale)) == strongest(colour)),
                      f"{keys} selects {name}: the separator takes the hue of {hex_colour(colour)} "
                      f"(it shows {hex_colour(separator_colour(x, main, scale))})")


def pick_transmitter(x, checks, main, session_file):
    """Tab until a wide, low box shows the focus ring; Alt+Down there opens a picker's list (its frame
    takes the ring's colour, taller than the box); Down and Enter pick the first transmitter after
    the shown one. Boxes whose list does not open, or whose pick is no transmitter, are passed by."""
    checks.expect(x.activate_and_wait(main), "the main window is active again")
    before = ring_pixels(x.grab(main))
    for _ in range(80):
        x.key("Tab")
        box = wait_until(lambda: box_of(ring_pixels(x.grab(main)) - before), 1, 0.2)
        before = ring_pixels(x.grab(main))
        # A strip's box with its ring is about 130 × 32 points; the side bar's buttons are square.
        if not box or box[2] - box[0] < 60 or box[3] - box[1] > 40:
            continue
        x.key("alt+Down")
        listed = wait_until(lambda: (lambda found: found and found[3] - found[1] > 30)(
            box_of(ring_pixels(x.grab(main)) - before)), 3, 0.2)
        if not listed:
            continue
        x.key("Down", "Return")
        x.key("ctrl+s")

        def saved():
            records = json.loads(session_file.read_text())["channelStore"]["channelInventory"]
            return next(iter(records.values()))["txId"]["value"] or None
        tx_id = wait_until(saved, 10)
        if tx_id:
            return checks.expect(True, f"Tab, Alt+Down, Down and Enter picked transmitter {tx_id} for the channel")
        before = ring_pixels(x.grab(main))
    return checks.expect(False, "Tab, Alt+Down, Down and Enter picked a transmitter for the channel")


def session_start(home, x, binary, session_file, scale, checks, what):
    """The application started on the session with the main window maximised: (app, main window)."""
    settings = home.after_first_run()
    settings["MainWindow"] = {"maximized": "true"}
    home.write_settings(settings)
    app = App(x, home, [binary], {"QT_SCALE_FACTOR": str(scale)})
    main = x.wait_window(re.compile("^" + re.escape(session_file.name)))
    checks.expect(main is not None and x.drawn(main), f"{what}: the main window opened")
    if main is not None and x.activate_and_wait(main):
        # A session loaded at start-up asks for its link ID all the same; Escape closes the question.
        x.key("Escape")
    return app, main


def small_screen(home, checks, binary, session_file):
    """1280 × 720 at 125 %: the maximised main window's frame, and the scenes by keys."""
    scale = 1.25
    with XDisplay(1280, 720) as x:
        app, main = session_start(home, x, binary, session_file, scale, checks, "1280×720 at 125 %")
        try:
            if main is None:
                return
            frame = wait_until(lambda: x.frame_extents(main) and x.frame(main))
            checks.expect(frame and x.on_screen(frame) and frame[3] >= 600,
                          f"1280×720 at 125 %: the maximised main window's frame {frame} is on the screen")
            scenes_by_keys(x, checks, main, scale)
        finally:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())


def transmitter_by_keys(home, checks, binary, session_file):
    """At 100 %, where the focus ring's colour is drawn exactly: a transmitter picked by keys."""
    with XDisplay(1920, 1080) as x:
        app, main = session_start(home, x, binary, session_file, 1, checks, "1920×1080")
        try:
            if main is not None:
                pick_transmitter(x, checks, main, session_file)
        finally:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())


def ring_rows(image, colour=RING_COLOUR):
    """The focus ring's colour (`colour`, as `near` gives it) in the picture: one number per row, a
    bit set for each pixel of it."""
    return [int.from_bytes(image.mask(y, 0, image.width, colour), "big") for y in range(image.height)]


def ring_of(rows, marks, width):
    """The focus ring among the pixels of `rows` (see `ring_rows`): of the groups of touching pixels
    that hold some of `marks` (the pixels a step lit, or put out), the one that spans the largest box.
    The ring is taken whole from `rows`, since its neighbour's ring may have shared some of its
    pixels; what else a step lights in its colour lies inside it (a button's glyph, apart from the
    ring by its dark line) or is small (a list's arrows moving with its rows). Returns (box, rows of
    that group alone), or (None, None); a box is (left, top, right, bottom)."""
    runs = []
    for y, bits in enumerate(rows):
        if bits:
            line = bits.to_bytes(width, "big")
            runs += [(y, found.start(), found.end() - 1) for found in re.finditer(rb"\x01+", line)]
    parent = list(range(len(runs)))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i
    by_row = {}
    for index, (y, first, last) in enumerate(runs):
        by_row.setdefault(y, []).append(index)
    for index, (y, first, last) in enumerate(runs):
        for other in by_row.get(y - 1, []):
            _, other_first, other_last = runs[other]
            if other_first <= last + 1 and first <= other_last + 1:
                parent[root(index)] = root(other)
    marked = {}
    boxes = {}
    for index, (y, first, last) in enumerate(runs):
        key = root(index)
        span = ((1 << (8 * (last - first + 1))) - 1) << (8 * (width - 1 - last))
        marked[key] = marked.get(key, 0) + bin(marks[y] & span).count("1")
        left, top, right, bottom = boxes.get(key, (first, y, last, y))
        boxes[key] = (min(left, first), min(top, y), max(right, last), max(bottom, y))
    lit = [key for key, count in marked.items() if count >= MARKED_LEAST]
    if not lit:
        return None, None
    key = max(lit, key=lambda k: (boxes[k][2] - boxes[k][0] + 1) * (boxes[k][3] - boxes[k][1] + 1))
    alone = [0] * len(rows)
    for index, (y, first, last) in enumerate(runs):
        if root(index) == key:
            alone[y] |= ((1 << (8 * (last - first + 1))) - 1) << (8 * (width - 1 - last))
    return boxes[key], alone


def ring_cut(rows, box, width, band):
    """What of the ring in `box` is not drawn, or "": across the middle half of each side,
    three in four of the places along it show the ring's colour within `band` pixels of the box's edge.
    A ring cut by the window's edge or by a list, or covered by a neighbour, lacks the side it lost."""
    left, top, right, bottom = box
    if right - left < 2 * band + 2 or bottom - top < 2 * band + 2:
        return "only a sliver of it shows"

    def column_lit(x, y0, y1):
        shift = 8 * (width - 1 - x)
        return any((rows[y] >> shift) & 1 for y in range(y0, y1 + 1))

    def row_lit(y, x0, x1):
        span = rows[y] >> (8 * (width - 1 - x1))
        return span & ((1 << (8 * (x1 - x0 + 1))) - 1) != 0

    def drawn(places):
        return sum(places) * 4 >= 3 * len(places)

    quarter_w, quarter_h = (right - left) // 4, (bottom - top) // 4
    columns = range(left + quarter_w, right - quarter_w + 1)
    lines = range(top + quarter_h, bottom - quarter_h + 1)
    if not drawn([column_lit(x, top, top + band) for x in columns]):
        return "its top side is missing"
    if not drawn([column_lit(x, bottom - band, bottom) for x in columns]):
        return "its bottom side is missing"
    if not drawn([row_lit(y, left, left + band) for y in lines]):
        return "its left side is missing"
    if not drawn([row_lit(y, right - band, right) for y in lines]):
        return "its right side is missing"
    return ""


def changed_rows(before, after):
    """For each row whose pixels differ between the two pictures: (row, first column, last column)."""
    found = []
    step = before.step
    for y in range(min(before.height, after.height)):
        start_a = before.offset + y * before.bytes_per_line
        start_b = after.offset + y * after.bytes_per_line
        row_a = before.data[start_a: start_a + before.width * step]
        row_b = after.data[start_b: start_b + after.width * step]
        if row_a == row_b:
            continue
        diff = int.from_bytes(row_a, "little") ^ int.from_bytes(row_b, "little")
        found.append((y, ((diff & -diff).bit_length() - 1) // 8 // step, (diff.bit_length() - 1) // 8 // step))
    return found


def only_within(changes, boxes, margin):
    """Whether, across the rows the boxes span, every change lies inside the boxes grown by `margin`:
    nothing beside the two controls moved (a list scrolled between them). Rows above and below, where
    live values may change, are not looked at."""
    for y, first, last in changes:
        spans = [(left - margin, right + margin) for left, top, right, bottom in boxes
                 if top - margin <= y <= bottom + margin]
        if spans and (first < min(low for low, _ in spans) or last > max(high for _, high in spans)):
            return False
    return True


def inset(box, by):
    left, top, right, bottom = box
    return (left + by, top + by, right - by, bottom - by)


def overlap(a, b, tolerance=1):
    return (min(a[2], b[2]) - max(a[0], b[0]) > tolerance) and (min(a[3], b[3]) - max(a[1], b[1]) > tolerance)


def walk_window(x, checks, wid, title, what, scale, shot=None):
    """Tab once round the window's controls: each ring whole and clear of the window's edges, no
    control over the one before it. With `shot` (path, tabs), the window's picture after that many
    Tabs."""
    band = max(3, round(4 * scale))
    ring_width = round(3 * scale)
    image = x.settled(wid, interval=0.2) or x.grab(wid)
    rows = ring_rows(image)
    first = None
    faults = []
    stops = 0
    for tab in range(1, MOST_STOPS + 1):
        x.key("Tab")
        after = x.settled(wid, image, interval=0.2) or x.grab(wid)
        after_rows = ring_rows(after)
        new_box, new_rows = ring_of(after_rows, [a & ~b for a, b in zip(after_rows, rows)], after.width)
        gone_box, _ = ring_of(rows, [b & ~a for a, b in zip(after_rows, rows)], after.width)
        if first is None:
            first = gone_box
        if shot and tab == shot[1]:
            shot[0].parent.mkdir(parents=True, exist_ok=True)
            x.screenshot(shot[0], wid, frame=True)
        if new_box is None:
            # A ring of another colour, or none: the Qt Quick walk checks that every stop shows one.
            image, rows = after, after_rows
            continue
        stops += 1
        left, top, right, bottom = new_box
        if left < 1 or top < 1 or right > after.width - 2 or bottom > after.height - 2:
            faults.append(f"stop {tab}: its ring {new_box} runs into the window's edge ({after.width}×{after.height})")
        else:
            side = ring_cut(new_rows, new_box, after.width, band)
            if side:
                faults.append(f"stop {tab}: of its ring {new_box} {side} (cut, or covered)")
        if gone_box is not None and only_within(changed_rows(image, after), [gone_box, new_box], band) \
                and overlap(inset(gone_box, ring_width), inset(new_box, ring_width)):
            faults.append(f"stop {tab} {new_box} lies over the stop before it {gone_box}")
        image, rows = after, after_rows
        if first is not None and tab > 1 and all(abs(a - b) <= 1 for a, b in zip(new_box, first)):
            break
    checks.expect(stops > 0, f"{what}: {title} shows a focus ring as Tab goes round")
    checks.expect(not faults, f"{what}: {title}'s controls lie whole in it, one beside the other ({stops} stops)"
                  + "".join("\n    " + fault for fault in faults))


def windows_whole(home, checks, binary, session_file, scale, screen, shots):
    """The main window and every tool window on a small screen, walked by Tab (see `walk_window`)."""
    what = f"{screen[0]}×{screen[1]} at {scale:.0%}"
    with XDisplay(*screen) as x:
        app, main = session_start(home, x, binary, session_file, scale, checks, what)
        try:
            if main is None:
                return
            # The pointer out of the way: no control shows its hover look or its tool tip.
            x.xdotool("mousemove", "--sync", 0, 0)
            # The main window on the first scene, whose colour is none of the ring's: the separator of
            # "All Channels" would run into the rings along it.
            checks.expect(x.activate_and_wait(main), f"{what}: the main window is active")
            x.key("ctrl+Tab")
            checks.expect(wait_until(lambda: strongest(separator_colour(x, main, scale)) == strongest(SCENES[0][2])),
                          f"{what}: Ctrl+Tab selects {SCENES[0][1]}")
            walk_window(x, checks, main, "the main window", what, scale)
            for keys, title in TOOL_WINDOWS + [(None, SCENE_WINDOW)]:
                if not checks.expect(x.activate_and_wait(main), f"{what}: the main window is active"):
                    return
                x.note_screen()
                if keys:
                    x.key(keys)
                else:
                    left, top, _, _ = x.geometry(main)
                    x.click(left + round(ADD_SCENE_BUTTON[0] * scale), top + round(ADD_SCENE_BUTTON[1] * scale))
                    x.xdotool("mousemove", "--sync", 0, 0)
                wid = x.wait_window(title)
                if not checks.expect(wid is not None and x.wait_active(wid) and x.drawn(wid), f"{what}: {title} opened"):
                    continue
                shot = None
                if shots and title in WINDOW_SHOTS and scale != 1:
                    shot = (shots / WINDOW_SHOTS[title][0], WINDOW_SHOTS[title][1])
                walk_window(x, checks, wid, title, what, scale, shot)
                x.key("Escape")
                checks.expect(x.wait_gone(title), f"{what}: {title} closed by Escape")
        finally:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())


def menu_shot(home, checks, binary, session_file, scale, screen, path):
    """The file menu opened by its button, on a screen of `screen` pixels at `scale`: the picture."""
    with XDisplay(*screen) as x:
        app, main = session_start(home, x, binary, session_file, scale, checks, f"{scale:.0%}")
        try:
            if main is None:
                return
            left, top, _, height = x.geometry(main)
            before = x.grab(main)
            x.click(left + round(MENU_BUTTON[0] * scale), top + round(MENU_BUTTON[1] * scale))
            shown = wait_until(lambda: x.grab(main).data != before.data)
            if not checks.expect(shown, f"{scale:.0%}: the file menu opened"):
                return
            # Past the menu's fade-in.
            wait_until(lambda: False, 1)
            width = round(480 * scale)
            path.parent.mkdir(parents=True, exist_ok=True)
            x.grab(main).write_png(path, (0, 0, width, min(height, round(660 * scale))))
        finally:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())


def main():
    args = sys.argv[1:]
    known, part = take_part(args, PARTS, "app_small_screen.py TESSAPHON --sim SIM [--part {parts}] [DIR]")
    if not known:
        return 2
    parts = (part,) if part else PARTS
    run = check_run(args, sim_needed=True)
    if run is None:
        return SKIP
    binary, shots, sim = run.binary, run.shots, run.sim
    checks = Checks()
    with Home() as home:
        session_file = home.path / "show.tps"
        session_file.write_text(json.dumps(session_with_scenes()))
        data_file(home).write_text(naming(session_file))
        with XDisplay(64, 64, wm=False) as quiet:
            simulator = App(quiet, home, [sim, "--gateways", "1", "--transmitters", "4"])
            try:
                if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
                    return 1
                if "keys" in parts:
                    small_screen(home, checks, binary, session_file)
                    transmitter_by_keys(home, checks, binary, session_file)
                    if shots and not checks.failed:
                        menu_shot(home, checks, binary, session_file, 1, (1280, 800), shots / "file-menu-100.png")
                        menu_shot(home, checks, binary, session_file, 2, (2560, 1600), shots / "file-menu-200.png")
                if "windows125" in parts:
                    windows_whole(home, checks, binary, session_file, 1.25, (1280, 720), shots)
                if "windows100" in parts:
                    windows_whole(home, checks, binary, session_file, 1, (1024, 576), shots)
            finally:
                simulator.stop()
    return checks.result("app_small_screen" + (f" ({part})" if part else ""))


if __name__ == "__main__":
    sys.exit(main())
