#!/usr/bin/python3
"""The keys come back to the window the person acted in, and reach a window that opens, on the release
binary under Xvfb with openbox, inside the network sandbox. Judged by the active window
(_NET_ACTIVE_WINDOW), the windows on the screen, the focus ring's pixels (the ring shows only in the
window the keys go to), the files written and pictures of a search field.

- "config": a session of four channels, Show Configuration open over the main window. Import's file
  dialog (a toolkit dialog) opened by a click and closed by Escape: Show Configuration is the active
  window with the ring on Import, and Space opens the Import dialog again. Export's dialog opened by a
  click, a name and Enter: the workbook is written, Show Configuration is active with the ring on
  Export. A
  row's delete question, opened by Space on its trash button and closed by Alt+F4 (the window
  manager's key): Show Configuration is active with the ring on that trash button. The main window
  with the keys on a strip's name (reached by Tab), that strip's channel deleted in Show
  Configuration (Yes clicked), Escape closes Show Configuration: the main window is active with the
  ring on a control of the strips.
- "first": on a 1024 × 576 screen, the first opening of Connected Transmitters by Ctrl+Shift+T and of
  Connected Receivers by Ctrl+Shift+R, each followed at once by a search text at 70 ms per key
  ("4671", "rack"), while the window manager is held for a second (as on a busy machine: the keys
  come before it has mapped the new window and made it active): the search field shows all of it,
  the same picture as the text typed there key by key once the window has the keys.

Every wait for something that must come only catches a hang; the looks for a ring after a step are
short. The log holds no QML warning, and the application ends cleanly.

Usage: app_keys_back.py TESSAPHON [SCREENSHOT_DIR] [--part config|first]
"""
import json
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xharness import (  # noqa: E402
    SKIP, App, Checks, Home, XDisplay, check_run, expect_clean_end, take_part, wait_until)
from session_files import data_file, leaf, naming, session_of_channels  # noqa: E402
from app_layout import (  # noqa: E402
    EXPORT_BUTTON, EXPORT_TITLE, IMPORT_BUTTON, IMPORT_TITLE, config_open_settings, config_rows_shown)
from app_question_keys import (  # noqa: E402
    TRASH_FROM_RIGHT, YES_BUTTON, active_after, opened_with_config, question, ring_at, tab_to)

PARTS = ("config", "first")
CONFIG_TITLE = "Show Configuration"
SESSION_LINK_ID = 4321
# The rows of Show Configuration from the top of its client area: the first one's top and the pitch.
ROW_TOP, ROW_PITCH = 160, 44
# The strips in the main window's client area: below the scene tabs, right of the side bar; the
# third strip's name (its channel's row in Show Configuration is the third, both sorted alike).
STRIPS_TOP, STRIPS_LEFT = 120, 90
THIRD_NAME_X = (420, 560)
# The search field of a tool window at 1024 × 576 (client coordinates): the band across its top
# right that holds it, and the tool windows opened by keys with the text typed.
SEARCH_BAND = (700, 10, 1000, 70)
FIRST_OPENINGS = (("ctrl+shift+t", "Connected Transmitters", "4671"), ("ctrl+shift+r", "Connected Receivers", "rack"))
# How long the window manager is held while the keys are typed.
WM_HELD_S = 1


def box_around(left, top, right, bottom):
    return lambda box: left <= box[0] and box[2] <= right and top <= box[1] and box[3] <= bottom


def away_with_the_pointer(x):
    """The pointer to the screen's corner, off every window: a control under it is drawn lit, in the
    ring's colour, once its window is active again."""
    x.xdotool("mousemove", "--sync", x.width - 1, x.height - 1)


def shot(shots, x, name):
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
        x.grab().write_png(shots / name)


