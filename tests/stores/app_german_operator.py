#!/usr/bin/python3
"""A German-speaking operator at the release binary: numbers typed as German writes them, and a
close while a large workbook is imported. Driven by keys and clicks under a virtual screen with a
window manager (tests/support/xharness.py), inside the network sandbox, with LANG=de_DE.UTF-8: the
locale is generated into the check's own folder with localedef and named by LOCPATH, so the system
is left as it is.

One start with a session of four channels (slots 0 to 3) and Show Configuration open:
- "518,5" typed into the frequency box of the first row ("Ch 3") and Enter, then Ctrl+S: the session
  file, read with Python's json, holds 518.5 MHz for that channel.
- "5.000" typed into the first row's slot and Enter: the slot is refused at the field (a mark
  and a short text, kept as a picture with SCREENSHOT_DIR: refusal-slot.png), the text stays until
  Escape, and the channel keeps its slot. "5.000" in the new-channel row's slot with a name and
  Enter makes no channel. Ctrl+S: no channel has slot 5 and there are still four.
- An unsaved edit ("606,125" typed into the second row's frequency box: the frequency list gets it),
  the Import of a workbook of 40,000 channels, and Alt+F4 in the main window while its rows are taken: the run goes on, the import ends, the save question comes, and Escape (Cancel) keeps the
  application running with the edit and the imported channels; Ctrl+S then writes both.
Judged by the files, the window titles and the windows on screen.

Usage: app_german_operator.py TESSAPHON [SCREENSHOT_DIR]
Exit code 0 when every check passed, 1 when any failed, 77 (skipped) without Xvfb, openbox, xdotool
or localedef, or outside the sandbox.
"""
import json
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    SKIP, App, Checks, Home, XDisplay, check_run, expect_clean_end, wait_until)
from session_files import channel_workbook, data_file, naming, session_of_channels  # noqa: E402
from app_layout import IMPORT_BUTTON, IMPORT_TITLE, config_open_settings, config_rows_shown  # noqa: E402

# In Show Configuration's client area: the first row's slot cell and frequency box, the rows' pitch,
# and the new-channel row's slot and name fields, measured from the window's bottom left. The rows
# are listed by slot, highest first: the first row is "Ch 3", the second "Ch 2".
SLOT_CELL = (40, 160)
FREQUENCY_BOX = (700, 160)
ROW_PITCH = 44
ENTRY_SLOT_FROM_BOTTOM = (45, 90)
ENTRY_NAME_FROM_BOTTOM = (245, 90)


def marked_red(image, box):
    """Whether the refusal's frame (the error colour) is drawn along the top edge of box (left, top,
    right, bottom) of the image."""
    left, top, right, bottom = box
    red = sum(1 for px in range(left, right, 2) for py in range(top, bottom)
              if image.pixel(px, py)[0] > 190 and max(image.pixel(px, py)[1:3]) < 90)
    return red > (right - left) // 4


def german_locale(folder):
    """LOCPATH holding de_DE.UTF-8, made by localedef; None, with the reason printed, where it cannot be."""
    localedef = shutil.which("localedef")
    if localedef is None:
        print("skipped: localedef missing (the locales package provides it)")
        return None
    folder.mkdir(parents=True, exist_ok=True)
    made = subprocess.run([localedef, "-i", "de_DE", "-f", "UTF-8", str(folder / "de_DE.UTF-8")],
                          capture_output=True, text=True)
    if not (folder / "de_DE.UTF-8").is_dir():
        print(f"skipped: localedef could not make de_DE.UTF-8 ({made.returncode}: {made.stderr.strip()[:300]})")
        return None
    return folder


