#!/usr/bin/python3
"""Odd files a person opens, or finds at start-up, driven by keys on the release binary under a
virtual screen with a window manager (tests/support/xharness.py), inside the network sandbox.

A table of cases, each in a fresh home folder with a start of its own. A case writes its files, starts
the application (with a last session show.tps of four channels, or what the case puts in its place)
and, for an open, presses Ctrl+O, types the file's path and Enter. Each is judged by:
- the windows: one message, in front of the main window, closed by Enter (or Escape), or a load the
  title names; the title afterwards (the session that was open and its changed mark stay when the
  file is refused; a file loaded with values of the wrong type is marked changed);
- the process: its main thread never waits on a pipe (/proc/PID/wchan), the window keeps answering
  (a second Ctrl+O opens the dialog), and SIGTERM ends it with exit code 0, also when it arrives
  while a session of 100,000 channels is being read or restored, as closing the window and File › Quit
  do then (at once, writing nothing), or
  while a workbook of 40,000 channels is imported from Show Configuration (nothing is written; the
  window is drawn anew meanwhile); a close during the import waits for it and brings the save
  question, which Escape answers (the run goes on); an import left to finish marks the session
  changed and the window answers;
- the files: every file the case made keeps its bytes (a settings file that could not be read is never
  written over, not even after a setting changed);
- the log: the reason in the system's own words where the system refused.

The application runs without root's file-permission override (setpriv drops CAP_DAC_OVERRIDE and
CAP_DAC_READ_SEARCH from its bounding set), so a file without read permission is refused as for any
user; where setpriv cannot do that, those cases are skipped.

Usage: app_odd_files.py TESSAPHON [--part PART]
PART, one of PARTS, runs that part of the cases alone (CTest runs the parts side by side): "opened"
the files opened by keys, "found" those found at start-up, "ending" the ends while a large session
opens, "importing" the large workbook imported; without it every part runs.
Exit code 0 when every check passed, 1 when any failed, 77 (skipped) without Xvfb, openbox or
xdotool or outside the sandbox.
"""
import functools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    SKIP, App, Checks, Home, XDisplay, check_run, colour_runs, expect_clean_end, file_digest, take_part,
    wait_until, window_setting)
from session_files import (  # noqa: E402
    channel_workbook, data_file, naming, session_of_channels, session_text_of_channels)
from app_layout import CONFIG_WINDOW, IMPORT_BUTTON, IMPORT_TITLE, MAIN_WINDOW, MENU_BUTTON, OPEN_TITLE  # noqa: E402

# Where a thread that waits to read a pipe, or to open one, sleeps.
PIPE_WAITS = ("pipe_read", "pipe_wait", "fifo_open", "wait_for_partner", "pipe_wait_readable")
DROP = ["setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"]


def wchan(pid):
    try:
        return Path(f"/proc/{pid}/wchan").read_text().strip()
    except OSError:
        return ""


def can_drop_override():
    """Whether setpriv runs a program here without the file-permission override."""
    if not shutil.which("setpriv"):
        return False
    probe = subprocess.run(DROP + ["/bin/sh", "-c", "cat /proc/self/status"], capture_output=True, text=True)
    if probe.returncode != 0:
        return False
    caps = re.search(r"CapEff:\s*([0-9a-f]+)", probe.stdout)
    return bool(caps) and not int(caps.group(1), 16) & 0b110


def fifo(path):
    os.mkfifo(path)


def device(path):
    path.symlink_to("/dev/zero")


def folder(path):
    path.mkdir()


def read_only(path):
    """The settings of a run that had show.tps open, made read-only (written by the case itself)."""


def text(content, mode=None):
    def write(path):
        path.write_bytes(content)
        if mode is not None:
            path.chmod(mode)
    return write


@functools.lru_cache(maxsize=None)
def large_session(count):
    """The text of a session of `count` channels, made once for every case that writes one."""
    return session_text_of_channels(count).encode("utf-8")


@functools.lru_cache(maxsize=None)
def large_workbook(count):
    """The bytes of a workbook of `count` channels, made once for every case that imports one."""
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "book.xlsx"
        channel_workbook(path, count)
        return path.read_bytes()


def large(count):
    def write(path):
        path.write_bytes(large_session(count))
    return write


def bad_values():
    content = session_of_channels(3)
    channels = content["channelStore"]["channelInventory"]
    first, second = sorted(channels)[:2]
    channels[first]["frequency"]["value"] = "six hundred"
    channels[second]["slotIndex"]["value"] = "abc"
    return json.dumps(content).encode()


