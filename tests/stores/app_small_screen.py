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
- the log holds no QML warning, and the application ends cleanly.

With SCREENSHOT_DIR, the file menu opened on a 1280 × 800 screen at 100 % and on a 2560 × 1600 screen
at 200 %: file-menu-100.png and file-menu-200.png.

Usage: app_small_screen.py TESSAPHON --sim TESSAPHON_SIM [SCREENSHOT_DIR]
"""
import json
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import SKIP, App, Checks, Home, XDisplay, check_run, expect_clean_end, wait_until  # noqa: E402
from session_files import data_file, leaf, naming, session_of_channels  # noqa: E402
from app_keyboard import box_of, ring_pixels  # noqa: E402

SESSION_LINK_ID = 4321
# The scenes of the session, in tab order, each with its colour; "All Channels" comes last in the
# style's highlight colour. Each is told by its strongest primary.
SCENES = [("00000000-0000-4000-8000-1000000000a0", "Drums", (0xC0, 0x20, 0x20)),
          ("00000000-0000-4000-8000-1000000000a1", "Vocals", (0x20, 0xA0, 0x40))]
ALL_CHANNELS = (0x00, 0xAF, 0xEF)
# The separator under the top bar, in points from the client area's top: the top bar is 52 high and
# the separator 8.
SEPARATOR_Y = 56
# The file menu's button at the top of the side bar, in points from the client area's top left.
MENU_BUTTON = (36, 87)


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def session_with_scenes():
    """One channel without a transmitter, in no scene, and the two scenes."""
    content = session_of_channels(1)
    channel = next(iter(content["channelStore"]["channelInventory"].values()))
    channel["txId"]["value"] = ""
    content["transmitterStore"]["linkId"] = leaf("config", 2, SESSION_LINK_ID)
    content["channelStore"]["sceneInventory"] = {
        uuid: {"id": leaf("property", 4, uuid), "name": leaf("config", 4, name),
               "color": leaf("config", 4, hex_colour(colour)), "sceneIndex": leaf("property", 2, index),
               "channels": []}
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
    run = check_run(sys.argv[1:], sim_needed=True)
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
                small_screen(home, checks, binary, session_file)
                transmitter_by_keys(home, checks, binary, session_file)
                if shots and not checks.failed:
                    menu_shot(home, checks, binary, session_file, 1, (1280, 800), shots / "file-menu-100.png")
                    menu_shot(home, checks, binary, session_file, 2, (2560, 1600), shots / "file-menu-200.png")
            finally:
                simulator.stop()
    return checks.result("app_small_screen")


if __name__ == "__main__":
    sys.exit(main())
