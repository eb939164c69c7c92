#!/usr/bin/python3
"""The mouse wheel over a live sorted list, on the release binary under Xvfb with openbox, with the
simulated installation (4 gateways, 64 transmitters), inside the network sandbox. Judged by the screen's
pixels only: where the rows of Connected Transmitters stand and where its scroll bar's handle is.

- Unsorted, from the top of the list, each wheel notch down moves the view by the same step: the step a
  notch takes.
- Sorted by Last Seen (a click on its header), twenty notches down from the top move the view down at
  every notch, each by that step within 20 %, and twenty notches up bring it back to within one row of
  the top.
- The app's log holds no QML warning.

The view's place is read from two things on the screen: the rows' phase (where the first whole row of
the list starts, exact to a pixel, but the same for every 44 px of scrolling) and the scroll bar's
handle (coarse, a pixel of it is some 6 px of list, but never a row off). The handle picks the row, the
phase the pixel.

Usage: app_list_scroll.py TESSAPHON --sim TESSAPHON_SIM [SCREENSHOT_DIR]
"""
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    SKIP, WAIT_S, App, Checks, Home, XDisplay, check_run, colour_runs, expect_no_qml_faults, wait_until)
from transmitter_list import (  # noqa: E402
    HEADER_Y, LAST_SEEN_X, LIST_BOTTOM_MARGIN, LIST_TOP, ROW_COLOUR, ROW_COLUMN_X, TITLE, handle_rows, open_at_startup)

# A row and the gap below it.
ROW_PITCH = 44
ROW_HEIGHT = 40
NOTCHES = 20
TOLERANCE = 0.2


class View:
    """The list's rows and scroll handle in one picture of the window."""

    def __init__(self, image):
        bottom = image.height - LIST_BOTTOM_MARGIN
        self.spans = colour_runs(image, ROW_COLUMN_X, LIST_TOP, bottom, ROW_COLOUR, min_length=ROW_HEIGHT - 2)
        # The first row drawn whole: its top is not the list's edge.
        self.view_height = bottom - LIST_TOP
        whole = [span for span in self.spans if span[0] > LIST_TOP + 1]
        self.row_top = whole[0][0] if whole else None
        handle = handle_rows(image, LIST_TOP, bottom)
        self.handle = (handle[0], handle[-1]) if handle else None

    def key(self):
        return (self.row_top, self.handle)

    def whole_key(self):
        """The key where both the rows and the scroll handle are found, else None."""
        return self.key() if self.row_top is not None and self.handle is not None else None


class Place:
    """Follows the view's distance from the top of the list, in pixels, from picture to picture.

    The handle's move since the last picture, at the list's pixels per handle pixel, gives the
    distance to within a few pixels; the phase then picks the exact one. The scale starts from the
    handle's length (it is to the scroll bar as the view is to the list) and is worked out again from
    the distance covered as the view goes further from the top."""

    def __init__(self, top, view_height):
        self.top_row = top.row_top
        self.top_handle = top.handle[0]
        self.scale = view_height / (top.handle[1] - top.handle[0] + 1)
        self.last = (top.handle[0], 0)

    def phase(self, view):
        return (self.top_row - view.row_top) % ROW_PITCH

    def of(self, view):
        handle, distance = self.last
        rough = distance + (view.handle[0] - handle) * self.scale
        phase = self.phase(view)
        exact = phase + round((rough - phase) / ROW_PITCH) * ROW_PITCH
        self.last = (view.handle[0], exact)
        if abs(view.handle[0] - self.top_handle) >= 20:
            self.scale = exact / (view.handle[0] - self.top_handle)
        return exact


def settled(x, wid, seconds=WAIT_S):
    """The window's list once it stands still (`XDisplay.settled` on the rows and the scroll handle,
    as the rows' texts change by themselves). A notch starts a short flick; on a busy machine the app
    may wait for a processor in the middle of it, and its picture stands still then too. A notch
    turned before the flick ends would also move the view less, and the next ones with it (Qt takes
    the wheel's speed from the time between notches while the view moves)."""
    time.sleep(0.3)
    image = x.settled(wid, seconds=seconds, interval=0.25, key=lambda picture: View(picture).whole_key())
    return View(image) if image is not None else None


