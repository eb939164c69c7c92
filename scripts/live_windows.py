#!/usr/bin/python3
"""Drives scripts/live-screenshot: runs scripts/run on a virtual X screen of its own (the shared X
harness, without a window manager) with a fresh home folder whose settings reopen the connected
gateways and transmitters windows at start-up, grabs the two windows, writes them as PNG files and
checks what they show.

Usage: live_windows.py OUTPUT_DIR

The checks read the pictures: the rows of a list are the runs of the row colour down a line through
the list, and a transmitter is live while its identify glyph is drawn in the enabled colour. A
transmitter that is not heard for 10 s goes out of range and its glyph dims, so a second look after
that time tells whether heartbeats keep coming.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
from xharness import XDisplay, app_version, colour_runs, missing_tools  # noqa: E402

ROW_COLOUR = (0x26, 0x26, 0x26)
GLYPH_ENABLED = (0xFF, 0xFF, 0xFF)
WINDOWS = {
    # settings group: (title, x, y, width, height)
    "GatewayList": ("Connected Gateways", 0, 600, 960, 300),
    "TransmitterList": ("Connected Transmitters", 0, 0, 1400, 560),
}
MAIN_WINDOW = (1420, 0, 900, 800)
SCREEN = (2400, 1000)
EXPECTED_GATEWAYS = 2
EXPECTED_TRANSMITTERS = 8
WITHIN_S = 5
OUT_OF_RANGE_S = 10


def write_settings(config_dir):
    """The settings of a run after the first one of this version, with both windows open at exit."""
    lines = ["[windowStartupStates]", "firstInstance=false", f"quickStart={app_version()}",
             "connectedTransmitters=true", "gateway=true", ""]
    x, y, width, height = MAIN_WINDOW
    lines += ["[MainWindow]", f"x={x}", f"y={y}", f"width={width}", f"height={height}", ""]
    for group, (_, x, y, width, height) in WINDOWS.items():
        lines += [f"[{group}]", f"x={x}", f"y={y}", f"width={width}", f"height={height}", ""]
    path = config_dir / "K7V" / "Tessaphon.conf"
    path.parent.mkdir(parents=True)
    path.write_text("\n".join(lines))


def row_spans(image, x, top):
    """The runs of the row colour down the column x below `top`, as (first, last) pairs."""
    return colour_runs(image, x, top, image.height, ROW_COLOUR)


def live_rows(image, spans):
    """How many rows show the identify glyph in the enabled colour (it sits at the row's right end)."""
    count = 0
    for first, last in spans:
        if any(image.pixel(x, y) == GLYPH_ENABLED
               for y in range(first, last + 1, 2) for x in range(image.width - 80, image.width - 20)):
            count += 1
    return count


def look(display, ids):
    """The two windows now: their pictures, and the gateways, transmitters and live transmitters listed."""
    gateways = display.grab(ids["GatewayList"])
    transmitters = display.grab(ids["TransmitterList"])
    # A column through the rows' text cells, below the title band and the column headers.
    transmitter_rows = row_spans(transmitters, 200, 130)
    return (gateways, transmitters, len(row_spans(gateways, 120, 130)), len(transmitter_rows),
            live_rows(transmitters, transmitter_rows))


def expect(condition, message):
    print(("PASS: " if condition else "FAIL: ") + message)
    return condition


def main():
    output_dir = Path(sys.argv[1])
    missing = missing_tools(wm=False)
    if missing:
        print(f"live-screenshot: {', '.join(missing)} missing (scripts/bootstrap --packages-only)", file=sys.stderr)
        return 2
    output_dir.mkdir(parents=True, exist_ok=True)
    # The app runs in a network namespace of its own (scripts/run), which reaches this server, started
    # outside it, only through the file socket.
    with XDisplay(*SCREEN, wm=False, file_socket=True) as display:
        return run_and_look(display, output_dir)


def run_and_look(display, output_dir):
    with tempfile.TemporaryDirectory() as home:
        config_dir = Path(home) / "config"
        write_settings(config_dir)
        env = dict(display.env, HOME=home, XDG_CONFIG_HOME=str(config_dir), XDG_DATA_HOME=str(Path(home) / "data"))
        log = open(Path(home) / "run.log", "w+")
        run = subprocess.Popen([str(ROOT / "scripts" / "run")], cwd=ROOT, env=env, stdout=log,
                               stderr=subprocess.STDOUT)
        ok = True
        app_pid = None
        try:
            started = None
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and run.poll() is None:
                log.seek(0)
                if started is None and re.search(r"^ready:", log.read(), re.M):
                    started = time.monotonic()
                if started is not None and all(display.window(title) for title, *_ in WINDOWS.values()):
                    break
                time.sleep(0.1)
            ids = {group: display.window(title) for group, (title, *_) in WINDOWS.items()}
            if not expect(started is not None and all(ids.values()), f"the app opened both windows: {ids}"):
                log.seek(0)
                sys.stdout.write(log.read())
                return 1
            app_pid = display.pid(ids["TransmitterList"])
            print(f"windows up {time.monotonic() - started:.1f} s after the simulator was ready")

            # Looks again and again until both lists are complete and live, for at most 20 s.
            listed_at = None
            while True:
                gateways, transmitters, gateway_count, transmitter_count, live_count = look(display, ids)
                elapsed = time.monotonic() - started
                print(f"  {elapsed:4.1f} s: {gateway_count} gateways, {transmitter_count} transmitters, "
                      f"{live_count} in range")
                listed = gateway_count == EXPECTED_GATEWAYS and transmitter_count == EXPECTED_TRANSMITTERS
                if listed and listed_at is None:
                    listed_at = elapsed
                complete = listed and live_count == EXPECTED_TRANSMITTERS
                if complete or elapsed > 20:
                    break
                time.sleep(0.2)
            gateways.write_png(output_dir / "live-gateway-list.png")
            transmitters.write_png(output_dir / "live-transmitter-list.png")
            ok &= expect(listed_at is not None and listed_at <= WITHIN_S,
                         f"within {WITHIN_S} s of the simulator being ready both gateways and all transmitters "
                         f"are listed (at " + (f"{listed_at:.1f} s" if listed_at is not None else "no time") + ")")
            # A transmitter's first heartbeat makes its record; the next one, a period later, fills it.
            ok &= expect(complete, f"{elapsed:.1f} s after the simulator was ready all {live_count} transmitters "
                                   "are in range with their values (the pictures are of this moment)")
            time.sleep(max(0.0, started + elapsed + OUT_OF_RANGE_S + 2 - time.monotonic()))
            _, _, _, later_count, later_live = look(display, ids)
            ok &= expect(later_count == EXPECTED_TRANSMITTERS and later_live == EXPECTED_TRANSMITTERS,
                         f"{OUT_OF_RANGE_S + 2} s later, past the out-of-range timeout, {later_live} of "
                         f"{later_count} transmitters still in range: their heartbeats keep coming")
        finally:
            # The app ends on SIGTERM as on closing; scripts/run then stops the simulator.
            if app_pid is not None:
                os.kill(app_pid, signal.SIGTERM)
            try:
                run.wait(timeout=30)
            except subprocess.TimeoutExpired:
                run.terminate()
                run.wait()
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