def dialog_closed_by_key(x, checks, config, button, title, key, what, typed=""):
    """Opens the file dialog `title` by a click on `button` of Show Configuration, types `typed` into
    its name field and closes it by `key`: whether Show Configuration is active afterwards with the
    ring on the button."""
    dialog = x.open_from(config, button, title)
    if not checks.expect(dialog is not None and x.wait_active(dialog), f"{what}: the dialog opens with the keys"):
        return False
    away_with_the_pointer(x)
    x.settled(dialog)
    under = x.grab(config)
    if typed:
        x.type(typed)
        x.settled(dialog)
    x.key(key)
    checks.expect(x.wait_gone(title), f"{what}: {key} closes the dialog")
    active = active_after(x, dialog)
    checks.expect(active == config, f"{what}: after {key} Show Configuration ({config}) is the active window: {active}")
    left, top = button
    return checks.expect(ring_at(x, config, under, (left - 40, top - 20, left + 40, top + 20)),
                         f"{what}: after {key} the button has the ring")


def config_part(x, home, run, checks):
    show = home.path / "show.tps"
    content = session_of_channels(4)
    content["transmitterStore"]["linkId"] = leaf("config", 2, SESSION_LINK_ID)
    show.write_text(json.dumps(content), encoding="utf-8")
    data_file(home).write_text(naming(show))
    exports = home.path / "exports"
    exports.mkdir()
    home.write_settings(config_open_settings(home, {"inventoryExportFolder": f"file://{exports}",
                                                     "inventoryImportFolder": f"file://{home.path}"}))
    app = App(x, home, [run.binary])
    try:
        main, config = opened_with_config(x, checks)
        if main is None:
            return

        # Import's dialog closed by Escape, then Space on Import opens it again.
        checks.expect(x.activate_and_wait(config), "Show Configuration is active")
        if dialog_closed_by_key(x, checks, config, IMPORT_BUTTON, IMPORT_TITLE, "Escape", "Import"):
            shot(run.shots, x, "keys-back-import-escape.png")
            x.key("space")
            again = x.wait_window(IMPORT_TITLE)
            checks.expect(again is not None, "after Escape, Space on Import opens the Import dialog again")
            if again is not None:
                x.wait_active(again)
                x.key("Escape")
                x.wait_gone(IMPORT_TITLE)

        # Export's dialog answered by Enter: the workbook is written where the dialog shows.
        checks.expect(x.activate_and_wait(config), "Show Configuration is active")
        if dialog_closed_by_key(x, checks, config, EXPORT_BUTTON, EXPORT_TITLE, "Return", "Export", "crew"):
            shot(run.shots, x, "keys-back-export-enter.png")
        checks.expect(wait_until(lambda: (exports / "crew.xlsx").is_file()),
                      f"the export is written: {sorted(path.name for path in exports.iterdir())}")

        # A row's delete question closed by Alt+F4.
        checks.expect(x.activate_and_wait(config), "Show Configuration is active")
        _, _, width, height = x.geometry(config)
        trash = tab_to(x, config, lambda box: box[0] > width - TRASH_FROM_RIGHT and box[1] > ROW_TOP - 30)
        if not checks.expect(trash is not None, "Tab reaches a row's trash button"):
            return
        x.key("space")
        asked = question(x)
        if checks.expect(asked is not None, "Space on the trash button opens the delete question"):
            x.settled(asked)
            under = x.grab(config)
            x.key("alt+F4")
            active = active_after(x, asked)
            checks.expect(active == config, f"after Alt+F4 on the question Show Configuration ({config}) is the "
                                            f"active window: {active}")
            checks.expect(ring_at(x, config, under, trash), "after Alt+F4 the trash button has the ring")
            shot(run.shots, x, "keys-back-question-alt-f4.png")
        checks.expect(x.window("show.tps") == main, "no channel was deleted (the title has no \"*\")")

        # The channel whose strip's name has the keys in the main window, deleted in Show Configuration.
        x.activate_and_wait(main)
        name = tab_to(x, main, box_around(THIRD_NAME_X[0], STRIPS_TOP, THIRD_NAME_X[1], STRIPS_TOP + 60))
        if not checks.expect(name is not None, "Tab in the main window reaches the third strip's name"):
            return
        x.activate_and_wait(config)
        third_row = ROW_TOP + 2 * ROW_PITCH
        trash = tab_to(x, config, lambda box: box[0] > width - TRASH_FROM_RIGHT and
                       third_row - 30 < box[1] < third_row + 20)
        if not checks.expect(trash is not None, "Tab reaches the third row's trash button"):
            return
        x.key("space")
        asked = question(x)
        if not checks.expect(asked is not None, "Space on the trash button opens the delete question"):
            return
        left, top, _, _ = x.geometry(asked)
        x.click(left + YES_BUTTON[0], top + YES_BUTTON[1])
        away_with_the_pointer(x)
        active_after(x, asked)
        checks.expect(config_rows_shown(x, config, 3), "Yes removes the row")
        under = x.grab(main)
        x.key("Escape")
        checks.expect(x.wait_gone(CONFIG_TITLE), "Escape closes Show Configuration")
        checks.expect(x.wait_active(main), "the main window is active")
        main_width = x.geometry(main)[2]
        checks.expect(ring_at(x, main, under, (STRIPS_LEFT, STRIPS_TOP, main_width, STRIPS_TOP + 400)),
                      "a control of the strips in the main window has the ring")
        shot(run.shots, x, "keys-back-channel-deleted.png")
    finally:
        expect_clean_end(checks, app.stop(), app.log() + app.log_files())