def list_whole(x, wid, checks):
    """Waits until every transmitter is listed (and heard): the scroll handle keeps its length for
    five seconds."""
    lengths = []

    def all_listed():
        view = View(x.grab(wid))
        lengths.append(view.handle[1] - view.handle[0] if view.handle else None)
        recent = lengths[-20:]
        return len(recent) == 20 and recent[0] is not None and len(set(recent)) == 1
    checks.expect(wait_until(all_listed, interval=0.25), f"the list is whole: handle lengths {lengths[-3:]}")


def wheel(x, wid, place, view, button, count):
    """Turns the wheel count notches (button 5 down, 4 up) from view: the view then, and how far each
    notch moved it."""
    moves = []
    for _ in range(count):
        before = place.of(view)
        x.xdotool("click", button)
        view = settled(x, wid)
        moves.append(place.of(view) - before)
    return view, moves


def main():
    run = check_run(sys.argv[1:], sim_needed=True)
    if run is None:
        return SKIP
    binary, shots, sim = run.binary, run.shots, run.sim
    checks = Checks()
    with XDisplay(1920, 1080) as x, Home() as home:
        home.write_settings(open_at_startup(home))
        simulator = App(x, home, [sim, "--gateways", "4", "--transmitters", "64"])
        app = None
        try:
            if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
                return 1
            app = App(x, home, [binary])
            wid = x.wait_window(TITLE)
            if not checks.expect(wid is not None and x.drawn(wid), f"the window {TITLE!r} opened"):
                return 1
            wx, wy, _, _ = x.geometry(wid)
            list_whole(x, wid, checks)
            x.xdotool("mousemove", "--sync", wx + 600, wy + 400)
            top = settled(x, wid)
            if not checks.expect(top is not None and top.row_top is not None and top.handle is not None,
                                 "the list's rows and scroll handle are found"):
                return 1
            place = Place(top, top.view_height)

            # Unsorted: the step of a notch.
            view, steps = wheel(x, wid, place, top, 5, 8)
            step = statistics.median(steps)
            checks.expect(step > 2 and max(steps) - min(steps) <= max(2, step * TOLERANCE / 2),
                          f"unsorted, a notch down moves the view by {step} px (steps {steps})")
            if checks.failed:
                return 1
            back, _ = wheel(x, wid, place, view, 4, 8)
            checks.expect(back.key() == top.key() and place.of(back) == 0,
                          f"unsorted, eight notches up come back to the top: {back.key()}, top {top.key()}")

            # Sorted by Last Seen: twenty notches down, twenty up.
            x.click(wx + LAST_SEEN_X, wy + HEADER_Y)
            x.xdotool("mousemove", "--sync", wx + 600, wy + 400)
            time.sleep(2)
            start = settled(x, wid)
            start_place = place.of(start)
            checks.expect(start_place < ROW_PITCH, f"sorted, the view stays at the top of the list: {start_place} px")
            view, down = wheel(x, wid, place, start, 5, NOTCHES)
            if shots:
                shots.mkdir(parents=True, exist_ok=True)
                x.grab(wid).write_png(shots / "transmitters-wheel-sorted.png")
            low, high = step * (1 - TOLERANCE), step * (1 + TOLERANCE)
            checks.expect(all(low <= d <= high for d in down),
                          f"sorted by Last Seen, each of {NOTCHES} notches down moves the view down by "
                          f"{low:.1f}..{high:.1f} px: {down}")
            view, up = wheel(x, wid, place, view, 4, NOTCHES)
            end_place = place.of(view)
            print(f"notches up: {up}")
            checks.expect(abs(end_place - start_place) <= ROW_PITCH,
                          f"{NOTCHES} notches up come back within a row of the start: at {end_place} px, "
                          f"started at {start_place} px")
            expect_no_qml_faults(checks, app.log(), "the whole run")
        finally:
            if app:
                app.stop()
            simulator.stop()
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