# (name, what is made, where: "open" (Ctrl+O), "last" (the last session) or "settings",
#  expected: "refused", "loaded" (with a message) or "quiet" (loaded without one), what the log says,
#  needs the override dropped)
CASES = [
    ("a named pipe opened", fifo, "open", "refused", "It is a named pipe (FIFO), not a file.", False),
    ("an endless device opened", device, "open", "refused", "It is a device, not a file.", False),
    ("an empty file opened", text(b""), "open", "refused", "File is empty", False),
    ("a store that is a text", text(b'{"channelStore":"oops"}'), "open", "refused",
     '"channelStore" holds a text where an object belongs', False),
    ("an inventory that is a text", text(b'{"channelStore":{"channelInventory":"abc"}}'), "open", "refused",
     '"channelInventory" in "channelStore" holds a text', False),
    ("values of the wrong type", text(bad_values()), "open", "loaded", 'frequency: "six hundred"', False),
    ("a file without read permission", text(b"{}", 0), "open", "refused", "Permission denied", True),
    ("a large session", large(20000), "open", "quiet", "Loading session file", False),
    ("a last session that is a named pipe", fifo, "last", "refused", "It is a named pipe (FIFO), not a file.",
     False),
    ("a last session that is a folder", folder, "last", "refused", "Is a directory", False),
    ("settings that are a named pipe", fifo, "settings", "refused", "It is a named pipe (FIFO), not a file.", False),
    ("settings that are a folder", folder, "settings", "refused", "Is a directory", False),
    ("settings that cannot be written", read_only, "settings", "loaded", "Permission denied", True),
]


def run_case(x, binary, checks, case, drop):
    name, make, where, expected, logged, needs_drop = case
    with Home() as home:
        shows = home.path / "shows"
        shows.mkdir()
        show = shows / "show.tps"
        show.write_text(json.dumps(session_of_channels(4)), encoding="utf-8")
        settings_file = data_file(home)
        odd = shows / "x.tps"
        if where == "last":
            make(odd)
            settings_file.write_text(naming(odd))
        elif make is read_only:
            settings_file.write_text(naming(show))
            settings_file.chmod(0o444)
        elif where == "settings":
            make(settings_file)
        else:
            settings_file.write_text(naming(show))
            make(odd)
        settings = home.after_first_run()
        settings["AppSettings"] = {"sessionLoadFolder": f"file://{shows}"}
        home.write_settings(settings)
        watched = [p for p in (show, odd, settings_file) if p.exists() or p.is_symlink()]
        before = {str(p): file_digest(p) if p.is_file() else "odd" for p in watched}

        app = App(x, home, (DROP if drop else []) + [binary])
        pid = app.process.pid
        first_title = "show.tps" if where == "open" or make is read_only else "Untitled"
        main = x.wait_window(first_title)
        if not checks.expect(main is not None, f"{name}: the main window opens as {first_title} ({x.titles()})"):
            expect_clean_end(checks, app.stop(), app.log() + app.log_files())
            return
        if where == "open":
            x.activate(main)
            x.key("ctrl+o")
            if checks.expect(x.wait_window(OPEN_TITLE) is not None, f"{name}: Ctrl+O opens the dialog"):
                x.type(str(odd))
                x.key("Return")
                checks.expect(x.wait_gone(OPEN_TITLE), f"{name}: the dialog closes")
        if expected == "quiet":
            checks.expect(x.wait_window("x.tps") is not None, f"{name}: the title names it ({x.titles()})")
            shown = x.app_messages()
            checks.expect(not shown, f"{name}: no message ({shown})")
        else:
            shown = wait_until(lambda: x.app_messages())
            checks.expect(shown and len(shown) == 1, f"{name}: one message ({shown})")
        checks.expect(not any(w in wchan(pid) for w in PIPE_WAITS), f"{name}: never waits on a pipe ({wchan(pid)})")
        if shown:
            time.sleep(0.5)
            checks.expect(len(x.app_messages()) == 1, f"{name}: still one message half a second later")
            checks.expect(x.transient_for(shown[0]) == main, f"{name}: the message belongs to the main window")
            checks.expect(wait_until(lambda: x.active() == shown[0]), f"{name}: the message has the keyboard")
            x.key("Return")
            checks.expect(wait_until(lambda: not x.app_messages()), f"{name}: Enter closes the message")
        if where == "open":
            title = re.compile(r"^x\.tps\*?$") if expected != "refused" else "show.tps"
            checks.expect(x.wait_window(title) is not None,
                          f"{name}: the title is {'show.tps' if expected == 'refused' else 'x.tps'} ({x.titles()})")
            if expected == "loaded":
                checks.expect(x.window("x.tps*") is not None, f"{name}: the loaded session is marked changed")
        # The window keeps answering: a change of a setting by keys, then a second Ctrl+O.
        window = x.window(re.compile(r"\.tps\*?$|^Untitled"))
        if checks.expect(window is not None, f"{name}: the main window is there ({x.titles()})"):
            x.activate(window)
            x.key("ctrl+plus")
            x.key("ctrl+o")
            if checks.expect(x.wait_window(OPEN_TITLE) is not None, f"{name}: the window still answers"):
                x.key("Escape")
                checks.expect(x.wait_gone(OPEN_TITLE), f"{name}: Escape closes the dialog")
        time.sleep(0.5)
        checks.expect(not x.app_messages(), f"{name}: nothing more is told ({x.app_messages()})")
        log = app.log() + app.log_files()
        checks.expect(logged in log, f"{name}: the log says {logged!r}")
        code = app.stop()
        checks.expect(code == 0, f"{name}: SIGTERM ends it with exit code 0 ({code})")
        after = {str(p): file_digest(p) if p.is_file() else "odd" for p in watched}
        if where != "settings" or expected == "quiet":
            # A good settings file is rewritten when a setting changes (the scale, the session's name).
            after.pop(str(settings_file), None)
            before.pop(str(settings_file), None)
        checks.expect(after == before, f"{name}: every file keeps its bytes "
                                       f"({[p for p in after if after[p] != before.get(p)]})")
        if where == "settings" and make is not read_only:
            checks.expect(not settings_file.is_file(), f"{name}: the settings path is not written over")
        if checks.failed:
            print(log[-3000:])


