#!/usr/bin/python3
"""The application driven by the keyboard alone, as a person new to it does, on the release binary
under Xvfb with openbox, with the simulated installation (one gateway, four transmitters), inside the
network sandbox. Judged by window titles, the active window (_NET_ACTIVE_WINDOW), the screen's pixels
(the link ID popup over the main window, the focus ring of the control that has the keyboard) and the
session file saved:

- a fresh session asks for its link ID in a popup; Escape closes it, the main window stays;
- opened again from its button, the popup closes when a session is opened (Ctrl+O, a name, Enter);
- Connected Transmitters opens by its key binding and has the keyboard; Tab moves the focus ring to a
  row's box, Space ticks it, twice; Tab reaches "Add Channels", Enter adds both as channels; Escape
  closes the window and the main window stays; Ctrl+S saves both channels to the session file;
- Tab in the main window reaches a strip's name, marked by the focus ring; F2, a name and Enter
  rename the channel (read back from the session file saved by Ctrl+S);
- Connected Gateways opens by its key binding and has the keyboard; Alt+F4 right then closes that
  window only, and the application keeps running;
- the log holds no QML warning, and the application ends cleanly.

Every step waits for what it drove (a window mapped and active, a popup drawn or gone) before the
next key. With SCREENSHOT_DIR, the strip whose name has the focus ring (strip-focus-name.png), and a
further start on a 1280 × 720 screen, maximised, with Connected
Transmitters opened over it and the transmitters listed: app-1280x720-transmitters.png.

Usage: app_keyboard.py TESSAPHON --sim TESSAPHON_SIM [SCREENSHOT_DIR]
"""
import json
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import SKIP, App, Checks, Home, XDisplay, check_run, expect_clean_end, wait_until, window_setting  # noqa: E402
from session_files import leaf, session_of_channels  # noqa: E402
from app_layout import MAIN_WINDOW, OPEN_TITLE  # noqa: E402
from transmitter_list import LIST_BOTTOM_MARGIN, LIST_TOP, ROW_COLOUR, ROW_COLUMN_X, TITLE, WINDOW  # noqa: E402

GATEWAYS_TITLE = "Connected Gateways"
# The focus ring's colour (the style's highlight colour).
RING = (0x00, 0xAF, 0xEF)
# The link ID popup hangs below the top bar at the main window's right edge: a spot inside it, from
# the client area's top right corner, and the link button that opens it.
POPUP_SPOT = (200, 150)
# The popup's panel there (the style's primary text background). The spot's first colour is not
# taken as the popup's: the window may be drawn before the popup opens.
POPUP_COLOUR = (0x40, 0x40, 0x40)
LINK_BUTTON = (54, 26)
# The rows' boxes lie in the list's first column: from the window's left edge up to this.
BOX_COLUMN = 70
ROW_PITCH = 44
SESSION_LINK_ID = 4321


def popup_colour(x, main):
    left, top, width, _ = x.geometry(main)
    return x.grab().pixel(left + width - POPUP_SPOT[0], top + POPUP_SPOT[1])


def ring_in(x, wid, box):
    """Whether the focus ring's colour shows in the box (left, top, right, bottom) of the window."""
    image = x.grab(wid)
    left, top, right, bottom = box
    return any(image.pixel(px, py) == RING for px in range(left, min(right, image.width), 1)
               for py in range(top, min(bottom, image.height), 2))


def tab_until(x, wid, box, presses=60):
    """Presses Tab until the focus ring shows in box; False when it never does."""
    for _ in range(presses):
        if wait_until(lambda: ring_in(x, wid, box), 1, 0.2):
            return True
        x.key("Tab")
    return False


def row_box(row):
    return (0, LIST_TOP + row * ROW_PITCH, BOX_COLUMN, LIST_TOP + row * ROW_PITCH + ROW_PITCH - 4)


def link_popup(x, app, checks, main, session_file):
    """Escape closes the link ID popup; opened again, opening a session closes it."""
    checks.expect(x.drawn(main) and wait_until(lambda: popup_colour(x, main) == POPUP_COLOUR),
                  "a fresh session asks for its link ID")
    checks.expect(x.activate_and_wait(main), "the main window is active")
    x.key("Escape")
    checks.expect(wait_until(lambda: popup_colour(x, main) != POPUP_COLOUR),
                  "Escape closes the link ID popup")
    checks.expect(x.window(main_title(x, main)) == main and app.running(), "the main window stays after Escape")
    left, top, width, _ = x.geometry(main)
    x.click(left + width - LINK_BUTTON[0], top + LINK_BUTTON[1])
    checks.expect(wait_until(lambda: popup_colour(x, main) == POPUP_COLOUR), "the link button opens the popup")
    dialog = x.open_from(main, "ctrl+o", OPEN_TITLE)
    if not checks.expect(dialog is not None, "Ctrl+O opens the Open dialog"):
        return None
    checks.expect(x.wait_active(dialog), "the Open dialog has the keyboard")
    x.type(str(session_file))
    x.key("Return")
    main = x.wait_window(session_file.name)
    if not checks.expect(main is not None, f"the session is opened: the title is {session_file.name}"):
        return None
    checks.expect(wait_until(lambda: popup_colour(x, main) != POPUP_COLOUR),
                  "opening the session closed the link ID popup")
    return main


