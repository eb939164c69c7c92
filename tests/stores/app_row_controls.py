#!/usr/bin/python3
"""A row's control acts on the device of the row where the person started to use it, whatever the
list does meanwhile, and a list holds its order only while something is under way in a row: on the
release binary under Xvfb with openbox, inside the network sandbox.

With the simulated installation (one gateway, 100 transmitters "4660" to "4759" of a product that
reports names, some of them held silent on the check's word), Connected Transmitters sorted by Last
Seen, which lists the transmitters heard within the last minute first, each age in the order of the
ids. Judged by what the simulated transmitters take (the simulator's lines "Simulated transmitter
took a command - ID - KEY VALUE") and by the application's log ("Device request ended - ID - KEY -
...").

- "group": the 50 transmitters of even id are silent for a minute and listed last; a click opens the
  Group box of the fourth row; the 50 speak again at once (a re-sort of 50 rows in one pass); "4" and
  Enter: group 4 reaches the transmitter of the row clicked, and no other transmitter gets a group.
- "name": the 50 transmitters of even id fall silent, heard last at one moment; at once a click on
  the second row's name ("4661"), "Z" typed; they age into "1 min" (50 rows would re-sort in one pass
  while the editor is open); "ed" and Enter: the name "Zed" reaches the transmitter of the row
  clicked, and no other transmitter gets a name.
- In each, the list holds its order while the box is open or the name typed: the row used still
  shows its transmitter before the choice or Enter.
- "groupsteps" and "namesteps": the same with 8 transmitters silent (4660 to 4674 of even id), whose
  rows move one at a time.
- "checkbox": the third row's check box clicked (nothing else), then the main window clicked; three
  transmitters of the rows above and below it fall silent: once they age they sink below the others
  within seconds, while the keys rest on the check box of a window that is not active.

With the receiver fakes instead (tests/receivers/axient/scripted_axient_receiver.py twice, "Aaa" and
"Rack D", and tests/receivers/em373x/scripted_receiver.py, "EM373-3D4E5F"), Connected Receivers
sorted by Device ID:
- "receivers": Rack D's ID clicked and "Rq" typed, the editor open; the receiver of the first row,
  "Aaa", goes offline and its row goes; the editor keeps "Rq", and Enter sends it to Rack D alone.

Which transmitter a row shows is read from the screen: the device ID cells of the list's first rows,
pictured while the list is in the order of the ids, are the references its cells are compared with.
Every wait is for a condition (the only time that must pass is the product's minute before a silent
transmitter is one minute old), and only catches a hang. The log holds no QML warning, and the
application ends cleanly. With SCREENSHOT_DIR, the lists as the person sees them at each check.

Usage: app_row_controls.py TESSAPHON --sim TESSAPHON_SIM [SCREENSHOT_DIR]
                           [--part group|name|groupsteps|namesteps|checkbox|receivers]
"""
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xharness import ROOT, App, colour_runs, expect_clean_end, run_parts, wait_until, window_setting  # noqa: E402
from transmitter_list import HEADER_Y, LAST_SEEN_X, TITLE, open_at_startup  # noqa: E402
from app_list_scroll import ROW_HEIGHT, View, list_whole, settled  # noqa: E402
from app_device_combos import POINTER_REST, TRANSMITTER_GROUP_X, TRANSMITTER_TOOK  # noqa: E402
from app_device_controls import Fake  # noqa: E402

