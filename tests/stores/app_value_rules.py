#!/usr/bin/python3
"""A name reaches the transmitter as the person sees it, or is refused where it is typed: on the
release binary under Xvfb with openbox, by keys, with the simulated installation (one gateway, one
transmitter "4660" of a product that takes names) inside the network sandbox. Judged by what the
simulated transmitter takes (its lines "Simulated transmitter took the name field - ID - BYTES",
the 16 bytes of the name as they came), by the application's log ("Device request ended - ID - name
- VALUE - OUTCOME"), by the saved session and by the screen's pixels (a field refusing what was
typed is framed in the error colour).

- "transmitter": Connected Transmitters, the transmitter's Name. "MicΩ" and Enter: the field is
  framed and tells why, nothing reaches the transmitter, nothing is asked, Escape keeps the name.
  "Mic1" and Enter: the transmitter takes "Mic1", the log calls it confirmed. A 20-character name
  typed: the editor stops at 16, and what the log calls confirmed is byte for byte what the
  transmitter took, the first 16 characters typed, which the field showed at Enter.
- "channel": Show Configuration, the name of a channel on that transmitter. "StageΩ" and Enter: the
  same refusal; then a 20-character name: the editor stops at the channel's 15, the transmitter
  takes those 15 characters, the log calls them confirmed, and the session saved (Ctrl+S) names the
  channel so: the text the field showed at Enter.

With SCREENSHOT_DIR the windows with the refused field and with the long name at Enter are saved
there (value-refused-*.png, value-long-*.png). Every wait only catches a hang.

Usage: app_value_rules.py TESSAPHON --sim TESSAPHON_SIM [SCREENSHOT_DIR] [--part transmitter|channel]
"""
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xharness import App, expect_clean_end, run_parts, wait_until  # noqa: E402
from transmitter_list import TITLE, open_at_startup  # noqa: E402
from app_list_scroll import View  # noqa: E402
from app_sim_rename import NAME_CELL, edit_cell, saved_names, write_session  # noqa: E402

PARTS = ("transmitter", "channel")
TRANSMITTER = "4660"
# A product that reports a name and takes one (the simulator's own product takes none).
NAMED_PRODUCT = 3
# The Name cell's middle across a row of Connected Transmitters (client coordinates).
NAME_X = 280
REFUSED = "Mic\u03a9"
REFUSED_CHANNEL = "Stage\u03a9"
LONG = "ABCDEFGHIJKLMNOPQRST"
ERROR_COLOUR = (0xDD, 0x31, 0x31)
# Show Configuration over the main window's right side, on the 1920 × 1080 screen.
CONFIG_WINDOW = (640, 200, 1250, 600)
NAME_FIELD_TAKEN = re.compile(r"Simulated transmitter took the name field - (\d+) - ([0-9a-f ]+)")


def names_taken(simulator):
    """The names the transmitter took, in order, as the bytes of its name field up to the first zero."""
    names = []
    for tx, field in NAME_FIELD_TAKEN.findall(simulator.log()):
        raw = bytes.fromhex(field.strip())
        names.append((tx, raw.split(b"\0")[0]))
    return [name for tx, name in names if tx == TRANSMITTER]


def ended(app, item="name"):
    """The log's outcomes of the transmitter's `item` requests, in order: (value asked, outcome)."""
    found = re.findall(r"Device request ended - " + TRANSMITTER + " - " + item + r" - ([^\n]*?) - (\w+)\"?\}?\s*$",
                       app.log() + app.log_files(), re.M)
    return list(found)


def error_pixels(image):
    """How many pixels of the picture are drawn in the error colour."""
    return sum(count for colour, count in image.colours(0, 0, image.width, image.height).items()
               if all(abs(a - b) <= 8 for a, b in zip(colour, ERROR_COLOUR)))


def expect_refused(checks, x, wid, simulator, app, typed, before, shots, name):
    """After Enter on `typed`: the field framed in the error colour (more of it than the `before`
    pixels of a picture before typing), nothing reaches the transmitter, nothing is asked; the window
    is saved as `name`."""
    what = f"{typed!r} and Enter"
    framed = wait_until(lambda: error_pixels(x.grab(wid)) > before + 200, 30)
    checks.expect(framed, f"{what}: the field is framed in the error colour and tells why")
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
        x.grab(wid).write_png(shots / name)
    time.sleep(3)
    checks.expect(names_taken(simulator) == [], f"{what}: nothing reaches the transmitter ({names_taken(simulator)})")
    asked = [value for value, _ in ended(app) if value == typed]
    checks.expect(asked == [], f"{what}: nothing is asked of the transmitter ({asked})")
    x.key("Escape")
    checks.expect(wait_until(lambda: error_pixels(x.grab(wid)) <= before, 30), f"{what}: Escape ends the refusal")