def main_title(x, wid):
    return next((title for found, title in x.windows() if found == wid), None)


def transmitters(x, app, checks, main):
    """Two rows ticked by Tab and Space, added by Enter on "Add Channels"; Escape closes the window."""
    wid = x.open_from(main, "ctrl+shift+t", TITLE)
    if not checks.expect(wid is not None, "Ctrl+Shift+T opens Connected Transmitters"):
        return False
    checks.expect(x.wait_active(wid), "Connected Transmitters has the keyboard once opened")
    if not checks.expect(x.drawn(wid), "Connected Transmitters is drawn"):
        return False
    # The four transmitters are listed: the fourth row's box is drawn.
    listed = wait_until(lambda: all(x.grab(wid).pixel(ROW_COLUMN_X, row_box(row)[1] + 20) == ROW_COLOUR
                                    for row in range(4)))
    checks.expect(listed, "the four simulated transmitters are listed")
    for row in range(2):
        if not checks.expect(tab_until(x, wid, row_box(row)), f"Tab reaches the box of row {row + 1}"):
            return False
        x.key("space")
    _, _, width, height = x.geometry(wid)
    footer = (0, height - LIST_BOTTOM_MARGIN, width // 3, height)
    if not checks.expect(tab_until(x, wid, footer), "Tab reaches Add Channels"):
        return False
    x.key("Return")
    x.key("Escape")
    checks.expect(x.wait_gone(TITLE), "Escape closes Connected Transmitters")
    checks.expect(app.running() and x.window(main_title(x, main)) == main, "the main window stays")
    return True


def ring_pixels(image):
    """The places of the focus ring's colour in the picture (other controls use it too)."""
    ring = bytes(RING)
    found = set()
    for py, row in enumerate(image.crop(0, 0, image.width, image.height)):
        start = row.find(ring)
        while start >= 0:
            if start % 3 == 0:
                found.add((start // 3, py))
            start = row.find(ring, start + 1)
    return found


def box_of(places):
    """The bounding box (left, top, right, bottom) of the places, or None."""
    if not places:
        return None
    xs, ys = [px for px, _ in places], [py for _, py in places]
    return (min(xs), min(ys), max(xs), max(ys))


def near_ring(pixel):
    return all(abs(a - b) <= 48 for a, b in zip(pixel, RING))


def rename_by_keys(x, checks, main, shots):
    """Tab until the frequency box of a strip has the keyboard (its frame takes the ring's colour: the
    one wide, low mark), Shift+Tab back to the name above it, which shows the ring (the grid is drawn
    scaled, so its colour is matched loosely), F2, a new name and Enter. The new name, or None."""
    checks.expect(x.activate_and_wait(main), "the main window is active again")
    found = None
    before = ring_pixels(x.grab(main))
    for _ in range(80):
        x.key("Tab")
        # The ring drawn by this Tab: the places of its colour that were not before.
        box = wait_until(lambda: box_of(ring_pixels(x.grab(main)) - before), 1, 0.2)
        before = ring_pixels(x.grab(main))
        if box and box[2] - box[0] >= 100 and box[3] - box[1] <= 30:
            found = box
            break
    if not checks.expect(found is not None, "Tab reaches a strip's frequency box"):
        return None
    x.key("shift+Tab")
    left, top, right, _ = found
    name_band = (left, max(0, top - 40), right, top - 2)

    def name_marked():
        image = x.grab(main)
        return sum(1 for px in range(name_band[0], name_band[2]) for py in range(name_band[1], name_band[3])
                   if near_ring(image.pixel(px, py))) > 2 * (right - left)
    if not checks.expect(wait_until(name_marked, interval=0.2),
                         "Shift+Tab gives the name the keyboard: the ring marks it"):
        return None
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
        image = x.grab(main)
        # The strip around its frequency box: the name row above it, the panels below.
        shot_left, shot_top = max(0, left - 24), max(0, top - 56)
        image.write_png(shots / "strip-focus-name.png",
                        (shot_left, shot_top, min(image.width - shot_left, right - left + 48),
                         min(image.height - shot_top, 440)))
    x.key("F2")
    x.type("Lead")
    x.key("Return")
    return "Lead"


def alt_f4(x, app, checks, main):
    """A tool window opened by its key binding closes by Alt+F4, alone."""
    wid = x.open_from(main, "ctrl+shift+g", GATEWAYS_TITLE)
    if not checks.expect(wid is not None, "Ctrl+Shift+G opens Connected Gateways"):
        return
    checks.expect(x.wait_active(wid), "Connected Gateways has the keyboard once opened")
    x.key("alt+F4")
    checks.expect(x.wait_gone(GATEWAYS_TITLE), "Alt+F4 closes Connected Gateways")
    checks.expect(wait_until(lambda: app.running() and x.window(main_title(x, main)) == main),
                  "Alt+F4 leaves the main window and the application running")


def heard(x, wid):
    image = x.grab(wid)
    left, right = image.width * 3 // 4, image.width - 130

    def bright(row):
        top, bottom = row_box(row)[1:4:2]
        return sum(1 for px in range(left, right) for py in range(top, bottom, 2) if min(image.pixel(px, py)) > 200)
    return all(bright(row) > 30 for row in range(4))


def small_screen_shot(home, checks, binary, shots):
    """On a 1280 × 720 screen, the main window maximised and Connected Transmitters opened over it by
    its key binding, the simulated transmitters listed: the picture app-1280x720-transmitters.png."""
    settings = home.after_first_run()
    settings["MainWindow"] = {"maximized": "true"}
    home.write_settings(settings)
    with XDisplay(1280, 720) as x:
        app = App(x, home, [binary])
        try:
            main_window = x.wait_window(re.compile(r"^show"))
            if not checks.expect(main_window is not None and x.drawn(main_window), "1280×720: the main window opened"):
                return
            wid = x.open_from(main_window, "ctrl+shift+t", TITLE)
            if not checks.expect(wid is not None and x.wait_active(wid) and x.drawn(wid),
                                 "1280×720: Connected Transmitters opened with the keyboard"):
                return
            listed = wait_until(lambda: all(x.grab(wid).pixel(ROW_COLUMN_X, row_box(row)[1] + 20) == ROW_COLOUR
                                            for row in range(4)))
            checks.expect(listed, "1280×720: the four simulated transmitters are listed")
            # Their heartbeats have come: each row's Last Seen cell (the last fifth of the row, short of
            # the identify button) shows a time, more than the dash of an unknown one.
            checks.expect(wait_until(lambda: heard(x, wid)), "1280×720: every listed transmitter was heard")
            x.xdotool("mousemove", "--sync", 0, 0)
            shots.mkdir(parents=True, exist_ok=True)
            x.screenshot(shots / "app-1280x720-transmitters.png")
        finally:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())


def main():
    run = check_run(sys.argv[1:], sim_needed=True)
    if run is None:
        return SKIP
    binary, shots, sim = run.binary, run.shots, run.sim
    checks = Checks()
    with XDisplay(1920, 1080) as x, Home() as home:
        settings = home.after_first_run()
        settings["MainWindow"] = window_setting(MAIN_WINDOW)
        settings["TransmitterList"] = window_setting(WINDOW)
        home.write_settings(settings)
        session_file = home.path / "show.tps"
        content = session_of_channels(0)
        content["transmitterStore"]["linkId"] = leaf("config", 2, SESSION_LINK_ID)
        session_file.write_text(json.dumps(content))
        simulator = App(x, home, [sim, "--gateways", "1", "--transmitters", "4"])
        app = None
        try:
            if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
                return 1
            app = App(x, home, [binary])
            main_window = x.wait_window(re.compile(r"^Untitled"))
            if not checks.expect(main_window is not None, "the main window opened"):
                return 1
            main_window = link_popup(x, app, checks, main_window, session_file)
            if main_window is None:
                return 1
            if transmitters(x, app, checks, main_window):
                name = rename_by_keys(x, checks, main_window, shots)
                x.open_from(main_window, "ctrl+s", "show.tps")

                def saved_channels():
                    records = json.loads(session_file.read_text())["channelStore"].get("channelInventory") or {}
                    return records if len(records) == 2 and (name is None or any(
                        record["name"]["value"] == name for record in records.values())) else None
                saved = wait_until(saved_channels) or {}
                tx_ids = sorted(record["txId"]["value"] for record in saved.values())
                checks.expect(len(tx_ids) == 2, f"the session file holds the two channels added: {tx_ids}")
                names = [record["name"]["value"] for record in saved.values()]
                checks.expect(name in names, f"F2 renamed a channel to {name!r}: {names}")
            alt_f4(x, app, checks, main_window)
        finally:
            if app is not None:
                code = app.stop()
                expect_clean_end(checks, code, app.log() + app.log_files())
                app = None
            if shots and not checks.failed:
                small_screen_shot(home, checks, binary, shots)
            simulator.stop()
    return checks.result("app_keyboard")


if __name__ == "__main__":
    sys.exit(main())
