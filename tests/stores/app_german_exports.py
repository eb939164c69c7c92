#!/usr/bin/python3
"""Exports of a German-speaking operator (LANG=de_DE.UTF-8), driven by keys and clicks on the release
binary under a virtual screen with a window manager (tests/support/xharness.py), inside the network
sandbox. The German locale is made by localedef into the check's own home folder (LOCPATH), so the
system's locales are not touched.

Usage: app_german_exports.py TESSAPHON

One start with a session of channels on 607.25, 470.2 and 518.125 MHz and the Show Configuration
window open:
- Export in Show Configuration into exports/show: openpyxl opens show.xlsx, and its
  channelInventory sheet holds the frequencies as numbers of the values the session has;
- Export over an existing workbook in a folder on a full file system (a tmpfs of the check's own
  mount namespace; root only, else that part is skipped with the reason), the Replace question
  answered with Replace: one message in front of Show Configuration, the log says "No space left on
  device", and the workbook keeps its bytes with no file left beside it.

Exit code 0 when every check passed, 1 when any failed, 77 (skipped) without Xvfb, openbox, xdotool
or localedef, or outside the sandbox.
"""
import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    SKIP, App, Checks, Home, XDisplay, check_run, expect_clean_end, file_digest, wait_until)
from session_files import channel, data_file, leaf, naming, session_of_channels  # noqa: E402
from app_layout import EXPORT_BUTTON, EXPORT_TITLE, config_open_settings  # noqa: E402

FREQUENCIES = [607.25, 470.2, 518.125]
# Set once the check runs in a mount namespace of its own.
OWN_MOUNTS = "TESS_GERMAN_EXPORTS_OWN_MOUNTS"

READ_FREQUENCIES = r"""
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book["channelInventory"]
keys = [cell.value for cell in sheet[1]]
column = keys.index("frequency")
print(json.dumps([[type(row[column]).__name__, row[column]] for row in sheet.iter_rows(min_row=2, values_only=True)]))
"""


def make_locale(folder):
    """Makes de_DE.UTF-8 in `folder`; None, or why it cannot be made here."""
    if not shutil.which("localedef") or not Path("/usr/share/i18n/locales/de_DE").is_file():
        return "localedef or /usr/share/i18n/locales missing (Debian's package locales)"
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", str(folder / "de_DE.UTF-8")],
                          capture_output=True, text=True)
    # localedef ends with 1 when it only warns.
    return None if (folder / "de_DE.UTF-8").is_dir() else f"localedef failed: {made.stderr[-300:]}"


def full_folder(folder):
    """Mounts a small tmpfs at `folder` and fills it but for what a good workbook takes; None, or why not."""
    if os.geteuid() != 0 or not os.environ.get(OWN_MOUNTS):
        return "needs root in a mount namespace of its own"
    folder.mkdir()
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tess-full", str(folder)],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        return f"no tmpfs here: {mounted.stderr.strip()}"
    return None


