#!/usr/bin/python3
"""Keys and clicks act where the person acts, on the release binary under Xvfb with openbox, inside
the network sandbox. Judged by what the simulated transmitters take (the simulator's log) and by
the session files saved, read with Python's json.

- "click": Connected Transmitters lists the simulated installation's 40 transmitters ("4660" to
  "4699", in the order of their ids), with the keyboard in its search field. Scrolled by the wheel
  so that a row lies at the bottom of the list with its Group box in sight: a click on that box,
  then Down, Down and Enter, sends a group to that row's transmitter and to no other.
- "scene": a new scene ("+" in the main window) named by keys in Scene Configuration: "Drums",
  Enter, Tab, then Ctrl+S; the session file holds the scene named "Drums".
- "typed": under de_DE.UTF-8 (made into the check's folder by localedef) with a German keyboard (its
  "ü" on a key of its own), a click on a channel's name in Show Configuration and "über" typed
  straight away, Enter; the next row's name "klein" the same way; Ctrl+S: the file holds both names
  as typed.

Every wait only catches a hang. The log holds no QML warning, and the application ends cleanly.

Usage: app_keys_act_here.py TESSAPHON --sim TESSAPHON_SIM [--part click|scene|typed]
"""
import json
import re
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xharness import SKIP, App, colour_runs, expect_clean_end, run_parts, wait_until, window_setting  # noqa: E402
from session_files import data_file, leaf, naming, session_of_channels  # noqa: E402
from app_layout import (  # noqa: E402
    CONFIG_ROW_PITCH, MAIN_WINDOW, NAME_CELL, config_open_settings, config_rows_shown)
from transmitter_list import LIST_BOTTOM_MARGIN, LIST_TOP, ROW_COLOUR, ROW_COLUMN_X, TITLE, open_at_startup  # noqa: E402
from app_list_scroll import ROW_PITCH, Place, list_whole, settled  # noqa: E402
from app_german_operator import german_locale, saved, value  # noqa: E402

PARTS = ("click", "scene", "typed")
TRANSMITTERS = 40
FIRST_TRANSMITTER = 4660
# The Group box's middle across a row of Connected Transmitters at its checks' size, and the part of a
# row it takes from the row's top (the box is centred in the row, 20 high).
GROUP_X = 780
GROUP_TOP, GROUP_BOTTOM = 10, 30
# What the simulator takes (its log line for a command to a transmitter).
TRANSMITTER_TOOK = re.compile(r"Simulated transmitter took a command - (\d+) - (\w+) (-?\d+)")
# The main window's "+" of the scene tabs (MAIN_WINDOW), at the tabs' right end below the top bar.
ADD_SCENE = (852, 78)
SCENE_TITLE = "Scene Configuration"
SESSION_LINK_ID = 4321


def groups_taken(simulator):
    """The transmitters that have taken a group, in order."""
    return [int(tx) for tx, key, _ in TRANSMITTER_TOOK.findall(simulator.log()) if key == "groupMask"]


def bottom_row(x, wid):
    """The list at rest, and the top of its bottom row on the screen when that row shows its Group box
    whole; (view, None) otherwise. Nothing of a row below it shows: any part of one would be a run
    of its own."""
    view = settled(x, wid)
    image = x.grab(wid)
    bottom = image.height - LIST_BOTTOM_MARGIN
    runs = colour_runs(image, ROW_COLUMN_X, LIST_TOP, bottom, ROW_COLOUR, min_length=2, last_min_length=1)
    if view is None or not runs:
        return view, None
    first, last = runs[-1]
    return view, first if last - first + 1 >= GROUP_BOTTOM + 2 else None