# The file menu's border, and how far above its lower edge the middle of its last entry lies.
MENU_BORDER = (0x00, 0xAF, 0xEF)
LAST_ENTRY_ABOVE_EDGE = 22


def menu_edges(x, main_window, column):
    """The rows of the file menu's upper and lower border down `column` of the main window's client
    area (its upper border meets the bar under the title, of the same colour), or None while no such
    pair is shown."""
    image = x.grab(main_window)
    runs = colour_runs(image, column, 0, image.height, MENU_BORDER, min_length=1)
    return (runs[0][0], runs[1][1]) if len(runs) >= 2 and runs[1][1] - runs[0][0] > 200 else None


def quit_by_file_menu(x, main_window):
    """File › Quit as a person picks it: a Link ID question left open by the start closed by Escape,
    the side bar's menu button clicked, then the menu's last entry, Quit, once the menu is shown.
    False when the menu was not seen (nothing was clicked in it)."""
    if not x.activate_and_wait(main_window):
        return False
    x.key("Escape")
    left, top, _, _ = x.geometry(main_window)
    column = MENU_BUTTON[0] + 160
    before = menu_edges(x, main_window, column)
    x.click(left + MENU_BUTTON[0], top + MENU_BUTTON[1])

    def opened():
        found = menu_edges(x, main_window, column)
        return found if found != before else None
    edges = wait_until(opened, interval=0.2)
    if edges:
        x.click(left + column, top + edges[1] - LAST_ENTRY_ABOVE_EDGE)
    return bool(edges)


# The ways to quit while a session opens, by the name a check's line gives each.
QUIT_WAYS = {"term": "SIGTERM", "close": "closing the window", "quit": "File › Quit"}


