#!/usr/bin/python3
"""The file dialogs of the release binary, driven by a person's keys on a virtual screen with a
window manager (tests/support/xharness.py), inside the network sandbox. Judged only by the files
written, the window titles and the windows on screen.

Usage: app_file_dialogs.py TESSAPHON [--sim TESSAPHON_SIM] [SCREENSHOT_DIR]

One start of the application, with a show of four channels loaded from a session named by its data
file and the Show Configuration window open. Save As (Ctrl+Shift+S) with a name typed straight into
the dialog and Enter, with nothing clicked nor selected first: "gala" writes gala.tps in the folder
shown and the title names it; "St.Paul", "show.TPS" and "act1:intro" each write exactly one file,
the suffix ".tps" added unless the name ends with it in any case; an absolute path into another
folder is written there; a missing folder gives the failure message once, writes nothing and leaves
the application running. A typed name that names a folder is entered, as on the desktop, and the
name typed next is saved there: "stage" then "s1" writes stage/s1.tps; "~/Documents/g2" writes
$HOME/Documents/g2.tps; ".." then "Documents" then "g3" writes $HOME/Documents/g3.tps; "/" then
"rootx<pid>" writes /rootx<pid>.tps (where "/" is writable, else the failure message). A name typed
and then a click on Save saves too. Open (Ctrl+O) enters "sessions" and opens "gala" as gala.tps,
and takes an absolute path typed and Enter. The Import of the Show Configuration window takes
"chans" as chans.xlsx: the imported channel names reach the session saved next. The Export of the
Show Configuration window
opens a dialog transient for that window and in front of it, showing the folder "/": a name typed
there names "/<name>.xlsx" (written and removed again where "/" is writable, as for root, else
refused with the message) and never "/.xlsx"; an absolute path typed writes the workbook there, read
back with openpyxl. With the simulated installation (--sim), the heartbeat log of a live
transmitter, asked for from its channel strip's menu once the session has a link ID: the name the
dialog proposes is selected, so a name typed takes its place, and the log file is read back with
Python's csv module. With SCREENSHOT_DIR the save dialog with its typed name is kept as
dialog-save-typed.png there.

Exit code 0 when every check passed, 1 when any failed, 77 (skipped) without Xvfb, openbox or
xdotool or outside the sandbox.
"""
import csv
import json
import os
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    SKIP, App, Checks, Home, XDisplay, check_run, expect_clean_end, wait_until)
from session_files import SESSION_KEYS, data_file, naming, session_of_channels  # noqa: E402
from app_layout import (  # noqa: E402
    EXPORT_BUTTON, EXPORT_TITLE, IMPORT_BUTTON, IMPORT_TITLE, OPEN_TITLE, SAVE_TITLE, config_open_settings)

# The Save button of the widget file dialog, from the bottom right of its client area.
SAVE_BUTTON_FROM_CORNER = (50, 58)
HEARTBEAT_TITLE = "4660 Heartbeat Log: Select File Name"
# In the main window (frameless, 1300 × 850): the link ID panel's icon, its Random Link ID and
# Accept buttons, and the menu button of the strip of channel "Ch 0" (transmitter 4660) with the
# menu's second entry, "Log Heartbeats".
LINK_ICON = (943, 91)
RANDOM_LINK_ID = (1167, 100)
ACCEPT_LINK_ID = (1240, 87)
STRIP_MENU = (572, 146)
LOG_HEARTBEATS = (656, 191)


def write_show(home):
    """A session of four channels, named by the data file so that the start loads it."""
    show = home.path / "shows" / "show.tps"
    show.parent.mkdir()
    show.write_text(json.dumps(session_of_channels(4)), encoding="utf-8")
    data_file(home).write_text(naming(show), encoding="utf-8")
    return show


def files_in(folder):
    return sorted(path.name for path in folder.iterdir() if path.is_file())


