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

Part "place", on a 1366 × 768 screen with four simulated gateways: Connected Gateways maximised,
the last row's Channel list (room below the box for part of it only) opened by a click, the
pointer left where it clicked: the list opens at its own box, below it, not over it; Enter keeps
the channel. The pointer then moved to where the list shows an entry and the list opened by keys
under it, at rest: Enter keeps the channel again. Then the pointer moved over the open list: the
entry under it is highlighted, and Enter sends that entry, the only channel the gateway gets.
With a folder given, `gateway-channel-list.png` pictures the list open at its box.

Every wait only catches a hang.

Usage: app_device_combos.py TESSAPHON [SHOTS] --sim TESSAPHON_SIM [--part keys|place]
"""
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    SKIP, App, Checks, Home, XDisplay, check_run, colour_runs, expect_clean_end, take_part, wait_until,
    window_setting)

from app_device_controls import GATEWAY_LIST_TOP, GATEWAY_ROW, GATEWAY_ROW_X, write_list_window_settings  # noqa: E402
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


def gateway_channels(simulator, gateway_id=GATEWAY_ID):
    return [int(channel) for gateway, channel in GATEWAY_TOOK.findall(simulator.log()) if gateway == gateway_id]


def transmitter_commands(simulator):
    return [(key, int(value)) for tx, key, value in TRANSMITTER_TOOK.findall(simulator.log()) if tx == TRANSMITTER_ID]


def open_by_click(x, wid, cx, cy):
    """Opens the box's list by a click and moves the pointer off it, beside every list."""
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


# The place part's screen, installation and colours: the list's background and its frame.
PLACE_SCREEN = (1366, 768)
PLACE_GATEWAYS = 4
LAST_GATEWAY_ID = "1004"
LIST_BACKGROUND = (0x20, 0x20, 0x20)
BOX_INSIDE = (0, 0, 0)


def box_in_row(image, row):
    """(left, right) of the widest run of the box's inside colour across the middle of the row
    (first, last): the Channel box, the row's only black stretch."""
    y = (row[0] + row[1]) // 2
    best, start = None, None
    for x in range(image.width + 1):
        inside = x < image.width and image.pixel(x, y) == BOX_INSIDE
        if inside and start is None:
            start = x
        elif not inside and start is not None:
            if best is None or x - start > best[1] - best[0]:
                best = (start, x - 1)
            start = None
    return best


def keys_part(x, home, run_args, checks):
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


def place_part(x, home, run_args, checks):
    settings = home.after_first_run()
    settings["windowStartupStates"]["gateway"] = "true"
    settings["GatewayList"] = window_setting((40, 40, 960, 300))
    home.write_settings(settings)
    app = App(x, home, [run_args.binary])
    simulator = None
    try:
        wid = x.wait_window(GATEWAYS_TITLE)
        if checks.expect(wid is not None and x.drawn(wid), "the application starts"):
            simulator = App(x, home, [run_args.sim, "--gateways", str(PLACE_GATEWAYS), "--transmitters", "1"])
            gateway_list_at_its_box(x, wid, simulator, run_args.shots, checks)
    finally:
        code = app.stop()
        if simulator:
            simulator.stop()
    expect_clean_end(checks, code, app.log_files() + app.log())


