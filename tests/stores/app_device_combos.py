#!/usr/bin/python3
"""Drop-downs bound to a device value, driven by keys on the release binary under Xvfb with openbox,
with the simulated installation (one gateway, one transmitter in standby) inside the network sandbox.
Judged by what the simulator takes (its log lines "MIVO Simulated Gateway took a ConfigSet" and
"Simulated transmitter took a command") and by the application's log (no QML warning).

- Connected Gateways: the gateway's 2.4 GHz channel box opened by a click, "12" typed and Enter: the
  gateway gets channel 12 (row 1 of 11…26) and nothing else. Then the closed box with the keyboard
  (opened by a click, closed by the shown entry typed and Enter, which sends nothing): Down opens the list
  on the shown entry and sends nothing; Enter closes it there. "15" and Enter then: the gateway has
  got exactly 12, then 15.
- Connected Transmitters: the transmitter's Mode box (STBY) given the keyboard the same way: Down on
  the closed box sends nothing, nor Enter after it on the shown entry. Group 3 is then chosen by keys
  in the same row: the transmitter gets that group, and it has got no power mode before it (a
  transmitter takes requests in the order the application gave them to the gateway).

Every wait only catches a hang.

Usage: app_device_combos.py TESSAPHON --sim TESSAPHON_SIM
"""
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    SKIP, App, Checks, Home, XDisplay, check_run, colour_runs, expect_clean_end, wait_until)

from app_device_controls import GATEWAY_LIST_TOP, GATEWAY_ROW_X, write_list_window_settings  # noqa: E402
from transmitter_list import LIST_TOP, ROW_COLOUR, ROW_COLUMN_X, TITLE as TRANSMITTERS_TITLE  # noqa: E402

GATEWAYS_TITLE = "Connected Gateways"
# The middle of the boxes in the first row, across (client coordinates); the rows' middle is found.
GATEWAY_CHANNEL_X = 560
TRANSMITTER_MODE_X = 610
TRANSMITTER_GROUP_X = 780
# Where the pointer rests while keys drive an open list: in the window, beside every list.
POINTER_REST = (40, 60)
GATEWAY_ID = "1001"
TRANSMITTER_ID = "4660"
# The simulator's lines for what it takes.
GATEWAY_TOOK = re.compile(r"MIVO Simulated Gateway took a ConfigSet - (\d+) - rfChannel (\d+)")
TRANSMITTER_TOOK = re.compile(r"Simulated transmitter took a command - (\d+) - (\w+) (-?\d+)")


def first_row_middle(x, wid, column, top):
    """The y of the middle of the list's first row in the window, or None while it has none."""
    image = x.grab(wid)
    runs = colour_runs(image, column, top, image.height, ROW_COLOUR)
    return None if not runs else (runs[0][0] + runs[0][1]) // 2


def gateway_channels(simulator):
    return [int(channel) for gateway, channel in GATEWAY_TOOK.findall(simulator.log()) if gateway == GATEWAY_ID]


def transmitter_commands(simulator):
    return [(key, int(value)) for tx, key, value in TRANSMITTER_TOOK.findall(simulator.log()) if tx == TRANSMITTER_ID]


def open_by_click(x, wid, cx, cy):
    """Opens the box's list by a click and moves the pointer off it: a list taller than the window
    opens over the box, and the entry under the pointer would take the highlight."""
    left, top, _, _ = x.geometry(wid)
    x.activate(wid)
    x.click(left + cx, top + cy)
    x.xdotool("mousemove", "--sync", left + POINTER_REST[0], top + POINTER_REST[1])
    time.sleep(0.5)


def keyboard_on_closed_box(x, wid, cx, cy, shown):
    """Gives the box the keyboard with its list closed: a click opens it, the shown entry typed and
    Enter close it there, choosing what the device already has."""
    open_by_click(x, wid, cx, cy)
    x.type(shown)
    x.key("Return")
    time.sleep(0.5)