def workbook_sheets(path):
    dump = Path(__file__).resolve().parents[1] / "support" / "dump_workbook.py"
    result = subprocess.run(["/usr/bin/python3", str(dump), str(path)], capture_output=True, text=True)
    if result.returncode != 0:
        return {}
    return {sheet["name"]: [cell["value"] for cell in sheet["cells"]] for sheet in json.loads(result.stdout)["sheets"]}


class Run:
    def __init__(self, x, home, app, checks):
        self.x, self.home, self.app, self.checks = x, home, app, checks
        self.main = None

    def open_dialog(self, keys, title, owner=None):
        """Presses `keys` in `owner` (the main window) and waits for the dialog called `title`."""
        dialog = self.x.open_from(owner or self.main, keys, title)
        self.checks.expect(dialog is not None, f"{keys} opens the dialog '{title}'")
        return dialog

    def enter_folders(self, dialog, folders, title):
        """Types each of `folders` and Enter into the open dialog called `title`: each is entered and
        the dialog stays open."""
        for folder in folders:
            self.x.type(folder)
            self.x.key("Return")
            time.sleep(1)
            self.checks.expect(self.x.window(title) == dialog, f"{title}: {folder!r} and Enter keep the dialog open")

    def save_as(self, typed, click=False, screenshot=None, folders=()):
        """Save As with `typed` typed into the dialog as it opens, then Enter (or a click on Save); with
        `folders`, each of them typed and Enter first."""
        dialog = self.open_dialog("ctrl+shift+s", SAVE_TITLE)
        if dialog is None:
            return False
        self.enter_folders(dialog, folders, SAVE_TITLE)
        self.checks.expect(self.x.transient_for(dialog) == self.main,
                           f"the Save As dialog is transient for the main window ({typed!r})")
        self.x.type(typed)
        if screenshot:
            time.sleep(0.5)
            self.x.screenshot(screenshot, dialog, frame=True)
            print(f"screenshot: {screenshot}", flush=True)
        if click:
            x, y, width, height = self.x.geometry(dialog)
            right, bottom = SAVE_BUTTON_FROM_CORNER
            self.x.click(x + width - right, y + height - bottom)
        else:
            self.x.key("Return")
        return self.checks.expect(self.x.wait_gone(SAVE_TITLE), f"the dialog closes after {typed!r}")

    def expect_saved(self, folder, before, name, what):
        after = wait_until(lambda: files_in(folder) if name in files_in(folder) else None) or files_in(folder)
        self.checks.expect(after == sorted(before + [name]), f"{what} writes exactly {name}: {after}")
        self.checks.expect(self.x.wait_window(name) is not None, f"the title names {name}")
        return after

    def expect_refused(self, folders, what):
        """One failure message stays on screen; nothing new in `folders`; Return takes the message away."""
        before = {folder: files_in(folder) if folder.is_dir() else None for folder in folders}
        shown = wait_until(lambda: self.x.app_messages())
        self.checks.expect(shown and len(shown) == 1, f"{what}: the failure message is shown")
        time.sleep(1)
        self.checks.expect(len(self.x.app_messages()) == 1, f"{what}: the message is shown once")
        self.x.key("Return")
        self.checks.expect(wait_until(lambda: not self.x.app_messages()), f"{what}: Return takes the message away")
        after = {folder: files_in(folder) if folder.is_dir() else None for folder in folders}
        self.checks.expect(after == before, f"{what}: nothing is written")
        self.checks.expect(self.app.running(), f"{what}: the application keeps running")


