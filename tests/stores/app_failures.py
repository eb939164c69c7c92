#!/usr/bin/python3
"""Failures a person causes, driven by keys on the release binary under a virtual screen with a
window manager (tests/support/xharness.py), inside the network sandbox. Judged only by windows
(titles, WM_TRANSIENT_FOR, the window manager's stacking and active window), files (their bytes) and
the application's log.

Usage: app_failures.py TESSAPHON

One start, with a settings file that has two bytes appended that are no JSON, a last session of four
channels and the Show Configuration window open:
- start-up: the damaged settings file is kept as TPDataFile.tpd.damaged-<time> with the bytes it
  had; one message names it, in front of the main window; the last session still opens;
- Open (Ctrl+O) of a truncated session and of one that is not UTF-8: the message, the session kept;
- Import in Show Configuration of a text file named fake.xlsx: the message in front of Show
  Configuration, the log gives the true reason (no "File not exist");
- Export in Show Configuration into a missing folder: the message in front of Show Configuration,
  which stays in front of the main window afterwards;
- Save As over an existing file: the Replace question, answered with Enter, leaves the file as it was;
- Alt+F4 with changes, Enter (Save) into a folder that has gone: "The session was not saved".
Every message is one window, transient for the window acted in and stacked above it; Enter closes
some and Escape the others; the window acted in is active afterwards; every file keeps its bytes.

Exit code 0 when every check passed, 1 when any failed, 77 (skipped) without Xvfb, openbox or
xdotool or outside the sandbox.
"""
import json
import re
import shutil
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    SKIP, App, Checks, Home, XDisplay, check_run, expect_clean_end, file_digest, wait_until)
from session_files import data_file, naming, session_of_channels  # noqa: E402
from app_layout import (  # noqa: E402
    EXPORT_BUTTON, EXPORT_TITLE, IMPORT_BUTTON, IMPORT_TITLE, OPEN_TITLE, SAVE_TITLE, config_open_settings)

# Lines no run of the application should log.
BAD_LOG = re.compile(r"File not exist|qrc:.*(TypeError|ReferenceError|Cannot read)")


class Run:
    def __init__(self, x, home, app, checks, watched):
        self.x, self.home, self.app, self.checks = x, home, app, checks
        self.watched = watched
        self.main = None
        self.config = None

    def log(self):
        """The application's own log files (its warnings go there) and what it wrote to the terminal."""
        logs = sorted((self.home.data / "K7V" / "Tessaphon" / "Logs").glob("*.log"))
        return "".join(path.read_text(errors="replace") for path in logs) + self.app.log()

    def sums(self):
        return {str(path): file_digest(path) for path in self.watched}

    def open_dialog(self, keys_or_spot, title, owner):
        """Presses keys in `owner` (or clicks a spot of its client area) and waits for the dialog `title`."""
        dialog = self.x.open_from(owner, keys_or_spot, title)
        self.checks.expect(dialog is not None, f"the dialog '{title}' opens")
        return dialog

    def answer_dialog(self, title, typed):
        self.x.type(typed)
        self.x.key("Return")
        return self.checks.expect(self.x.wait_gone(title), f"the dialog '{title}' closes after {typed!r}")

    def expect_message(self, owner, owner_name, what, key, text=None):
        """One message in front of `owner`; `key` closes it; `owner` is active afterwards."""
        shown = wait_until(lambda: self.x.app_messages())
        if not self.checks.expect(shown and len(shown) == 1, f"{what}: one message window is shown ({shown})"):
            return None
        message = shown[0]
        time.sleep(1)
        self.checks.expect(len(self.x.app_messages()) == 1, f"{what}: still one message a second later")
        transient = self.x.transient_for(message)
        self.checks.expect(transient == owner, f"{what}: the message is transient for {owner_name} "
                                               f"({transient}; main {self.main}, config {self.config})")
        stacking = self.x.stacking()
        self.checks.expect(message in stacking and owner in stacking
                           and stacking.index(message) > stacking.index(owner),
                           f"{what}: the message is stacked in front of {owner_name}")
        self.checks.expect(wait_until(lambda: self.x.active() == message),
                           f"{what}: the message has the keyboard")
        if text is not None:
            self.checks.expect(text in self.log(), f"{what}: the log says {text!r}")
        self.x.key(key)
        self.checks.expect(wait_until(lambda: not self.x.app_messages()), f"{what}: {key} closes the message")
        self.checks.expect(wait_until(lambda: self.x.active() == owner),
                           f"{what}: {owner_name} has the keyboard afterwards")
        return message

    def config_in_front_of_main(self, what):
        stacking = self.x.stacking()
        self.checks.expect(self.config in stacking and self.main in stacking
                           and stacking.index(self.config) > stacking.index(self.main),
                           f"{what}: Show Configuration stays in front of the main window")


