#!/usr/bin/python3
"""Drives scripts/lastseen-check: the release binary with the simulated installation (4 gateways,
64 transmitters) on a virtual screen with openbox. The connected transmitters window opens at
start-up; a click on its "Last Seen" header sorts it, 20 wheel steps scroll it down, and for 2 minutes
a screenshot every 10 s is taken and judged: the rows reach from the top of the list area to its
bottom (no empty space), and the scroll bar's handle stays where it was.

Usage: lastseen_check.py OUTPUT_DIR [--header-x X] [--shots N]

Run inside the network sandbox (scripts/lastseen-check does). The first and last screenshots are
written to OUTPUT_DIR as lastseen-first.png and lastseen-last.png; the others go to the temporary home
folder. The header's place is that of a 1400 × 700 window (--header-x moves the click).
"""
import argparse
import os
import signal
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
from xharness import App, Checks, Home, XDisplay, colour_runs  # noqa: E402
from transmitter_list import (  # noqa: E402
    HEADER_Y, LAST_SEEN_X, LIST_BOTTOM_MARGIN, LIST_TOP, ROW_COLOUR, ROW_COLUMN_X, TITLE, handle_rows, open_at_startup)


def row_spans(image, x, top, bottom):
    """The list's rows down the column x between top and bottom, a row cut by the list's edge included."""
    return colour_runs(image, x, top, bottom, ROW_COLOUR, last_min_length=5)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output_dir")
    parser.add_argument("--header-x", type=int, default=LAST_SEEN_X, help="x of the Last Seen header in the window")
    parser.add_argument("--shots", type=int, default=13)
    parser.add_argument("--interval", type=float, default=10.0)
    args = parser.parse_args()
    out = Path(args.output_dir)
    out.mkdir(parents=True, exist_ok=True)
    checks = Checks()
    with XDisplay(1920, 1080) as x, Home() as home:
        home.write_settings(open_at_startup(home))
        run = App(x, home, [ROOT / "scripts" / "run", "--gateways", "4", "--transmitters", "64"],
                  {"TESS_RUN_INSIDE": "1"})
        try:
            wid = x.wait_window(TITLE, 120)
            checks.expect(wid is not None, f"the window {TITLE!r} opened")
            if wid is None:
                print(run.log())
                return 1
            x.drawn(wid)
            time.sleep(15)  # every transmitter heard at least once
            first = x.grab(wid)
            first.write_png(home.path / "lastseen-before-sort.png")
            wx, wy, _, _ = x.geometry(wid)
            x.click(wx + args.header_x, wy + HEADER_Y)
            time.sleep(1)
            x.xdotool("mousemove", "--sync", wx + 600, wy + 400)
            for _ in range(20):
                x.xdotool("click", 5)
                time.sleep(0.05)
            time.sleep(2)
            shots = []
            for shot in range(args.shots):
                image = x.grab(wid)
                if shot == 0:
                    path = out / "lastseen-first.png"
                elif shot == args.shots - 1:
                    path = out / "lastseen-last.png"
                else:
                    path = home.path / f"lastseen-{shot:02d}.png"
                image.write_png(path)
                bottom = image.height - LIST_BOTTOM_MARGIN
                spans = row_spans(image, ROW_COLUMN_X, LIST_TOP, bottom)
                handle = handle_rows(image, LIST_TOP, bottom)
                shots.append((path, spans, (handle[0], handle[-1]) if handle else None))
                print(f"{shot * args.interval:5.0f} s: {len(spans)} rows in view, "
                      f"first at {spans[0][0] if spans else None}, last ends at {spans[-1][1] if spans else None}, "
                      f"scroll handle {shots[-1][2]}")
                if shot + 1 < args.shots:
                    time.sleep(args.interval)
            for path, spans, handle in shots:
                gap = max([b[0] - a[1] for a, b in zip(spans, spans[1:])] or [0])
                checks.expect(len(spans) >= 8 and spans[-1][1] >= shots[0][1][-1][1] - 2 and gap < 20,
                              f"{path.name}: rows cover the list ({len(spans)} rows, largest gap {gap} px)")
                checks.expect(handle == shots[0][2], f"{path.name}: scroll handle at {handle}, "
                                                     f"first shot {shots[0][2]}")
        finally:
            try:
                os.killpg(run.process.pid, signal.SIGTERM)  # the app and the simulator scripts/run started
            except ProcessLookupError:
                pass
            run.stop()
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