def import_by_name(x, run, checks, config, workbook, imports, session):
    """The Import of the Show Configuration window with "chans" typed: chans.xlsx, a copy of the
    export with the channels renamed, is read; the session saved next (Ctrl+S) holds the new names."""
    script = ("import sys, openpyxl\n"
              "book = openpyxl.load_workbook(sys.argv[1])\n"
              "for row in book['channelInventory'].iter_rows():\n"
              "    for cell in row:\n"
              "        if isinstance(cell.value, str) and cell.value.startswith('Ch '):\n"
              "            cell.value = 'Imported ' + cell.value[3:]\n"
              "book.save(sys.argv[2])\n")
    made = subprocess.run(["/usr/bin/python3", "-c", script, str(workbook), str(imports / "chans.xlsx")],
                          capture_output=True, text=True)
    if not checks.expect(made.returncode == 0, f"openpyxl wrote chans.xlsx {made.stderr[-300:]}"):
        return
    dialog = x.open_from(config, IMPORT_BUTTON, IMPORT_TITLE)
    if not checks.expect(dialog is not None, "Import in the Show Configuration window opens its dialog"):
        return
    x.type("chans")
    x.key("Return")
    checks.expect(x.wait_gone(IMPORT_TITLE), "the Import dialog closes after 'chans' and Enter")
    checks.expect(not x.app_messages(), "no message: chans.xlsx was found")
    before = session.read_text(encoding="utf-8")
    run.x.activate(run.main)
    run.x.key("ctrl+s")
    text = wait_until(lambda: (lambda t: t if t != before else None)(session.read_text(encoding="utf-8")))
    checks.expect(text and "Imported 0" in text and "Imported 3" in text,
                  f"the channels of chans.xlsx reach the session saved next ({session.name})")


def heartbeat_log(x, run, checks, logs):
    """A heartbeat log of transmitter 4660 by a typed name, asked for from its strip's menu."""
    main = run.main
    x.activate(main)
    # Where the window manager put the main window's client area: the spots are measured from it.
    origin_x, origin_y = x.geometry(main)[:2]

    def click(spot):
        x.click(origin_x + spot[0], origin_y + spot[1])

    image = x.grab(main)
    left, top = LINK_ICON
    yellow = [(r, g, b) for dx in range(-15, 16, 3) for dy in range(-15, 16, 3)
              for r, g, b in [image.pixel(left + dx, top + dy)] if r > 180 and g > 150 and b < 100]
    if yellow:
        # The session has no link ID yet: a random one, accepted, secures the transmitters.
        click(RANDOM_LINK_ID)
        time.sleep(1)
        click(ACCEPT_LINK_ID)

    def ask():
        # The menu's entry is enabled once the transmitter is heard and secured.
        click(STRIP_MENU)
        time.sleep(1)
        click(LOG_HEARTBEATS)
        dialog = x.wait_window(HEARTBEAT_TITLE, 5)
        if dialog is None:
            x.key("Escape")
        return dialog

    dialog = wait_until(ask, interval=1)
    if not checks.expect(dialog is not None, "Log Heartbeats in the strip's menu opens the heartbeat log dialog"):
        return
    checks.expect(x.transient_for(dialog) == main, "the heartbeat log dialog is transient for the main window")
    # The proposed name ("4660 - <date>") is selected: what is typed takes its place.
    x.type("hb1")
    x.key("Return")
    checks.expect(x.wait_gone(HEARTBEAT_TITLE), "the heartbeat log dialog closes on Enter")
    log = logs / "hb1.csv"
    checks.expect(wait_until(log.is_file), f"the heartbeat log is written as hb1.csv: {files_in(logs)}")
    checks.expect(files_in(logs) == ["hb1.csv"], f"only hb1.csv: {files_in(logs)}")
    rows = wait_until(lambda: (lambda r: r if len(r) > 1 else None)(
        list(csv.reader(log.open(newline="", encoding="utf-8"))))) if log.is_file() else None
    checks.expect(rows and rows[0][0] == "Time" and len(rows[1]) == len(rows[0]),
                  f"Python's csv reads its header and a heartbeat: {rows[:2] if rows else rows}")