def gateway_list_at_its_box(x, wid, simulator, shots, checks):
    if not checks.expect(x.window_menu(wid, "x") and wait_until(
            lambda: x.has_states(wid, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")),
            "Connected Gateways is maximised"):
        return

    def listed_rows(image):
        found = colour_runs(image, GATEWAY_ROW_X, GATEWAY_LIST_TOP, image.height, GATEWAY_ROW)
        return tuple(found) if len(found) == PLACE_GATEWAYS and box_in_row(image, found[-1]) else None
    image = x.settled(wid, key=listed_rows)
    if not checks.expect(image is not None, f"the {PLACE_GATEWAYS} simulated gateways are listed"):
        return
    row = listed_rows(image)[-1]
    left, right = box_in_row(image, row)
    box_height = row[1] - row[0] - 9
    middle = ((left + right) // 2, (row[0] + row[1]) // 2)
    below = row[1] - 1
    # Inside the list, right of its entries' texts.
    inside = right - 12
    origin = x.geometry(wid)

    def on_screen(point):
        return origin[0] + point[0], origin[1] + point[1]

    checks.expect(image.height - below < 16 * box_height,
                  f"the room below the last row's box takes part of the list only ({image.height - below} px)")

    def list_place(shown):
        """Whether the list shows below the box and whether it covers the box; None while it shows at
        neither."""
        under = shown.pixel(inside, below + 4) == LIST_BACKGROUND
        over = shown.pixel(left + 3, middle[1]) != BOX_INSIDE
        return (under, over) if under or over else None

    # What the two points show with no list: the list area's own colour and the box's inside.
    empty = (image.pixel(inside, below + 4), image.pixel(left + 3, middle[1]))

    def points(shown):
        return shown.pixel(inside, below + 4), shown.pixel(left + 3, middle[1])

    def opened(what):
        """The list, once it has faded in, hangs below the box and leaves the box in sight. False when
        no list showed at all (the steps after it would wait for nothing)."""
        shown = wait_until(lambda: list_place(x.grab(wid))) and x.settled(wid, key=points)
        checks.expect(shown is not None and list_place(shown) == (True, False),
                      f"{what}: the list hangs below its own box, which stays in sight ({shown and list_place(shown)})")
        return shown is not None

    def closed():
        """The list has faded out: a key now reaches the closed box."""
        return checks.expect(wait_until(lambda: points(x.grab(wid)) == empty)
                             and x.settled(wid, key=points) is not None, "Enter closes the list")

    # A click, the pointer left on the box.
    x.activate_and_wait(wid)
    x.click(*on_screen(middle))
    if not opened("opened by a click"):
        return
    if shots:
        x.screenshot(shots / "gateway-channel-list.png", wid)
    x.key("Return")
    if not closed():
        return

    # The pointer moved to where the list shows an entry, then the list opened by keys under it.
    rest = (middle[0], below + 100)
    x.xdotool("mousemove", "--sync", *on_screen(rest))
    x.key("alt+Down")
    if not opened("opened by Alt+Down under the pointer at rest"):
        return
    x.key("Return")
    if not closed():
        return

    # The pointer moved over the open list: the entry under it is taken by Enter.
    x.key("alt+Down")
    if not opened("opened by Alt+Down again"):
        return
    x.xdotool("mousemove", "--sync", *on_screen((rest[0] + 3, rest[1] + 2)))
    x.key("Return")
    checks.expect(wait_until(lambda: gateway_channels(simulator, LAST_GATEWAY_ID)),
                  "the entry under a pointer moved over the list, by Enter, reaches the gateway")
    taken = gateway_channels(simulator, LAST_GATEWAY_ID)
    checks.expect(len(taken) == 1,
                  f"the Enters on the lists opened under a pointer at rest kept the channel: the gateway got {taken}")


def main():
    args = sys.argv[1:]
    known, chosen = take_part(args, ["keys", "place"], "app_device_combos.py TESSAPHON [SHOTS] --sim SIM "
                                                       "[--part {parts}]")
    if not known:
        return 2
    run_args = check_run(args, sim_needed=True)
    if run_args is None:
        return SKIP
    checks = Checks()
    for part, screen, run_part in (("keys", (1920, 1080), keys_part), ("place", PLACE_SCREEN, place_part)):
        if chosen not in (None, part):
            continue
        print(f"--- {part}", flush=True)
        with XDisplay(*screen) as x, Home() as home:
            run_part(x, home, run_args, checks)
    return checks.result("app_device_combos")


if __name__ == "__main__":
    sys.exit(main())