def search_band(image):
    left, top, right, bottom = SEARCH_BAND
    return bytes(value for y in range(top, bottom) for px in range(left, right) for value in image.pixel(px, y))


def first_part(x, home, run, checks):
    home.write_settings(home.after_first_run())
    app = App(x, home, [run.binary])
    try:
        main = x.wait_window("Untitled")
        if not checks.expect(main is not None and x.drawn(main), "the main window opens"):
            return
        # A fresh session asks for its link ID in the main window; Escape closes the question.
        x.activate_and_wait(main)
        x.key("Escape")
        x.settled(main)
        window_manager = x.processes[1]
        for keys, title, text in FIRST_OPENINGS:
            checks.expect(x.activate_and_wait(main), "the main window is active")
            x.note_screen()
            window_manager.send_signal(signal.SIGSTOP)
            try:
                x.xdotool("key", "--delay", "70", keys, *text)
                time.sleep(WM_HELD_S)
            finally:
                window_manager.send_signal(signal.SIGCONT)
            wid = x.wait_window(title)
            if not checks.expect(wid is not None and x.wait_active(wid) and x.drawn(wid),
                                 f"{keys} opens {title}, which has the keys"):
                return
            # Tab takes the keys (and the caret) out of the field: the picture holds the text alone.
            x.key("Tab")
            typed = x.settled(wid, key=search_band)
            shot(run.shots, x, f"keys-first-{text}.png")
            # The same text typed into the field key by key, each one taken before the next.
            x.key("shift+Tab")
            x.settled(wid)
            x.key("ctrl+a")
            for character in text:
                before = x.settled(wid)
                x.key(character)
                x.settled(wid, before=before, key=search_band)
            x.key("Tab")
            reference = x.settled(wid, key=search_band)
            checks.expect(typed is not None and reference is not None
                          and search_band(typed) == search_band(reference),
                          f"{title}'s search field shows all of \"{text}\", typed at 70 ms per key as it opened")
            x.key("Escape")
            x.wait_gone(title)
    finally:
        expect_clean_end(checks, app.stop(), app.log() + app.log_files())


def main():
    usage = "app_keys_back.py TESSAPHON [SCREENSHOT_DIR] [--part {parts}]"
    args = sys.argv[1:]
    known, chosen = take_part(args, PARTS, usage)
    if not known:
        return 2
    run = check_run(args)
    if run is None:
        return SKIP
    checks = Checks()
    parts = {"config": (config_part, (1920, 1080)), "first": (first_part, (1024, 576))}
    for part in PARTS:
        if chosen not in (None, part):
            continue
        print(f"--- {part}", flush=True)
        function, (width, height) = parts[part]
        with XDisplay(width, height) as x, Home() as home:
            function(x, home, run, checks)
    return checks.result("app_keys_back")


if __name__ == "__main__":
    sys.exit(main())