def main():
    run = check_run(sys.argv[1:])
    if run is None:
        return SKIP
    binary, shots, sim = run.binary, run.shots, run.sim
    checks = Checks()
    with XDisplay(1920, 1080) as x, Home() as home:
        sessions, other, exports = home.path / "sessions", home.path / "other", home.path / "exports"
        logs, documents, imports = home.path / "logs", home.path / "Documents", home.path / "imports"
        for folder in (sessions, other, exports, logs, documents, documents / "stage", imports):
            folder.mkdir()
        write_show(home)
        settings = config_open_settings(home, {
            "sessionSaveFolder": f"file://{sessions}", "sessionLoadFolder": f"file://{home.path}",
            "inventoryExportFolder": "file:///", "inventoryImportFolder": f"file://{imports}"})
        settings["TransmitterSettings"] = {"heartbeatLogFolder": f"file://{logs}"}
        home.write_settings(settings)
        simulator = None
        if sim:
            simulator = App(x, home, [sim])
            if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
                simulator.stop()
                return 1
        app = App(x, home, [binary])
        run = Run(x, home, app, checks)
        try:
            run.main = x.wait_window("show.tps")
            config = x.wait_window("Show Configuration")
            if not checks.expect(run.main and config and x.drawn(run.main) and x.drawn(config),
                                 "the main window shows show.tps and the Show Configuration window is open"):
                return 1

            # Names typed into the Save As dialog as it opens, and Enter.
            run.save_as("gala", screenshot=shots / "dialog-save-typed.png" if shots else None)
            saved = run.expect_saved(sessions, [], "gala.tps", "'gala' and Enter")
            if (sessions / "gala.tps").is_file():
                content = json.loads((sessions / "gala.tps").read_text(encoding="utf-8"))
                checks.expect(sorted(content) == SESSION_KEYS and len(content["channelStore"]["channelInventory"]) == 4,
                              "gala.tps holds the show")
            for typed, name in (("St.Paul", "St.Paul.tps"), ("show.TPS", "show.TPS"), ("act1:intro", "act1:intro.tps")):
                run.save_as(typed)
                saved = run.expect_saved(sessions, saved, name, repr(typed))
            run.save_as(str(other / "abs1"))
            run.expect_saved(other, [], "abs1.tps", "an absolute path into another folder")
            checks.expect(files_in(sessions) == saved, f"nothing more in the folder shown: {files_in(sessions)}")

            # A refusal: a folder that is missing.
            run.save_as("nosuch/x")
            run.expect_refused([sessions, home.path], "a missing folder")
            checks.expect(not (sessions / "nosuch").exists(), "no folder 'nosuch' is made")
            checks.expect(x.window("abs1.tps") is not None, "the session keeps its name after the refusal")

            # A typed name, then a click on Save.
            run.save_as("clicked", click=True)
            saved = run.expect_saved(sessions, saved, "clicked.tps", "a typed name and a click on Save")

            # Folders typed are entered: in the home folder, up, relative, the root. A save leaves the
            # next dialog in the folder it showed.
            run.save_as("~/Documents/g2")
            run.expect_saved(documents, [], "g2.tps", "'~/Documents/g2' and Enter")
            run.save_as("g3", folders=["..", "Documents"])
            run.expect_saved(documents, ["g2.tps"], "g3.tps", "'..', Enter, 'Documents', Enter, 'g3' and Enter")
            checks.expect(not (home.path / "~").exists() and not (sessions / "~").exists(), "no folder '~' is made")
            run.save_as("s1", folders=["stage"])
            run.expect_saved(documents / "stage", [], "s1.tps", "'stage', Enter, 's1' and Enter")
            checks.expect(files_in(documents) == ["g2.tps", "g3.tps"] and files_in(sessions) == saved,
                          f"the folders' names were entered, not written: {files_in(documents)}, {files_in(sessions)}")
            root_session = Path(f"/rootx{os.getpid()}.tps")
            run.save_as(root_session.stem, folders=["/"])
            if os.access("/", os.W_OK):
                checks.expect(wait_until(root_session.is_file), f"'/', Enter, '{root_session.stem}' and Enter "
                                                                  f"write {root_session}")
                checks.expect(x.wait_window(root_session.name) is not None, f"the title names {root_session.name}")
                root_session.unlink(missing_ok=True)
            else:
                run.expect_refused([home.path], f"{root_session} in the unwritable '/'")

            # Open: a folder typed is entered, a name without its suffix opens the session file.
            dialog = run.open_dialog("ctrl+o", OPEN_TITLE)
            if dialog:
                run.enter_folders(dialog, ["sessions"], OPEN_TITLE)
                x.type("gala")
                x.key("Return")
                checks.expect(x.wait_gone(OPEN_TITLE), "the Open dialog closes on Enter")
                checks.expect(x.wait_window("gala.tps") is not None, "'gala' is opened: the title is gala.tps")
            # Open by an absolute path typed and Enter.
            dialog = run.open_dialog("ctrl+o", OPEN_TITLE)
            if dialog:
                x.type(str(sessions / "St.Paul.tps"))
                x.key("Return")
                checks.expect(x.wait_gone(OPEN_TITLE), "the Open dialog closes on Enter")
                checks.expect(x.wait_window("St.Paul.tps") is not None,
                              "the typed path is opened: the title is St.Paul.tps")

            # The Export of the Show Configuration window.
            # A name of this run's own, since "/" is shared with whatever else runs.
            root_name = f"big{os.getpid()}"
            for typed in (root_name, str(exports / "show")):
                dialog = x.open_from(config, EXPORT_BUTTON, EXPORT_TITLE)
                if not checks.expect(dialog is not None, "Export in the Show Configuration window opens its dialog"):
                    break
                checks.expect(x.transient_for(dialog) == config,
                              "the Export dialog is transient for the Show Configuration window")
                # The window manager gives a new window the keyboard a moment after it is mapped.
                checks.expect(x.wait_active(dialog), "the Export dialog has the keyboard")
                stacking = x.stacking()
                frame_of = {wid: index for index, wid in enumerate(stacking)}
                checks.expect(all(wid in frame_of for wid in (dialog, config)) and frame_of[dialog] > frame_of[config],
                              "the Export dialog is in front of the Show Configuration window")
                x.type(typed)
                x.key("Return")
                checks.expect(x.wait_gone(EXPORT_TITLE), f"the Export dialog closes after {typed!r}")
                if typed == root_name:
                    checks.expect(not Path("/.xlsx").exists(), "no file '/.xlsx'")
                    written = Path(f"/{root_name}.xlsx")
                    if os.access("/", os.W_OK):
                        checks.expect(wait_until(written.is_file), f"{typed!r} in '/' writes {written}")
                        sheets = workbook_sheets(written)
                        checks.expect("channelInventory" in sheets, f"{written} holds the channels: {list(sheets)}")
                        written.unlink(missing_ok=True)
                    else:
                        run.expect_refused([home.path], f"{typed!r} in the unwritable '/'")
                        checks.expect(not written.exists(), "nothing is written in '/'")
                else:
                    workbook = exports / "show.xlsx"
                    checks.expect(wait_until(workbook.is_file), "an absolute path typed writes exports/show.xlsx")
                    sheets = workbook_sheets(workbook)
                    checks.expect({"Ch 0", "Ch 3"} <= set(sheets.get("channelInventory", [])),
                                  f"openpyxl reads the channels back: {list(sheets)}")
                    checks.expect(files_in(exports) == ["show.xlsx"], f"only show.xlsx: {files_in(exports)}")
            import_by_name(x, run, checks, config, exports / "show.xlsx", imports, sessions / "St.Paul.tps")
            if simulator:
                heartbeat_log(x, run, checks, logs)
            checks.expect(app.running(), "the application is still running")
        finally:
            code = app.stop()
            if simulator:
                simulator.stop()
            expect_clean_end(checks, code, app.log() + app.log_files())
    return checks.result("app_file_dialogs")


if __name__ == "__main__":
    sys.exit(main())