def listed_row(x, checks, title, column, top, what):
    """The window of that title and the middle of its list's first row, once it lists the device
    `what`; (None, None) when it never does."""
    wid = x.wait_window(title)
    if not checks.expect(wid is not None and x.drawn(wid), f"the {title} window opens"):
        return None, None
    row_y = wait_until(lambda: first_row_middle(x, wid, column, top))
    if not checks.expect(row_y is not None, f"the simulator's {what} is listed"):
        return None, None
    return wid, row_y


def gateway_channel(x, simulator, checks):
    wid, row_y = listed_row(x, checks, GATEWAYS_TITLE, GATEWAY_ROW_X, GATEWAY_LIST_TOP, "gateway")
    if wid is None:
        return
    open_by_click(x, wid, GATEWAY_CHANNEL_X, row_y)
    x.type("12")
    x.key("Return")
    checks.expect(wait_until(lambda: gateway_channels(simulator)),
                  "\"12\" and Enter in the channel box: the gateway gets a channel")
    time.sleep(2)
    checks.expect(gateway_channels(simulator) == [1],
                  f"the gateway gets channel 12 (row 1) only: {gateway_channels(simulator)}")
    # The box enabled again once the gateway has confirmed.
    time.sleep(2)
    keyboard_on_closed_box(x, wid, GATEWAY_CHANNEL_X, row_y, "12")
    x.key("Down")
    time.sleep(1)
    x.key("Return")
    time.sleep(0.5)
    open_by_click(x, wid, GATEWAY_CHANNEL_X, row_y)
    x.type("15")
    x.key("Return")
    checks.expect(wait_until(lambda: len(gateway_channels(simulator)) >= 2),
                  "\"15\" and Enter: the gateway gets another channel")
    time.sleep(2)
    checks.expect(gateway_channels(simulator) == [1, 4],
                  f"Down on the closed box sent nothing: the gateway got 12, then 15 (rows 1, 4): "
                  f"{gateway_channels(simulator)}")


def transmitter_mode(x, simulator, checks):
    wid, row_y = listed_row(x, checks, TRANSMITTERS_TITLE, ROW_COLUMN_X, LIST_TOP, "transmitter")
    if wid is None:
        return
    # Its values arrive with its heartbeats; its boxes are enabled once they have.
    time.sleep(5)
    keyboard_on_closed_box(x, wid, TRANSMITTER_MODE_X, row_y, "STBY")
    x.key("Down")
    time.sleep(1)
    x.key("Return")
    time.sleep(0.5)
    open_by_click(x, wid, TRANSMITTER_GROUP_X, row_y)
    x.type("3")
    x.key("Return")
    checks.expect(wait_until(lambda: ("groupMask", 4) in transmitter_commands(simulator)),
                  "group 3 chosen by keys reaches the transmitter")
    commands = transmitter_commands(simulator)
    checks.expect(not [command for command in commands if command[0] == "powerMode"],
                  f"Down on the closed Mode box sent no power mode: {commands}")


def main():
    run_args = check_run(sys.argv[1:], sim_needed=True)
    if run_args is None:
        return SKIP
    checks = Checks()
    with XDisplay(1920, 1080) as x, Home() as home:
        write_list_window_settings(home)
        app = App(x, home, [run_args.binary])
        simulator = None
        try:
            if checks.expect(x.wait_window(GATEWAYS_TITLE) is not None, "the application starts"):
                simulator = App(x, home, [run_args.sim, "--gateways", "1", "--transmitters", "1"])
                gateway_channel(x, simulator, checks)
                transmitter_mode(x, simulator, checks)
        finally:
            code = app.stop()
            if simulator:
                simulator.stop()
        expect_clean_end(checks, code, app.log_files() + app.log())
    return checks.result("app_device_combos")


if __name__ == "__main__":
    sys.exit(main())