def ended_while_opening(x, binary, checks, how, when):
    """SIGTERM (`how` "term"), Alt+F4 ("close") or File › Quit ("quit") while a session of 100,000
    channels opens: once the log says the file is being loaded (`when` "reading": the file is still
    being read, as a rule), or once it says its content is being restored in steps ("restoring").
    Meanwhile the window keeps being drawn (the progress it shows changes before the title names the
    file). One rule for every way: the run ends at once with code 0 and writes nothing (the session
    that was open and the settings naming it stay as they were)."""
    name = QUIT_WAYS[how] + f" while a large session opens ({when})"
    with Home() as home:
        show = home.path / "show.tps"
        show.write_text(json.dumps(session_of_channels(4)), encoding="utf-8")
        odd = home.path / "x.tps"
        large(100000)(odd)
        settings_file = data_file(home)
        settings_file.write_text(naming(show))
        settings = home.after_first_run()
        settings["AppSettings"] = {"sessionLoadFolder": f"file://{home.path}"}
        home.write_settings(settings)
        before = {str(p): file_digest(p) for p in (show, odd, settings_file)}
        app = App(x, home, [binary])
        main_window = x.wait_window("show.tps")
        if not checks.expect(main_window is not None, f"{name}: the main window opens"):
            app.stop()
            return
        x.activate(main_window)
        x.key("ctrl+o")
        if checks.expect(x.wait_window(OPEN_TITLE) is not None, f"{name}: Ctrl+O opens the dialog"):
            x.type(str(odd))
            x.key("Return")
            if when == "reading":
                # The end comes as soon as the read begins.
                reading = wait_until(lambda: f"Loading session file: {odd}" in app.log() + app.log_files(),
                                     interval=0.05)
                checks.expect(reading, f"{name}: the read begins")
            else:
                restoring = wait_until(lambda: "Restoring in steps" in app.log() + app.log_files(), interval=0.05)
                checks.expect(restoring, f"{name}: the restore in steps begins")
                first = x.grab(main_window).data
                redrawn = wait_until(lambda: x.grab(main_window).data != first, interval=0.2)
                checks.expect(redrawn and x.window("show.tps") is not None and app.running(),
                              f"{name}: the window is drawn anew while the session is restored "
                              f"({bool(redrawn)}, {x.titles()}, {app.running()})")
            if how == "close":
                x.key("alt+F4")
            elif how == "quit":
                checks.expect(quit_by_file_menu(x, main_window), f"{name}: the file menu opens and Quit is clicked")
            if how != "term":
                checks.expect(wait_until(lambda: not app.running()), f"{name}: the run ends by itself")
        code = app.stop()
        checks.expect(code == 0, f"{name}: exit code 0 ({code})")
        after = {str(p): file_digest(p) for p in (show, odd, settings_file)}
        log = app.log() + app.log_files()
        checks.expect(x.window("x.tps") is None, f"{name}: the session never opened ({x.titles()})")
        if when == "restoring":
            ended = "Ended as asked while a file was being read or restored" if how != "term" else "Ended "
            checks.expect(ended in log, f"{name}: the run ended during the restore")
        elif how != "term" and "Reading ended unfinished" not in log:
            print(f"note: {name}: the file was read before the window was closed")
        checks.expect(after == before, f"{name}: nothing is written ({[p for p in after if after[p] != before[p]]})")


