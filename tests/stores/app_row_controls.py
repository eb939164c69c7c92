#!/usr/bin/python3
"""A row's control acts on the transmitter of the row where the person started to use it, whatever
the list does meanwhile: on the release binary under Xvfb with openbox, with the simulated
installation (one gateway, 100 transmitters "4660" to "4759" of a product that reports names, some
of them held silent on the check's word) inside the network sandbox. Connected Transmitters is
sorted by Last Seen, which lists the transmitters heard within the last minute first, each age in
the order of the ids. Judged by what the simulated transmitters take (the simulator's lines "Simulated
transmitter took a command - ID - KEY VALUE") and by the application's log ("Device request ended
- ID - KEY - ...").

- "group": the 50 transmitters of even id are silent for a minute and listed last; a click opens the
  Group box of the fourth row; the 50 speak again at once (a re-sort of 50 rows in one pass); "4" and
  Enter: group 4 reaches the transmitter of the row clicked, and no other transmitter gets a group.
- "name": the 50 transmitters of even id fall silent, heard last at one moment; before they age
  into "1 min", a click on the second row's name ("4661"), "Z" typed; they age (50 rows would
  re-sort in one pass while the editor is open); "ed" and Enter: the name "Zed" reaches the
  transmitter of the row clicked, and no other transmitter gets a name.
- In each, the list holds its order while the box is open or the name typed: the row used still
  shows its transmitter before the choice or Enter.
- "groupsteps" and "namesteps": the same with 8 transmitters silent (4660 to 4674 of even id), whose
  rows move one at a time.

Which transmitter a row shows is read from the screen: the device ID cells of the list's first rows,
pictured while the list is in the order of the ids, are the references its cells are compared with.
Every wait only catches a hang. The log holds no QML warning, and the application ends cleanly.

Usage: app_row_controls.py TESSAPHON --sim TESSAPHON_SIM [SCREENSHOT_DIR] [--part group|name|groupsteps|namesteps]
"""
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xharness import App, expect_clean_end, run_parts, wait_until  # noqa: E402
from transmitter_list import HEADER_Y, LAST_SEEN_X, TITLE, open_at_startup  # noqa: E402
from app_list_scroll import ROW_HEIGHT, View, list_whole, settled  # noqa: E402
from app_device_combos import POINTER_REST, TRANSMITTER_GROUP_X, TRANSMITTER_TOOK  # noqa: E402