def fill(folder):
    """Writes a file into `folder` until its file system has no room left."""
    descriptor = os.open(folder / "filler", os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        while True:
            os.write(descriptor, b"\0" * 512)
    except OSError:
        pass
    finally:
        os.close(descriptor)


def main():
    args = sys.argv[1:]
    # Root gets a mount namespace of its own, so the full file system is seen by this check alone.
    if os.geteuid() == 0 and not os.environ.get(OWN_MOUNTS) and shutil.which("unshare"):
        os.execvpe("unshare", ["unshare", "--mount", "--propagation", "private", sys.executable, __file__, *args],
                   dict(os.environ, **{OWN_MOUNTS: "1"}))
    run = check_run(args)
    if run is None:
        return SKIP
    checks = Checks()
    with XDisplay(1920, 1080) as x, Home() as home:
        locales = home.path / "locales"
        locales.mkdir()
        reason = make_locale(locales)
        if reason:
            print(f"skipped: {reason}")
            return SKIP
        shows, exports = home.path / "shows", home.path / "exports"
        for folder in (shows, exports):
            folder.mkdir()
        content = session_of_channels(0)
        for n, frequency in enumerate(FREQUENCIES):
            uuid, record = channel(n)
            record["frequency"] = leaf("config", 3, frequency)
            content["channelStore"]["channelInventory"][uuid] = record
        show = shows / "show.tps"
        show.write_text(json.dumps(content), encoding="utf-8")
        data_file(home).write_text(naming(show), encoding="utf-8")
        full = home.path / "full"
        not_full = full_folder(full)
        good = full / "good.xlsx"
        if not not_full:
            made = subprocess.run(["/usr/bin/python3", "-c",
                                   "import openpyxl, sys; b = openpyxl.Workbook(); b.active.title = 'kept';"
                                   "b.active.append(['name', 'frequency']); b.active.append(['Old', 600.5]);"
                                   "b.save(sys.argv[1])", str(good)], capture_output=True, text=True)
            checks.expect(made.returncode == 0, f"openpyxl writes good.xlsx {made.stderr[-300:]}")
            fill(full)

        home.write_settings(config_open_settings(home, {
            "sessionSaveFolder": f"file://{shows}", "sessionLoadFolder": f"file://{shows}",
            "inventoryImportFolder": f"file://{shows}", "inventoryExportFolder": f"file://{exports}"}))
        german = {"LOCPATH": str(locales), "LANG": "de_DE.UTF-8", "LC_ALL": "", "LC_NUMERIC": "", "LANGUAGE": ""}
        app = App(x, home, [run.binary], german)
        log = lambda: "".join(p.read_text(errors="replace")  # noqa: E731
                              for p in sorted((home.data / "K7V" / "Tessaphon" / "Logs").glob("*.log"))) + app.log()
        try:
            main_window = x.wait_window("show.tps")
            config = x.wait_window("Show Configuration")
            if not checks.expect(main_window and config and x.drawn(config), "show.tps opens with Show Configuration"):
                return 1

            # An export, read by openpyxl.
            if checks.expect(x.open_from(config, EXPORT_BUTTON, EXPORT_TITLE) is not None,
                             "Export in Show Configuration opens its dialog"):
                x.type(str(exports / "show"))
                x.key("Return")
                checks.expect(x.wait_gone(EXPORT_TITLE), "the Export dialog closes")
                workbook = exports / "show.xlsx"
                checks.expect(wait_until(workbook.is_file), "exports/show.xlsx is written")
                time.sleep(1)
                read = subprocess.run(["/usr/bin/python3", "-c", READ_FREQUENCIES, str(workbook)],
                                      capture_output=True, text=True)
                checks.expect(read.returncode == 0, f"openpyxl opens show.xlsx {read.stderr[-400:]}")
                values = json.loads(read.stdout) if read.returncode == 0 else []
                checks.expect(sorted(v for _, v in values) == sorted(FREQUENCIES)
                              and all(kind == "float" for kind, _ in values),
                              f"the frequencies are numbers in the workbook: {values}")
                checks.expect(not x.app_messages(), "no message after the export")

            # An export over a workbook on a full file system.
            if not_full:
                print(f"note: the export onto a full file system is skipped: {not_full}")
            else:
                before = file_digest(good)
                if checks.expect(x.open_from(config, EXPORT_BUTTON, EXPORT_TITLE) is not None,
                                 "Export opens its dialog again"):
                    x.type(str(good))
                    x.key("Return")
                    question = wait_until(lambda: x.app_messages())
                    if checks.expect(question and len(question) == 1, "exporting over good.xlsx asks to replace it"):
                        # Cancel has the keyboard; Replace is the button before it.
                        checks.expect(wait_until(lambda: x.active() == question[0]), "the question has the keyboard")
                        x.key("shift+Tab")
                        x.key("Return")
                        checks.expect(wait_until(lambda: question[0] not in x.app_messages()),
                                      "Replace answers the question")
                        shown = wait_until(lambda: [m for m in x.app_messages() if m != question[0]])
                        if checks.expect(shown and len(shown) == 1, f"one message tells the failure ({shown})"):
                            checks.expect(x.transient_for(shown[0]) == config,
                                          "the message is transient for Show Configuration")
                            checks.expect("No space left on device" in log(),
                                          "the log gives the reason: No space left on device")
                            x.key("Return")
                            checks.expect(wait_until(lambda: not x.app_messages()), "Enter closes the message")
                checks.expect(file_digest(good) == before, "good.xlsx keeps its bytes")
                left = sorted(p.name for p in full.iterdir())
                checks.expect(left == ["filler", "good.xlsx"], f"nothing is left beside good.xlsx: {left}")
            checks.expect(app.running(), "the application is still running")
        finally:
            expect_clean_end(checks, app.stop(), log())
            if not not_full:
                subprocess.run(["umount", str(full)], check=False)
    return checks.result("app_german_exports")


if __name__ == "__main__":
    sys.exit(main())