def while_importing(x, binary, checks, how):
    """A workbook of 40,000 channels imported from Show Configuration (its Import button, the path and
    Enter). Once the log says its rows are taken in steps, Show Configuration is drawn anew (it tells
    how far the import is). Then SIGTERM (`how` "term") ends the run with code 0 and writes nothing; Alt+F4
    in the main window ("close") waits for the import, and the save question follows (the session is
    changed), which Escape answers as Cancel: the run goes on, with the import in; or ("finish") Ctrl+O
    opens its dialog during the import (the dialog that chose the workbook asks no more), and the
    import ends, the title marks the session changed and the window answers."""
    name = {"term": "SIGTERM", "close": "closing the window", "finish": "waiting"}[how] + " while a workbook imports"
    with Home() as home:
        show = home.path / "show.tps"
        show.write_text(json.dumps(session_of_channels(4)), encoding="utf-8")
        book = home.path / "big.xlsx"
        book.write_bytes(large_workbook(40000))
        settings_file = data_file(home)
        settings_file.write_text(naming(show))
        settings = home.after_first_run()
        settings["windowStartupStates"]["channel"] = "true"
        settings["MainWindow"] = window_setting(MAIN_WINDOW)
        settings["ChannelList"] = window_setting(CONFIG_WINDOW)
        settings["AppSettings"] = {"inventoryImportFolder": f"file://{home.path}"}
        home.write_settings(settings)
        before = {str(p): file_digest(p) for p in (show, book, settings_file)}
        app = App(x, home, [binary])
        main_window = x.wait_window("show.tps")
        config = x.wait_window("Show Configuration")
        if not checks.expect(main_window and config and x.drawn(main_window) and x.drawn(config),
                             f"{name}: the main window and Show Configuration open"):
            app.stop()
            return
        dialog = x.open_from(config, IMPORT_BUTTON, IMPORT_TITLE)
        if checks.expect(dialog is not None, f"{name}: the Import button opens the dialog"):
            x.type(str(book))
            x.key("Return")
            stepping = wait_until(lambda: "Importing in steps" in app.log() + app.log_files(), interval=0.05)
            checks.expect(stepping, f"{name}: the rows are taken in steps")
            first = x.grab(config).data
            redrawn = wait_until(lambda: x.grab(config).data != first, interval=0.2)
            checks.expect(redrawn and app.running(), f"{name}: Show Configuration is drawn anew during the import "
                                                     f"({bool(redrawn)}, {app.running()})")
            if how == "close":
                x.activate(main_window)
                x.key("alt+F4")
                question = wait_until(lambda: x.app_messages())
                checks.expect(question and len(question) == 1 and "Imported: " in app.log() + app.log_files(),
                              f"{name}: the import ends, then the save question comes")
                checks.expect(app.running(), f"{name}: the run goes on meanwhile")
                if question:
                    x.key("Escape")
                    checks.expect(wait_until(lambda: not x.app_messages()), f"{name}: Escape cancels the close")
                checks.expect(app.running() and x.window("show.tps*") is not None,
                              f"{name}: the run goes on, the session changed by the import ({x.titles()})")
            elif how == "finish":
                # A key pressed meanwhile is taken: Ctrl+O opens its dialog during the import.
                during = x.open_from(main_window, "ctrl+o", OPEN_TITLE)
                checks.expect(during is not None, f"{name}: Ctrl+O opens its dialog during the import")
                if during is not None:
                    x.key("Escape")
                    checks.expect(x.wait_gone(OPEN_TITLE), f"{name}: Escape closes it")
                # The title takes its mark a moment after the log line.
                done = wait_until(lambda: "Imported: " in app.log() + app.log_files()
                                  and x.window("show.tps*") is not None)
                checks.expect(done,
                              f"{name}: the import ends and marks the session changed ({x.titles()})")
                again = x.open_from(main_window, "ctrl+o", OPEN_TITLE)
                checks.expect(again is not None, f"{name}: the window answers afterwards (Ctrl+O)")
                if again is not None:
                    x.key("Escape")
                    x.wait_gone(OPEN_TITLE)
        log = app.log() + app.log_files()
        code = app.stop()
        checks.expect(code == 0, f"{name}: exit code 0 ({code})")
        if how == "term":
            checks.expect("Ended " in app.log() + app.log_files(),
                          f"{name}: the run ended during the import")
        after = {str(p): file_digest(p) for p in (show, book, settings_file)}
        if how != "term":
            # Settings are written at a clean end (the windows' places).
            after.pop(str(settings_file))
            before.pop(str(settings_file))
        checks.expect(after == before, f"{name}: nothing is written ({[p for p in after if after[p] != before[p]]})")
        if checks.failed:
            print(log[-3000:])


PARTS = ("opened", "found", "ending", "importing")


def main():
    args = sys.argv[1:]
    known, part = take_part(args, PARTS, "app_odd_files.py TESSAPHON [--part {parts}]")
    if not known:
        return 2
    parts = (part,) if part else PARTS
    run = check_run(args)
    if run is None:
        return SKIP
    checks = Checks()
    drop = can_drop_override()
    if not drop:
        print("skipped the permission cases: setpriv cannot drop the file-permission override here")
    if {"opened", "found", "ending"} & set(parts):
        with XDisplay(1366, 768) as x:
            for case in CASES:
                if ("opened" if case[2] == "open" else "found") not in parts or (case[5] and not drop):
                    continue
                print(f"--- {case[0]}", flush=True)
                run_case(x, run.binary, checks, case, drop)
            for how, when in [(how, when) for how in QUIT_WAYS for when in ("reading", "restoring")
                              if "ending" in parts]:
                print(f"--- ending while a large session opens ({how}, {when})", flush=True)
                ended_while_opening(x, run.binary, checks, how, when)
    if "importing" in parts:
        # Show Configuration needs the larger screen.
        with XDisplay(1920, 1080) as x:
            for how in ("term", "close", "finish"):
                print(f"--- a large workbook imported ({how})", flush=True)
                while_importing(x, run.binary, checks, how)
    return checks.result("app_odd_files" + (f" ({part})" if part else ""))


if __name__ == "__main__":
    sys.exit(main())