PARTS = ("group", "name", "groupsteps", "namesteps")
TRANSMITTERS = 100
FIRST_TRANSMITTER = 4660
# A product that reports a name (the simulator's own product reports none, and its names cannot be edited).
NAMED_PRODUCT = 3
# Every other transmitter, from the first: all 50, or the first 8 of them.
MANY = [FIRST_TRANSMITTER + 2 * i for i in range(TRANSMITTERS // 2)]
FEW = MANY[:8]
# Across a row (client coordinates): the device ID cell, the Name cell's middle, the Last Seen cell.
ID_CELL = (70, 160)
NAME_X = 280
LAST_SEEN_CELL = (1070, 1200)
# The rows of the first screen whose transmitters the check tells apart.
KNOWN_ROWS = 11
NAME_TAKEN = re.compile(r"Simulated transmitter took a command - (\d+) - name ([^\"\n]*)")
REQUEST_ENDED = re.compile(r"Device request ended - (\d+) - (\w+) - ")


def taken(simulator, key):
    """The transmitters that took a `key` command, in order, with the value taken."""
    if key == "name":
        return [(int(tx), value) for tx, value in NAME_TAKEN.findall(simulator.log())]
    return [(int(tx), int(value)) for tx, found, value in TRANSMITTER_TOOK.findall(simulator.log()) if found == key]


def requests_ended(app, key):
    """The transmitters whose `key` request ended, as the application's log tells."""
    return [int(tx) for tx, found in REQUEST_ENDED.findall(app.log_files()) if found == key]


class Rows:
    """Which transmitter each of the list's first rows shows, read from the device ID cells of a
    picture: the cells are compared with those pictured while the list was in the order of the ids."""

    def __init__(self, image):
        view = View(image)
        self.tops = [top for top, bottom in view.spans if bottom - top + 1 >= ROW_HEIGHT - 2][:KNOWN_ROWS]
        self.references = {self.cell(image, row): FIRST_TRANSMITTER + row for row in range(len(self.tops))}

    def cell(self, image, row, columns=ID_CELL):
        top = self.tops[row]
        return b"".join(image.crop(columns[0], top + 4, columns[1] - columns[0], ROW_HEIGHT - 8))

    def shown(self, image, rows):
        """The transmitters the first `rows` rows show in the picture (None for one not known)."""
        return [self.references.get(self.cell(image, row)) for row in range(rows)]

    def middle(self, row):
        return self.tops[row] + ROW_HEIGHT // 2


def start(x, home, run, checks):
    """The simulator and the application with Connected Transmitters sorted by Last Seen, every
    transmitter listed: (simulator, app, window, rows) or None."""
    home.write_settings(open_at_startup(home))
    simulator = App(x, home, [run.sim, "--gateways", "1", "--transmitters", str(TRANSMITTERS),
                              "--product", str(NAMED_PRODUCT), "--commands"], commands=True)
    if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
        return simulator, None, None, None
    app = App(x, home, [run.binary])
    wid = x.wait_window(TITLE)
    if not checks.expect(wid is not None and x.drawn(wid), f"the window {TITLE!r} opened"):
        return simulator, app, None, None
    list_whole(x, wid, checks)
    checks.expect(x.activate_and_wait(wid), "Connected Transmitters is active")
    left, top, _, _ = x.geometry(wid)
    x.click(left + LAST_SEEN_X, top + HEADER_Y)
    rest(x, wid)
    time.sleep(2)
    view = settled(x, wid)
    if not checks.expect(view is not None and len(View(x.grab(wid)).spans) >= KNOWN_ROWS,
                         "sorted by Last Seen, the list's first rows are drawn"):
        return simulator, app, None, None
    rows = Rows(x.grab(wid))
    checks.expect(len(rows.references) == len(rows.tops) == KNOWN_ROWS,
                  f"the first {KNOWN_ROWS} rows show {len(rows.references)} different transmitters")
    return simulator, app, wid, rows


def rest(x, wid):
    """The pointer in the window, away from every row (a row under it is hovered)."""
    left, top, _, _ = x.geometry(wid)
    x.xdotool("mousemove", "--sync", left + POINTER_REST[0], top + POINTER_REST[1])


def tell(simulator, command, ids):
    """Has the simulator silence the transmitters `ids` or let them speak ("silence", "speak"), and
    waits until it has."""
    answer = {"silence": "silenced", "speak": "speaking"}[command]
    before = simulator.log().count(answer + ":")
    simulator.tell(f"{command} " + " ".join(str(tx) for tx in ids))
    return wait_until(lambda: simulator.log().count(answer + ":") > before)


def live_order(silent):
    """The transmitters in the order the list shows them once those of `silent` are a minute old."""
    ids = range(FIRST_TRANSMITTER, FIRST_TRANSMITTER + TRANSMITTERS)
    return [tx for tx in ids if tx not in silent] + [tx for tx in ids if tx in silent]


def expect_reached(checks, simulator, app, key, target, value):
    """One `key` change went out, to `target` alone, with `value`; the application's log agrees."""
    checks.expect(wait_until(lambda: taken(simulator, key)), f"a {key} change reaches a transmitter")
    time.sleep(2)
    got = taken(simulator, key)
    checks.expect(got == [(target, value)],
                  f"the {key} change reached {target}, the transmitter of the row used, and no other: {got}")
    ended = wait_until(lambda: requests_ended(app, key), 30) or []
    checks.expect(ended == [target], f"the application's log names {target} alone for the {key} request: {ended}")


def group_part(x, home, run, checks, silent, shots):
    """A row's Group box opened by a click while the silent rows come back to the top, then "4" and Enter."""
    simulator, app, wid, rows = start(x, home, run, checks)
    try:
        if rows is None:
            return
        checks.expect(tell(simulator, "silence", silent), f"{len(silent)} transmitters fall silent")
        # A minute later they are listed last.
        row = 3
        expected = live_order(silent)[:row + 1]
        shown = wait_until(lambda: rows.shown(x.grab(wid), row + 1) == expected, interval=0.5)
        if not checks.expect(shown, f"the silent transmitters age and go to the list's end: the first rows show "
                                    f"{rows.shown(x.grab(wid), row + 1)}, expected {expected}"):
            return
        settled(x, wid)
        target = rows.shown(x.grab(wid), row + 1)[row]
        left, top, _, _ = x.geometry(wid)
        before = x.grab(wid)
        x.click(left + TRANSMITTER_GROUP_X, top + rows.middle(row))
        rest(x, wid)
        checks.expect(x.settled(wid, before) is not None, f"a click opens the Group box of row {row + 1} ({target})")
        checks.expect(tell(simulator, "speak", silent), f"the {len(silent)} silent transmitters speak again at once")
        # Their heartbeats reach the list, which may sort again: the window at rest, its program asleep.
        time.sleep(2)
        settled(x, wid)
        now = rows.shown(x.grab(wid), row + 1)[row]
        checks.expect(now == target, f"the list holds its order while the Group box is open: row {row + 1} shows "
                                     f"{now} before the choice")
        if shots:
            shots.mkdir(parents=True, exist_ok=True)
            x.grab(wid).write_png(shots / f"row-controls-group-{len(silent)}.png")
        x.key("4")
        time.sleep(0.5)
        x.key("Return")
        expect_reached(checks, simulator, app, "groupMask", target, 1 << 3)
    finally:
        if app is not None:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
        simulator.stop()


def name_part(x, home, run, checks, silent, shots):
    """A row's name typed while the silent rows age into "1 min" and go to the list's end."""
    simulator, app, wid, rows = start(x, home, run, checks)
    try:
        if rows is None:
            return
        # Heard last at one moment (one heartbeat each at once), they age in one step of the clock.
        if not checks.expect(all(tell(simulator, command, silent) for command in ("silence", "speak", "silence")),
                             f"{len(silent)} transmitters speak at once and fall silent"):
            return
        fallen = time.monotonic()
        # Well before they age: they are heard in the last minute for 58 s at least.
        time.sleep(max(0.0, fallen + 40 - time.monotonic()))
        row = 1
        image = x.grab(wid)
        shown = rows.shown(image, KNOWN_ROWS)
        if not checks.expect(shown == list(range(FIRST_TRANSMITTER, FIRST_TRANSMITTER + KNOWN_ROWS)),
                             f"40 s after they fell silent the list is still in the order of the ids: {shown}"):
            return
        target = shown[row]
        left, top, _, _ = x.geometry(wid)
        x.click(left + NAME_X, top + rows.middle(row))
        time.sleep(1)
        x.type("Z")
        time.sleep(1)
        # The rows outside the name's column, as they are now: the silent ones age into "1 min" (their
        # Last Seen changes, or they go to the list's end and other transmitters take their rows).
        image = x.grab(wid)
        still = [(rows.cell(image, r), rows.cell(image, r, LAST_SEEN_CELL)) for r in range(KNOWN_ROWS)]

        def aged():
            now = x.grab(wid)
            return still != [(rows.cell(now, r), rows.cell(now, r, LAST_SEEN_CELL)) for r in range(KNOWN_ROWS)]
        # A list that holds its order while the name is typed may show their ages later; 90 s after they
        # fell silent they are a minute old in any case.
        seen = wait_until(lambda: aged() or time.monotonic() > fallen + 90, interval=0.5) and aged()
        print(f"the rows {'changed' if seen else 'did not change'} on the screen as the silent transmitters aged")
        time.sleep(2)
        now = rows.shown(x.grab(wid), row + 1)[row]
        checks.expect(now == target, f"the list holds its order while the name is typed: row {row + 1} shows "
                                     f"{now} before Enter")
        if shots:
            shots.mkdir(parents=True, exist_ok=True)
            x.grab(wid).write_png(shots / f"row-controls-name-{len(silent)}.png")
        x.type("ed")
        x.key("Return")
        expect_reached(checks, simulator, app, "name", target, "Zed")
    finally:
        if app is not None:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
        simulator.stop()


def main():
    parts = {"group": (group_part, MANY), "name": (name_part, MANY),
             "groupsteps": (group_part, FEW), "namesteps": (name_part, FEW)}

    def run_part(part, x, home, run, checks):
        function, silent = parts[part]
        return function(x, home, run, checks, silent, run.shots)

    return run_parts("app_row_controls", PARTS,
                     "app_row_controls.py TESSAPHON --sim SIM [SCREENSHOT_DIR] [--part {parts}]", run_part)


if __name__ == "__main__":
    sys.exit(main())
