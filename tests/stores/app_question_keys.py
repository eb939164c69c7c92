#!/usr/bin/python3
"""A question gives the keys back to the control that opened it, in its own window, which stays
active: on the release binary under Xvfb with openbox, inside the network sandbox. Judged by the
active window (_NET_ACTIVE_WINDOW), the question windows on the screen, the focus ring's pixels
(the ring shows only in the window the keys go to, so a picture under the question has none), the
windows that open and the session file.

- "delete": a session of four channels, Show Configuration open over the main window, whose keys
  are on the scene tabs' "+" (reached by Tab, as by a person who used it before). Tab to a row's
  trash button, Space: the delete question opens. Escape: Show Configuration is the active window and
  the trash button has the ring; Space then opens the question again (nothing else: no scene is made,
  Scene Configuration does not open, the session is not changed). The same question answered Yes by a
  click: the row goes, Show Configuration stays active with the ring in it, and Space makes no scene.
  The session file is never written.
- "group": with the simulated installation (its gateway makes the group commands available), Group
  Commands opened from the main window's side bar; Tab to a group's ON button, Space: the group
  command's question opens. Escape, and again Confirm by Enter: each time Group Commands is the active
  window with the ring in it (after Escape on that ON button), and Tab walks Group Commands.

Every wait for something that must come only catches a hang; the waits for something that must not
come (a window, a question) and for the ring after a key are short. The log holds no QML warning, and
the application ends cleanly.

Usage: app_question_keys.py TESSAPHON --sim TESSAPHON_SIM [SCREENSHOT_DIR] [--part delete|group]
"""
import json
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xharness import App, expect_clean_end, file_digest, near, run_parts, wait_until, window_setting  # noqa: E402
from session_files import data_file, leaf, naming, session_of_channels  # noqa: E402
from app_layout import MAIN_WINDOW, config_open_settings, config_rows_shown  # noqa: E402
from app_keys_act_here import ADD_SCENE, SCENE_TITLE  # noqa: E402
from app_keyboard import box_of, ring_pixels  # noqa: E402
from app_windows import BUTTONS, SIDE_BAR_X  # noqa: E402
from app_small_screen import RING_COLOUR, ring_cut, ring_of, ring_rows  # noqa: E402

PARTS = ("delete", "group")
CONFIG_TITLE = "Show Configuration"
SESSION_LINK_ID = 4321
GROUPS_TITLE = "Group Commands"
# The delete question's Yes button, from the top left of the question's client area.
YES_BUTTON = (257, 100)
# The trash buttons' column, from Show Configuration's right edge; a group's ON button from the left
# edge of Group Commands (its colour square and name lie left of it).
TRASH_FROM_RIGHT = 120
ON_BUTTON_X = (370, 520)
# How long a step that must change nothing is watched, and how long a ring is looked for after a key.
QUIET_S = 5
RING_S = 10
# A ring drawn in the labels' colour (white), inside a control that may show the ring's own colour.
LABEL_RING = near((0xFF, 0xFF, 0xFF), 40)
# How near the edge of a ring's box its sides are looked for, in pixels.
RING_BAND = 4


def tab_to(x, wid, wanted, presses=60):
    """Presses Tab in the window until the ring it draws (its colour's pixels that were not there
    before the key) has a box for which `wanted(box)` holds; that box, or None. After each key the
    window is read once the application has taken the key and drawn what followed (`settled`: its
    picture stands still while it sleeps), however long a busy machine makes that."""
    shown = x.settled(wid)
    if shown is None:
        return None
    before = ring_pixels(shown)
    for _ in range(presses):
        x.key("Tab")
        shown = x.settled(wid)
        if shown is None:
            return None
        box = box_of(ring_pixels(shown) - before)
        before = ring_pixels(shown)
        if box and wanted(box):
            return box
    return None


def question(x, seconds=None):
    """The id of the question on the screen, waiting for one for at most `seconds` (None: a hang
    limit)."""
    found = wait_until(x.app_messages, *(() if seconds is None else (seconds,)))
    return found[0] if found else None


def active_after(x, gone):
    """The active window once the question `gone` has left the screen and the window manager has
    settled on one (the same for a second)."""
    wait_until(lambda: gone not in x.app_messages())
    seen = []

    def steady():
        seen.append(x.active())
        return len(seen) >= 5 and len(set(seen[-5:])) == 1 and seen[-1] not in (None, gone)
    wait_until(steady, interval=0.25)
    return seen[-1]