def click_part(x, home, run, checks):
    home.write_settings(open_at_startup(home))
    simulator = App(x, home, [run.sim, "--gateways", "1", "--transmitters", str(TRANSMITTERS)])
    app = None
    try:
        if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
            return
        app = App(x, home, [run.binary])
        wid = x.wait_window(TITLE)
        if not checks.expect(wid is not None and x.drawn(wid), f"the window {TITLE!r} opened"):
            return
        list_whole(x, wid, checks)
        # The window gets the keyboard, which goes to its first control, the search field.
        checks.expect(x.activate_and_wait(wid), "Connected Transmitters is active")
        wx, wy, _, _ = x.geometry(wid)
        x.xdotool("mousemove", "--sync", wx + 600, wy + 400)
        top = settled(x, wid)
        if not checks.expect(top is not None and top.row_top is not None and top.handle is not None,
                             "the list's rows and scroll bar are found"):
            return
        place = Place(top, top.view_height)
        # Down by the wheel until a row lies at the bottom with its Group box in sight, away from the
        # list's end.
        row_top = None
        view = top
        for _ in range(30):
            x.xdotool("click", "5")
            view, row_top = bottom_row(x, wid)
            if view is None:
                break
            if row_top is not None and place.of(view) > 0:
                break
        if not checks.expect(row_top is not None, "a row lies at the list's bottom with its Group box in sight"):
            return
        offset = place.of(view)
        index = round((offset + row_top - top.row_top) / ROW_PITCH)
        target = FIRST_TRANSMITTER + index
        checks.expect(index < TRANSMITTERS - 1, f"the row at the bottom ({target}) is not the list's last")
        print(f"the list is {offset} px from its top; the bottom row ({target}) starts at {row_top}")
        before = groups_taken(simulator)
        x.click(wx + GROUP_X, wy + row_top + (GROUP_TOP + GROUP_BOTTOM) // 2)
        time.sleep(1)
        x.key("Down")
        time.sleep(0.5)
        x.key("Down")
        time.sleep(0.5)
        x.key("Return")
        checks.expect(wait_until(lambda: len(groups_taken(simulator)) > len(before)), "a group goes out")
        time.sleep(2)
        taken = groups_taken(simulator)[len(before):]
        checks.expect(taken == [target], f"the group reached {target}, the transmitter clicked, and no other: {taken}")
    finally:
        if app is not None:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
        simulator.stop()


def scene_part(x, home, run, checks):
    show = home.path / "show.tps"
    content = session_of_channels(1)
    content["transmitterStore"]["linkId"] = leaf("config", 2, SESSION_LINK_ID)
    show.write_text(json.dumps(content), encoding="utf-8")
    data_file(home).write_text(naming(show))
    settings = home.after_first_run()
    settings["MainWindow"] = window_setting(MAIN_WINDOW)
    home.write_settings(settings)
    app = App(x, home, [run.binary])
    try:
        main = x.wait_window("show.tps")
        if not checks.expect(main is not None and x.drawn(main), "the main window opens with the session"):
            return
        # A session loaded at start-up asks for its link ID all the same; Escape closes the question.
        x.activate_and_wait(main)
        x.key("Escape")
        time.sleep(1)
        config = x.open_from(main, ADD_SCENE, SCENE_TITLE)
        if not checks.expect(config is not None and x.wait_active(config), "\"+\" opens Scene Configuration"):
            return
        time.sleep(1)
        x.type("Drums")
        x.key("Return")
        time.sleep(0.5)
        x.key("Tab")
        time.sleep(0.5)
        x.key("ctrl+s")
        checks.expect(x.wait_window("show.tps") is not None, "Ctrl+S saves the session")

        def names():
            scenes = saved(show).get("channelStore", {}).get("sceneInventory", {}).values()
            found = [value(scene, "name") for scene in scenes]
            return found if found else None
        found = wait_until(names) or []
        checks.expect(found == ["Drums"], f"the session holds the scene named by keys: {found}")
    finally:
        expect_clean_end(checks, app.stop(), app.log() + app.log_files())


def typed_part(x, home, run, checks):
    locales = german_locale(home.path / "locales")
    if locales is None:
        return SKIP
    show = home.path / "show.tps"
    show.write_text(json.dumps(session_of_channels(4)), encoding="utf-8")
    data_file(home).write_text(naming(show))
    home.write_settings(config_open_settings(home, {}))
    german = {"LANG": "de_DE.UTF-8", "LANGUAGE": "de_DE:de", "LC_ALL": "", "LC_NUMERIC": "", "LOCPATH": str(locales)}
    # A German keyboard: xdotool types "ü" by its own key. On a keyboard without it xdotool maps a spare
    # key to it for each press and back, and a busy application may read the map after it went back.
    subprocess.run(["setxkbmap", "-layout", "de"], env=x.env, check=True)
    app = App(x, home, [run.binary], german)
    try:
        main = x.wait_window("show.tps")
        config = x.wait_window("Show Configuration")
        if not checks.expect(main and config and x.drawn(main) and config_rows_shown(x, config, 2),
                             "the main window and Show Configuration open, its rows drawn"):
            return
        # The rows are listed by slot, highest first: "Ch 3", then "Ch 2".
        left, top, _, _ = x.geometry(config)
        for row, name in enumerate(("über", "klein")):
            x.activate_and_wait(config)
            x.click(left + NAME_CELL[0], top + NAME_CELL[1] + row * CONFIG_ROW_PITCH)
            time.sleep(0.5)
            x.type(name)
            x.key("Return")
            # The first name taken marks the session changed, before the next row is clicked.
            if row == 0:
                checks.expect(x.wait_window("show.tps*") is not None, f"\"{name}\" and Enter change the session")
            time.sleep(0.5)
        x.activate_and_wait(main)
        x.key("ctrl+s")
        checks.expect(x.wait_window("show.tps") is not None, "Ctrl+S saves the session")

        def named():
            channels = saved(show).get("channelStore", {}).get("channelInventory", {}).values()
            names = {value(channel, "slotIndex"): value(channel, "name") for channel in channels}
            return names if names.get(3) != "Ch 3" and names.get(2) != "Ch 2" else None
        names = wait_until(named) or {}
        checks.expect(names.get(3) == "über" and names.get(2) == "klein",
                      f"the names are saved as typed: {names.get(3)!r}, {names.get(2)!r}")
    finally:
        expect_clean_end(checks, app.stop(), app.log() + app.log_files())
    return None


def main():
    parts = {"click": click_part, "scene": scene_part, "typed": typed_part}
    return run_parts("app_keys_act_here", PARTS, "app_keys_act_here.py TESSAPHON --sim SIM [--part {parts}]",
                     lambda part, x, home, run, checks: parts[part](x, home, run, checks))


if __name__ == "__main__":
    sys.exit(main())