def expect_taken(checks, simulator, app, sent, count):
    """The transmitter's `count`th name is `sent`, and the log calls exactly that confirmed."""
    what = f"the name {sent!r}"
    got = wait_until(lambda: len(names_taken(simulator)) >= count and names_taken(simulator))
    checks.expect(bool(got) and got[count - 1] == sent.encode("latin-1"),
                  f"{what} reaches the transmitter byte for byte ({got})")
    confirmed = wait_until(lambda: [value for value, outcome in ended(app) if outcome == "confirmed"][count - 1:])
    checks.expect(confirmed and confirmed[0] == sent and confirmed[0].encode("latin-1") == got[count - 1],
                  f"{what}: what the log calls confirmed is what the transmitter took ({confirmed}, {got})")


def click_open(x, wid, spot):
    """A click at `spot` (screen coordinates), then the window once the app has taken it and drawn
    what followed (an editor opened), however long a busy machine takes."""
    x.click(*spot)
    x.settled(wid)


def transmitter_part(x, home, run, checks):
    home.write_settings(open_at_startup(home))
    simulator = App(x, home, [run.sim, "--gateways", "1", "--transmitters", "1", "--product", str(NAMED_PRODUCT)])
    app = None
    try:
        if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
            return
        app = App(x, home, [run.binary])
        wid = x.wait_window(TITLE)
        if not checks.expect(wid is not None and x.drawn(wid), f"the window {TITLE!r} opened"):
            return
        heard = wait_until(lambda: re.search(r"New device added - \w+ - \w+ - " + TRANSMITTER + r"\b",
                                             app.log() + app.log_files()) and View(x.grab(wid)).spans)
        if not checks.expect(heard, "the transmitter's row is listed"):
            return
        # A few heartbeats: its name is shown, and it may be asked for another.
        time.sleep(5)
        top_row = View(x.grab(wid)).spans[0]
        left, top, _, _ = x.geometry(wid)
        cell = (left + NAME_X, top + (top_row[0] + top_row[1]) // 2)
        x.activate_and_wait(wid)
        click_open(x, wid, cell)

        before = error_pixels(x.grab(wid))
        x.type(REFUSED)
        x.key("Return")
        expect_refused(checks, x, wid, simulator, app, REFUSED, before, run.shots,
                       "value-refused-transmitter-name.png")

        click_open(x, wid, cell)
        x.type("Mic1")
        x.key("Return")
        expect_taken(checks, simulator, app, "Mic1", 1)

        # Typed whole; the editor stops at the wire's 16 characters.
        click_open(x, wid, cell)
        shown = x.grab(wid)
        x.type(LONG)
        x.settled(wid, before=shown)
        if run.shots:
            x.grab(wid).write_png(run.shots / "value-long-transmitter-name.png")
        x.key("Return")
        expect_taken(checks, simulator, app, LONG[:16], 2)
        whole = [value for value, _ in ended(app) if value == LONG]
        checks.expect(whole == [], f"the 20 characters typed are never asked of the transmitter ({whole})")
    finally:
        if app is not None:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
        simulator.stop()


def channel_part(x, home, run, checks):
    show = write_session(home, CONFIG_WINDOW)
    simulator = App(x, home, [run.sim, "--gateways", "1", "--transmitters", "1", "--product", str(NAMED_PRODUCT)])
    app = None
    try:
        if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
            return
        app = App(x, home, [run.binary])
        main_window = x.wait_window("show.tps")
        config = x.wait_window("Show Configuration")
        if not checks.expect(main_window and config and x.drawn(main_window) and x.drawn(config),
                             "show.tps opens with Show Configuration"):
            return
        heard = wait_until(lambda: re.search(r"New device added - \w+ - \w+ - " + TRANSMITTER + r"\b",
                                             app.log() + app.log_files()))
        checks.expect(heard, f"the application hears transmitter {TRANSMITTER}")
        # Its name heard: it is in range, and the channel's name goes to it.
        time.sleep(5)

        before = error_pixels(x.grab(config))
        edit_cell(x, config, NAME_CELL, REFUSED_CHANNEL)
        expect_refused(checks, x, config, simulator, app, REFUSED_CHANNEL, before, run.shots,
                       "value-refused-channel-name.png")

        left, top, _, _ = x.geometry(config)
        x.activate_and_wait(config)
        for _ in range(2):
            # Two single clicks, not a double click.
            time.sleep(0.5)
            click_open(x, config, (left + NAME_CELL[0], top + NAME_CELL[1]))
        x.key("ctrl+a")
        shown = x.grab(config)
        x.type(LONG)
        x.settled(config, before=shown)
        if run.shots:
            x.grab(config).write_png(run.shots / "value-long-channel-name.png")
        x.key("Return")
        expect_taken(checks, simulator, app, LONG[:15], 1)
        x.activate_and_wait(main_window)
        x.key("ctrl+s")
        checks.expect(wait_until(lambda: LONG[:15] in saved_names(show)),
                      f"the channel is saved with the name the field showed at Enter ({saved_names(show)})")
    finally:
        if app is not None:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
        simulator.stop()


def main():
    parts = {"transmitter": transmitter_part, "channel": channel_part}
    return run_parts("app_value_rules", PARTS,
                     "app_value_rules.py TESSAPHON --sim SIM [SCREENSHOT_DIR] [--part {parts}]",
                     lambda part, x, home, run, checks: parts[part](x, home, run, checks))


if __name__ == "__main__":
    sys.exit(main())