def ring_at(x, wid, under, box, seconds=RING_S, colours=(RING_COLOUR,)):
    """Whether the window shows a whole focus ring (`ring_of`, `ring_cut`) over `box` (left, top,
    right, bottom; None: anywhere) within `seconds`, lit since the picture `under` (taken while the
    question held the keys, so with no ring in the window), drawn in one of `colours` (as `near`
    gives them)."""
    def found_in(image, colour):
        rows, under_rows = ring_rows(image, colour), ring_rows(under, colour)
        ring, alone = ring_of(rows, [a & ~b for a, b in zip(rows, under_rows)], image.width)
        if ring is None or ring_cut(alone, ring, image.width, RING_BAND):
            return False
        return box is None or (ring[0] <= box[2] and box[0] <= ring[2] and ring[1] <= box[3] and box[1] <= ring[3])

    def found():
        image = x.grab(wid)
        return any(found_in(image, colour) for colour in colours)
    return wait_until(found, seconds, 0.2)


def names(x):
    return {title for _, title in x.windows()}


def ask_by_space(x, checks, window, what):
    """Space on the control with the keys in window, which opens a question: the question, once
    drawn, and a picture of window under it; (None, None) when no question opens."""
    x.key("space")
    asked = question(x)
    if not checks.expect(asked is not None, what):
        return None, None
    x.settled(asked)
    return asked, x.grab(window)


def opened_with_config(x, checks):
    """The main window of show.tps and Show Configuration with its four rows, once both are drawn and
    the link ID question the session asks at start-up is closed by Escape; (None, None) when they do
    not open."""
    main = x.wait_window("show.tps")
    config = x.wait_window(CONFIG_TITLE)
    if not checks.expect(main and config and x.drawn(main) and config_rows_shown(x, config, 4),
                         "the main window and Show Configuration open, its rows drawn"):
        return None, None
    # A session loaded at start-up asks for its link ID in the main window; Escape closes the question.
    x.activate_and_wait(main)
    x.key("Escape")
    x.settled(main)
    return main, config


def delete_part(x, home, run, checks, shots):
    show = home.path / "show.tps"
    content = session_of_channels(4)
    content["transmitterStore"]["linkId"] = leaf("config", 2, SESSION_LINK_ID)
    show.write_text(json.dumps(content), encoding="utf-8")
    data_file(home).write_text(naming(show))
    home.write_settings(config_open_settings(home, {}))
    digest = file_digest(show)
    app = App(x, home, [run.binary])
    try:
        main, config = opened_with_config(x, checks)
        if main is None:
            return
        # The main window used by keys before: its keys on the scene tabs' "+", which makes a scene.
        on_add = lambda box: box[0] <= ADD_SCENE[0] <= box[2] and box[1] <= ADD_SCENE[1] <= box[3]  # noqa: E731
        checks.expect(tab_to(x, main, on_add), "Tab in the main window reaches the scene tabs' \"+\"")
        _, _, width, height = x.geometry(config)

        def trash(box):
            return box[0] > width - TRASH_FROM_RIGHT and box[1] > 120 and box[3] < height - 150
        for answer in ("Escape", "Yes"):
            checks.expect(x.activate_and_wait(config), "Show Configuration is active")
            box = tab_to(x, config, trash)
            if not checks.expect(box is not None, "Tab reaches a row's trash button"):
                return
            asked, under = ask_by_space(x, checks, config, "Space on the trash button opens the delete question")
            if asked is None:
                return
            if answer == "Escape":
                x.key("Escape")
            else:
                left, top, _, _ = x.geometry(asked)
                x.click(left + YES_BUTTON[0], top + YES_BUTTON[1])
                # The pointer away from every window: a control under it may show the ring's colour.
                x.xdotool("mousemove", "--sync", x.width - 1, x.height - 1)
            active = active_after(x, asked)
            checks.expect(active == config, f"after {answer} Show Configuration ({config}) is the active window: "
                                            f"{active} (the main window is {main})")
            if answer == "Escape":
                checks.expect(ring_at(x, config, under, box), "after Escape the trash button has the ring")
            else:
                checks.expect(config_rows_shown(x, config, 3), "Yes removes the row")
                checks.expect(ring_at(x, config, under, None), "after Yes a control of Show Configuration "
                                                               "has the ring")
            if shots:
                shots.mkdir(parents=True, exist_ok=True)
                x.grab().write_png(shots / f"question-keys-after-{answer.lower()}.png")
            x.key("space")
            again = question(x, QUIET_S)
            scene = x.wait_window(SCENE_TITLE, QUIET_S)
            checks.expect(scene is None, f"after {answer}, Space makes no scene: {SCENE_TITLE} does not open "
                                         f"(windows: {sorted(names(x))})")
            if answer == "Escape":
                checks.expect(again is not None, "after Escape, Space reaches the trash button again: the "
                                                 "delete question opens")
                checks.expect(x.window("show.tps") == main, "the session is not changed (the title has no \"*\")")
            if again is not None:
                x.key("Escape")
                wait_until(lambda: again not in x.app_messages())
            if scene is not None:
                x.activate_and_wait(scene)
                x.key("Escape")
                x.wait_gone(SCENE_TITLE)
        checks.expect(file_digest(show) == digest, "the session file is unchanged")
    finally:
        expect_clean_end(checks, app.stop(), app.log() + app.log_files())