PARTS = ("group", "name", "groupsteps", "namesteps", "checkbox", "receivers")
TRANSMITTERS = 100
FIRST_TRANSMITTER = 4660
# A product that reports a name (the simulator's own product reports none, and its names cannot be edited).
NAMED_PRODUCT = 3
# Every other transmitter, from the first: all 50, or the first 8 of them.
MANY = [FIRST_TRANSMITTER + 2 * i for i in range(TRANSMITTERS // 2)]
FEW = MANY[:8]
# The check box case: the row clicked, and the three transmitters around it that fall silent.
CHECKED_ROW = 2
SILENT_AROUND = [FIRST_TRANSMITTER + 1, FIRST_TRANSMITTER + 3, FIRST_TRANSMITTER + 5]
# Across a row (client coordinates): its check box, the device ID cell, the Name cell's middle, the
# Last Seen cell.
CHECK_BOX_X = 45
ID_CELL = (70, 160)
NAME_X = 280
LAST_SEEN_CELL = (1070, 1200)
# The rows of the first screen whose transmitters the check tells apart.
KNOWN_ROWS = 11
NAME_TAKEN = re.compile(r"Simulated transmitter took a command - (\d+) - name ([^\"\n]*)")
REQUEST_ENDED = re.compile(r"Device request ended - (\d+) - (\w+) - ")
# Connected Receivers and the receiver fakes: the window's place, its list's rows (their colour, a
# column through them, where they start and end in the client area), the Device ID cell's column.
RECEIVERS_TITLE = "Connected Receivers"
RECEIVERS_WINDOW = (0, 0, 900, 420)
RECEIVER_ROW_X = 400
RECEIVER_LIST_TOP = 130
RECEIVER_LIST_BOTTOM_MARGIN = 60
RECEIVER_ID_X = 90
ROW_COLOUR = (0x26, 0x26, 0x26)
AXIENT_FAKE = ROOT / "tests" / "receivers" / "axient" / "scripted_axient_receiver.py"
EM373X_FAKE = ROOT / "tests" / "receivers" / "em373x" / "scripted_receiver.py"
# Two Axient receivers at the sandbox's two addresses (the application reaches a receiver at port
# 2202 of its heartbeat's sender), heartbeats to the discovery group.
AXIENTS = {"Aaa": ("192.168.0.1", "0b2b8b3c-7f3e-4c1d-9a55-2f1e0c6d4a01"),
           "Rack D": ("192.168.0.2", "0b2b8b3c-7f3e-4c1d-9a55-2f1e0c6d4a02")}
TYPED_ID = "Rq"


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
    before = x.settled(wid)
    x.click(left + LAST_SEEN_X, top + HEADER_Y)
    rest(x, wid)
    # The header shows its sort as the click is taken; then the rows at rest.
    x.settled(wid, before)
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
    """One `key` change went out, to `target` alone, with `value`; the application's log agrees. The
    application's log ends the request once the transmitter reported the value: by then every change
    it sent is taken."""
    checks.expect(wait_until(lambda: taken(simulator, key)), f"a {key} change reaches a transmitter")
    ended = wait_until(lambda: requests_ended(app, key)) or []
    checks.expect(ended == [target], f"the application's log names {target} alone for the {key} request: {ended}")
    got = taken(simulator, key)
    checks.expect(got == [(target, value)],
                  f"the {key} change reached {target}, the transmitter of the row used, and no other: {got}")


def shoot(shots, x, wid, name):
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
        x.grab(wid).write_png(shots / name)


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
        # Each sent its heartbeat as the simulator answered; the application takes them in and may
        # sort again: the window at rest, its program asleep.
        settled(x, wid)
        now = rows.shown(x.grab(wid), row + 1)[row]
        checks.expect(now == target, f"the list holds its order while the Group box is open: row {row + 1} shows "
                                     f"{now} before the choice")
        shoot(shots, x, wid, f"row-controls-group-{len(silent)}.png")
        x.key("4", "Return")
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
        row = 1
        image = x.grab(wid)
        shown = rows.shown(image, KNOWN_ROWS)
        if not checks.expect(shown == list(range(FIRST_TRANSMITTER, FIRST_TRANSMITTER + KNOWN_ROWS)),
                             f"as they fall silent the list is in the order of the ids: {shown}"):
            return
        target = shown[row]
        left, top, _, _ = x.geometry(wid)
        x.click(left + NAME_X, top + rows.middle(row))
        x.type("Z")
        # The editor shows the "Z" once the click and the key are taken.
        x.settled(wid, image)
        # The rows outside the name's column, as they are now: the silent ones age into "1 min" (their
        # Last Seen changes, or they go to the list's end and other transmitters take their rows).
        image = x.grab(wid)
        still = [(rows.cell(image, r), rows.cell(image, r, LAST_SEEN_CELL)) for r in range(KNOWN_ROWS)]
        young = time.monotonic() < fallen + 58
        checks.expect(young, "the name was typed before the silent transmitters were a minute old")

        def aged():
            now = x.grab(wid)
            return still != [(rows.cell(now, r), rows.cell(now, r, LAST_SEEN_CELL)) for r in range(KNOWN_ROWS)]
        # The product's clock: they are a minute old 60 s after they fell silent, and shown so within
        # the second that follows.
        checks.expect(wait_until(aged, interval=0.5), "the silent transmitters' rows change as they age")
        settled(x, wid)
        now = rows.shown(x.grab(wid), row + 1)[row]
        checks.expect(now == target, f"the list holds its order while the name is typed: row {row + 1} shows "
                                     f"{now} before Enter")
        shoot(shots, x, wid, f"row-controls-name-{len(silent)}.png")
        x.type("ed")
        x.key("Return")
        expect_reached(checks, simulator, app, "name", target, "Zed")
    finally:
        if app is not None:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
        simulator.stop()


def checkbox_part(x, home, run, checks, shots):
    """A row's check box clicked, the main window clicked, three transmitters around it silenced:
    once they age they sink below the others, the check box's keys holding nothing."""
    simulator, app, wid, rows = start(x, home, run, checks)
    try:
        if rows is None:
            return
        left, top, _, _ = x.geometry(wid)
        before = x.grab(wid)
        x.click(left + CHECK_BOX_X, top + rows.middle(CHECKED_ROW))
        checks.expect(x.settled(wid, before) is not None,
                      f"a click ticks the check box of row {CHECKED_ROW + 1} ({FIRST_TRANSMITTER + CHECKED_ROW})")
        main = x.window(re.compile(r"^Untitled"))
        if not checks.expect(main is not None, "the main window is on the screen"):
            return
        main_left, main_top, main_width, main_height = x.geometry(main)
        x.click(main_left + main_width // 2, main_top + main_height - 40)
        checks.expect(x.wait_active(main), "a click makes the main window active")
        if not checks.expect(tell(simulator, "silence", SILENT_AROUND),
                             f"{SILENT_AROUND} fall silent"):
            return
        fallen = time.monotonic()
        settled(x, wid)
        shoot(shots, x, wid, "row-controls-checkbox-before.png")
        # A minute later they are a minute old and sink below every transmitter heard since: the first
        # rows show the live transmitters whose cells the check knows.
        expected = [tx for tx in live_order(SILENT_AROUND) if tx < FIRST_TRANSMITTER + KNOWN_ROWS][:KNOWN_ROWS - 3]
        sunk = wait_until(lambda: rows.shown(x.grab(wid), len(expected)) == expected, interval=0.5)
        print(f"the silent transmitters sank {time.monotonic() - fallen:.1f} s after they fell silent")
        checks.expect(sunk, f"the silent transmitters age and sink although a check box was clicked: the first rows "
                            f"show {rows.shown(x.grab(wid), len(expected))}, expected {expected}")
        shoot(shots, x, wid, "row-controls-checkbox-after.png")
    finally:
        if app is not None:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
        simulator.stop()


def receiver_rows(image):
    """The rows of Connected Receivers' list in a picture: (top, bottom) of each."""
    return colour_runs(image, RECEIVER_ROW_X, RECEIVER_LIST_TOP, image.height - RECEIVER_LIST_BOTTOM_MARGIN,
                       ROW_COLOUR, min_length=ROW_HEIGHT - 2)


def device_ids_set(fake):
    """The Device IDs the Axient fake was asked to take."""
    return [line for line in fake.received() if "SET DEVICE_ID" in line]


def receivers_part(x, home, run, checks, shots):
    """An ID typed into the last of three receivers while the first one goes offline: Enter sends it
    to its own receiver."""
    fakes = {}
    app = None
    try:
        for name, (host, cid) in AXIENTS.items():
            fakes[name] = Fake(home, AXIENT_FAKE, ["--host", host, "--port", "2202", "--model", "AD4D-A", "--cid", cid,
                                                   "--heartbeat", "239.255.254.253:8427", "--heartbeat-ms", "200",
                                                   "--device-id", name], name.replace(" ", ""))
        fakes["EM373x"] = Fake(home, EM373X_FAKE, [], "em373x")
        checks.expect(all(wait_until(lambda fake=fake: any(line.startswith(("PORT ", "READY")) for line in fake.lines()))
                          for fake in fakes.values()), "the receiver fakes are ready")
        settings = home.after_first_run()
        settings["windowStartupStates"]["connectedReceivers"] = "true"
        settings["ConnectedReceiver"] = window_setting(RECEIVERS_WINDOW)
        settings["MainWindow"] = {"x": 1420, "y": 0, "width": 480, "height": 600}
        home.write_settings(settings)
        app = App(x, home, [run.binary])
        wid = x.wait_window(RECEIVERS_TITLE)
        if not checks.expect(wid is not None and x.drawn(wid), f"the window {RECEIVERS_TITLE!r} opened"):
            return
        # Sorted by Device ID: Aaa, EM373-3D4E5F, Rack D.
        if not checks.expect(wait_until(lambda: len(receiver_rows(x.grab(wid))) == 3, interval=0.5),
                             f"the three receivers are listed: {receiver_rows(x.grab(wid))}"):
            return
        checks.expect(x.activate_and_wait(wid), "Connected Receivers is active")
        image = x.settled(wid)
        spans = receiver_rows(image)
        left, top, _, _ = x.geometry(wid)
        last = spans[2]
        x.click(left + RECEIVER_ID_X, top + (last[0] + last[1]) // 2)
        x.type(TYPED_ID)
        typed = x.settled(wid, image)
        checks.expect(typed is not None, f"{TYPED_ID!r} typed into Rack D's Device ID")
        # The receiver of the first row goes offline: its row goes.
        fakes["Aaa"].end()
        gone = wait_until(lambda: len(receiver_rows(x.grab(wid))) == 2, interval=0.5)
        checks.expect(gone, "the first row's receiver goes offline and its row goes")
        checks.expect(x.settled(wid) is not None, "Connected Receivers at rest with two rows")
        shoot(shots, x, wid, "row-controls-receivers.png")
        x.key("Return")
        sent = wait_until(lambda: device_ids_set(fakes["Rack D"]))
        checks.expect(sent and all(TYPED_ID in line for line in sent),
                      f"Enter sends {TYPED_ID!r} to Rack D, the receiver whose ID was typed into: {sent}")
        checks.expect(not device_ids_set(fakes["Aaa"]), "the receiver that went is sent nothing")
        if shots:
            x.settled(wid)
            shoot(shots, x, wid, "row-controls-receivers-sent.png")
    finally:
        if app is not None:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
        for fake in fakes.values():
            fake.end()


def main():
    parts = {"group": (group_part, MANY), "name": (name_part, MANY),
             "groupsteps": (group_part, FEW), "namesteps": (name_part, FEW)}

    def run_part(part, x, home, run, checks):
        if part == "checkbox":
            return checkbox_part(x, home, run, checks, run.shots)
        if part == "receivers":
            return receivers_part(x, home, run, checks, run.shots)
        function, silent = parts[part]
        return function(x, home, run, checks, silent, run.shots)

    return run_parts("app_row_controls", PARTS,
                     "app_row_controls.py TESSAPHON --sim SIM [SCREENSHOT_DIR] [--part {parts}]", run_part)


if __name__ == "__main__":
    sys.exit(main())