def saved(show):
    """The session file as Python's json reads it, or {}."""
    try:
        return json.loads(show.read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return {}


def channels_of(session):
    return list(session.get("channelStore", {}).get("channelInventory", {}).values())


def value(record, key):
    leaf = record.get(key)
    return leaf.get("value") if isinstance(leaf, dict) else None


def frequencies_of(session):
    return sorted(value(record, "frequency") for record in
                  session.get("frequencyStore", {}).get("frequencyInventory", {}).values())


class Operator:
    """The keys and clicks of one run, with the windows they go to."""

    def __init__(self, x, app, checks, main, config):
        self.x, self.app, self.checks, self.main, self.config = x, app, checks, main, config

    def click_config(self, spot, double=False):
        left, top, _, _ = self.x.geometry(self.config)
        self.x.activate_and_wait(self.config)
        if double:
            self.x.xdotool("mousemove", str(left + spot[0]), str(top + spot[1]), "click", "--repeat", "2", "1")
        else:
            self.x.click(left + spot[0], top + spot[1])

    def from_bottom(self, spot):
        _, _, _, height = self.x.geometry(self.config)
        return (spot[0], height - spot[1])

    def type_frequency(self, row, text):
        """Clicks the frequency box of `row` once (it opens the list of frequencies, or readies the
        field when there are none; either way the field has the keyboard), types `text` and Enter."""
        self.click_config((FREQUENCY_BOX[0], FREQUENCY_BOX[1] + row * ROW_PITCH))
        time.sleep(0.5)
        self.x.key("ctrl+a")
        self.x.type(text)
        self.x.key("Return")

    def save(self, title):
        """Ctrl+S in the main window; waits until its title names the session saved."""
        self.x.activate_and_wait(self.main)
        self.x.key("ctrl+s")
        return self.x.wait_window(title) is not None


def frequency_and_slot(op, show, shots):
    checks, x = op.checks, op.x
    op.type_frequency(0, "518,5")
    checks.expect(x.wait_window("show.tps*") is not None, "\"518,5\" and Enter change the session")
    checks.expect(op.save("show.tps"), "Ctrl+S saves the session")
    first = [c for c in channels_of(saved(show)) if value(c, "name") == "Ch 3"]
    checks.expect(first and value(first[0], "frequency") == 518.5,
                  f"the saved session holds 518.5 MHz for the first row's channel "
                  f"({[value(c, 'frequency') for c in first]})")

    # "5.000" in the first channel's slot: refused at the field, kept until Escape.
    slot_box = (SLOT_CELL[0] - 20, SLOT_CELL[1] - 22, SLOT_CELL[0] + 170, SLOT_CELL[1] + 22)
    op.click_config(SLOT_CELL, double=True)
    time.sleep(0.5)
    x.key("ctrl+a")
    x.type("5.000")
    x.key("Return")
    time.sleep(1)
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
        x.screenshot(shots / "refusal-slot.png", op.config)
    checks.expect(marked_red(x.grab(op.config), slot_box), "the refused slot is marked at the field")
    x.key("Escape")
    checks.expect(wait_until(lambda: not marked_red(x.grab(op.config), slot_box)), "Escape takes the mark away")
    # "5.000" in the new-channel row's slot, with a name, and Enter.
    op.click_config(op.from_bottom(ENTRY_NAME_FROM_BOTTOM))
    x.type("Neu")
    op.click_config(op.from_bottom(ENTRY_SLOT_FROM_BOTTOM))
    x.type("5.000")
    x.key("Return")
    time.sleep(1)
    left, bottom = op.from_bottom(ENTRY_SLOT_FROM_BOTTOM)
    entry_box = (left - 20, bottom - 22, left + 165, bottom + 22)
    checks.expect(marked_red(x.grab(op.config), entry_box), "the new-channel row's refused slot is marked at the field")
    if shots:
        x.screenshot(shots / "refusal-new-slot.png", op.config)
    x.key("Escape")
    checks.expect(x.window("show.tps") is not None, f"nothing changed the session ({x.titles()})")
    op.save("show.tps")
    channels = channels_of(saved(show))
    checks.expect(len(channels) == 4 and sorted(value(c, "slotIndex") for c in channels) == [0, 1, 2, 3],
                  f"\"5.000\" makes no slot 5 and no channel "
                  f"({sorted((value(c, 'name'), value(c, 'slotIndex')) for c in channels)})")


def close_during_import(op, show, book):
    checks, x, app = op.checks, op.x, op.app
    op.type_frequency(1, "606,125")
    checks.expect(x.wait_window("show.tps*") is not None, "an unsaved edit: \"606,125\" in the second row")
    dialog = x.open_from(op.config, IMPORT_BUTTON, IMPORT_TITLE)
    if not checks.expect(dialog is not None, "the Import button opens its dialog"):
        return
    x.type(str(book))
    x.key("Return")
    stepping = wait_until(lambda: "Importing in steps" in app.log() + app.log_files(), interval=0.05)
    checks.expect(stepping, "the workbook's rows are taken in steps")
    x.activate(op.main)
    x.key("alt+F4")
    checks.expect("Imported: " not in app.log() + app.log_files(), "Alt+F4 came while the rows were taken")
    question = wait_until(lambda: x.app_messages())
    checks.expect(question and len(question) == 1, "the save question comes")
    checks.expect("Imported: " in app.log() + app.log_files(), "the import ended first")
    checks.expect(app.running(), "the application runs on meanwhile")
    if not question:
        return
    checks.expect(x.transient_for(question[0]) == op.main, "the save question belongs to the main window")
    x.key("Escape")
    checks.expect(wait_until(lambda: not x.app_messages()), "Escape answers it as Cancel")
    time.sleep(2)
    checks.expect(app.running(), "the application stays")
    checks.expect(x.window("show.tps*") is not None, f"the session stays changed ({x.titles()})")
    checks.expect(op.save("show.tps"), "Ctrl+S saves the session with the import and the edit")
    session = saved(show)
    checks.expect(len(channels_of(session)) == 40000, f"the imported channels are kept ({len(channels_of(session))})")
    checks.expect(606.125 in frequencies_of(session) and 518.5 in frequencies_of(session),
                  f"the edits are kept: the frequency list holds 518.5 and 606.125 ({frequencies_of(session)[:10]})")


def main():
    run = check_run(sys.argv[1:])
    if run is None:
        return SKIP
    checks = Checks()
    with Home() as home:
        locales = german_locale(home.path / "locales")
        if locales is None:
            return SKIP
        show = home.path / "show.tps"
        show.write_text(json.dumps(session_of_channels(4)), encoding="utf-8")
        book = home.path / "big.xlsx"
        channel_workbook(book, 40000)
        data_file(home).write_text(naming(show))
        home.write_settings(config_open_settings(home, {"inventoryImportFolder": f"file://{home.path}"}))
        german = {"LANG": "de_DE.UTF-8", "LANGUAGE": "de_DE:de", "LC_ALL": "", "LC_NUMERIC": "",
                  "LOCPATH": str(locales)}
        with XDisplay(1920, 1080) as x:
            app = App(x, home, [run.binary], german)
            try:
                main_window = x.wait_window("show.tps")
                config = x.wait_window("Show Configuration")
                if checks.expect(main_window and config and x.drawn(main_window) and config_rows_shown(x, config, 4),
                                 "the main window and Show Configuration open, its rows drawn"):
                    op = Operator(x, app, checks, main_window, config)
                    frequency_and_slot(op, show, run.shots)
                    close_during_import(op, show, book)
                    checks.expect(app.running(), "the application is still running")
            finally:
                expect_clean_end(checks, app.stop(), app.log() + app.log_files())
    return checks.result("app_german_operator")


if __name__ == "__main__":
    sys.exit(main())