def group_part(x, home, run, checks, shots):
    settings = home.after_first_run()
    settings["MainWindow"] = window_setting(MAIN_WINDOW)
    home.write_settings(settings)
    simulator = App(x, home, [run.sim, "--gateways", "1", "--transmitters", "1"])
    app = None
    try:
        if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
            return
        app = App(x, home, [run.binary])
        main = x.wait_window("Untitled")
        if not checks.expect(main is not None and x.drawn(main), "the main window opens"):
            return
        # A fresh session asks for its link ID in the main window; Escape closes the question.
        x.activate_and_wait(main)
        x.key("Escape")
        x.settled(main)
        groups = x.open_from(main, (SIDE_BAR_X, BUTTONS["groupCommands"]), GROUPS_TITLE)
        if not checks.expect(groups is not None and x.wait_active(groups) and x.drawn(groups),
                             f"the side bar opens {GROUPS_TITLE}, which has the keys"):
            return

        def on_button(box):
            return ON_BUTTON_X[0] <= box[0] and box[2] <= ON_BUTTON_X[1]
        for answer in ("Escape", "Return"):
            checks.expect(x.activate_and_wait(groups), f"{GROUPS_TITLE} is active")
            # The gateway found, the group commands become available: their buttons take the keys.
            box = None
            for _ in range(3):
                box = tab_to(x, groups, on_button)
                if box is not None:
                    break
                time.sleep(3)
            if not checks.expect(box is not None, "Tab reaches a group's ON button"):
                return
            asked, under = ask_by_space(x, checks, groups, "Space on ON opens the group command's question")
            if asked is None:
                return
            x.key(answer)
            active = active_after(x, asked)
            checks.expect(active == groups, f"after {answer} {GROUPS_TITLE} ({groups}) is the active window: "
                                            f"{active} (the main window is {main})")
            # Confirmed, the command goes out and its button waits out its countdown, disabled: the keys
            # go to its successor then.
            checks.expect(ring_at(x, groups, under, box if answer == "Escape" else None),
                          f"after {answer} {'the ON button' if answer == 'Escape' else 'a control of ' + GROUPS_TITLE} "
                          f"has the ring")
            under = x.grab(groups)
            x.key("Tab")
            # On past the row's buttons, to the next group's colour square, whose ring is drawn inside
            # it in the label's colour (the square may have the ring's own).
            moved = ring_at(x, groups, under, None, colours=(RING_COLOUR, LABEL_RING))
            checks.expect(moved, f"after {answer}, Tab moves the ring in {GROUPS_TITLE}")
            checks.expect(x.active() == groups, f"after {answer} and Tab {GROUPS_TITLE} is still the active "
                                                f"window: {x.active()}")
            if shots:
                shots.mkdir(parents=True, exist_ok=True)
                x.grab().write_png(shots / f"question-keys-group-{answer.lower()}.png")
    finally:
        if app is not None:
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
        simulator.stop()


def main():
    parts = {"delete": delete_part, "group": group_part}
    return run_parts("app_question_keys", PARTS,
                     "app_question_keys.py TESSAPHON --sim SIM [SCREENSHOT_DIR] [--part {parts}]",
                     lambda part, x, home, run, checks: parts[part](x, home, run, checks, run.shots))


if __name__ == "__main__":
    sys.exit(main())