def main():
    run = check_run(sys.argv[1:])
    if run is None:
        return SKIP
    binary = run.binary
    checks = Checks()
    with XDisplay(1920, 1080) as x, Home() as home:
        shows, doomed, exports = home.path / "shows", home.path / "doomed", home.path / "exports"
        for folder in (shows, doomed, exports):
            folder.mkdir()
        show = shows / "show.tps"
        show.write_text(json.dumps(session_of_channels(4)), encoding="utf-8")
        truncated = shows / "truncated.tps"
        truncated.write_bytes(show.read_bytes()[:400])
        not_utf8 = shows / "latin1.tps"
        not_utf8.write_bytes(b'{"channelStore":{"name":"Caf\xe9"}}')
        fake = shows / "fake.xlsx"
        fake.write_text("name;frequency\nCh 1;600\n", encoding="utf-8")
        gala = shows / "gala.tps"
        gala.write_text('{"kept": "as it was"}', encoding="utf-8")
        settings_file = data_file(home)
        settings_file.write_bytes(naming(show).encode() + b"\x00\xff")
        damaged = settings_file.read_bytes()

        home.write_settings(config_open_settings(home, {
            "sessionSaveFolder": f"file://{shows}", "sessionLoadFolder": f"file://{shows}",
            "inventoryImportFolder": f"file://{shows}", "inventoryExportFolder": f"file://{exports}"}))
        app = App(x, home, [binary])
        run = Run(x, home, app, checks, [show, truncated, not_utf8, fake, gala])
        try:
            run.main = x.wait_window("show.tps")
            run.config = x.wait_window("Show Configuration")
            if not checks.expect(run.main and run.config and x.drawn(run.main) and x.drawn(run.config),
                                 "the last session show.tps opens despite the damaged settings file"):
                return 1
            before = run.sums()

            # Start-up: the damaged settings file, kept aside before anything is written.
            copies = sorted(settings_file.parent.glob("TPDataFile.tpd.damaged-*"))
            checks.expect(len(copies) == 1, f"the damaged settings file is kept aside: {[c.name for c in copies]}")
            if copies:
                checks.expect(copies[0].read_bytes() == damaged, "the copy holds the damaged bytes")
                run.expect_message(run.main, "the main window", "damaged settings", "Return",
                                   text=f"Unreadable application data file kept as: {copies[0]}")

            # Open of damaged sessions: the session that is open stays.
            for path, key in ((truncated, "Return"), (not_utf8, "Escape")):
                if run.open_dialog("ctrl+o", OPEN_TITLE, run.main) and run.answer_dialog(OPEN_TITLE, str(path)):
                    run.expect_message(run.main, "the main window", f"Ctrl+O {path.name}", key)
                    checks.expect(x.window("show.tps") == run.main, f"Ctrl+O {path.name}: show.tps stays open")

            # Import of a text file named like a workbook, from Show Configuration.
            for key in ("Return", "Escape"):
                if run.open_dialog(IMPORT_BUTTON, IMPORT_TITLE, run.config) and \
                        run.answer_dialog(IMPORT_TITLE, str(fake)):
                    run.expect_message(run.config, "Show Configuration", f"Import fake.xlsx ({key})", key,
                                       text="File is not a readable workbook")
                    run.config_in_front_of_main(f"Import fake.xlsx ({key})")

            # Export into a folder that does not exist, from Show Configuration.
            for key in ("Escape", "Return"):
                if run.open_dialog(EXPORT_BUTTON, EXPORT_TITLE, run.config) and \
                        run.answer_dialog(EXPORT_TITLE, str(home.path / "nosuch" / "out")):
                    run.expect_message(run.config, "Show Configuration", f"Export into a missing folder ({key})", key)
                    run.config_in_front_of_main(f"Export into a missing folder ({key})")
            checks.expect(not (home.path / "nosuch").exists(), "no folder 'nosuch' is made")

            # Replace? answered with Enter keeps the file.
            if run.open_dialog("ctrl+shift+s", SAVE_TITLE, run.main) and run.answer_dialog(SAVE_TITLE, "gala"):
                question = wait_until(lambda: x.app_messages())
                if checks.expect(question and len(question) == 1, "saving over gala.tps asks to replace it"):
                    checks.expect(x.transient_for(question[0]) == run.main,
                                  "the Replace question is transient for the main window")
                    x.key("Return")
                    checks.expect(wait_until(lambda: not x.app_messages()), "Enter closes the Replace question")
                    time.sleep(1)
                    checks.expect(x.window("show.tps") == run.main, "Enter on Replace? keeps the session's name")
                    checks.expect(wait_until(lambda: x.active() == run.main),
                                  "the main window has the keyboard after the Replace question")

            # The close question, then a save into a folder that has gone.
            if run.open_dialog("ctrl+shift+s", SAVE_TITLE, run.main) and \
                    run.answer_dialog(SAVE_TITLE, str(doomed / "s1")):
                checks.expect(x.wait_window("s1.tps") is not None, "Save As doomed/s1 names the session s1.tps")
                shutil.rmtree(doomed)
                # A change: the workbook of Show Configuration's own export, imported again.
                if run.open_dialog(EXPORT_BUTTON, EXPORT_TITLE, run.config) and \
                        run.answer_dialog(EXPORT_TITLE, str(exports / "back")):
                    wait_until((exports / "back.xlsx").is_file)
                if run.open_dialog(IMPORT_BUTTON, IMPORT_TITLE, run.config) and \
                        run.answer_dialog(IMPORT_TITLE, str(exports / "back.xlsx")):
                    checks.expect(x.wait_window("s1.tps*") is not None, "the import marks the session changed")
                run.main = x.window("s1.tps*") or run.main
                for key in ("Return", "Escape"):
                    checks.expect(x.activate_and_wait(run.main), f"the main window is active ({key})")
                    x.key("alt+F4")
                    question = wait_until(lambda: x.app_messages())
                    if not checks.expect(question and len(question) == 1, f"Alt+F4 asks to save ({key})"):
                        break
                    checks.expect(x.transient_for(question[0]) == run.main,
                                  "the close question is transient for the main window")
                    x.key("Return")
                    checks.expect(wait_until(lambda: question[0] not in x.app_messages()),
                                  "Enter answers the close question (Save)")
                    run.expect_message(run.main, "the main window", f"a failed save after Alt+F4 ({key})", key,
                                       text="Failed to open file: " + str(doomed / "s1.tps"))
                    checks.expect(app.running(), f"a failed save after Alt+F4 ({key}): the application keeps running")
                checks.expect(not doomed.exists(), "the folder that has gone is not made again")

            after = run.sums()
            checks.expect(after == before, f"every file keeps its bytes: {[p for p in after if after[p] != before[p]]}")
            bad = [line for line in run.log().splitlines() if BAD_LOG.search(line)]
            checks.expect(not bad, f"the log has no wrong reason and no script error: {bad[:5]}")
            checks.expect(app.running(), "the application is still running")
        finally:
            expect_clean_end(checks, app.stop(), run.log())
    return checks.result("app_failures")


if __name__ == "__main__":
    sys.exit(main())
