#!/usr/bin/python3
"""The display going away under the running application (the X server ends, as when the desktop
session or a remote display's link is lost), on the release binary under Xvfb with openbox, inside the
network sandbox: the application ends with exit code 1, as the toolkit ends it, instead of crashing,
its log says why it ended at once, and holds no QML warning.

Usage: app_display_gone.py TESSAPHON
"""
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import SKIP, WAIT_S, App, Checks, Home, XDisplay, check_run, expect_no_qml_faults  # noqa: E402

ENDED = "The toolkit ended the run while the window was open"


def main():
    run = check_run(sys.argv[1:])
    if run is None:
        return SKIP
    checks = Checks()
    with Home() as home:
        home.write_settings(home.after_first_run())
        # The display ends with the block, under the running app.
        with XDisplay(1280, 720) as display:
            app = App(display, home, [str(run.binary)])
            main_window = display.wait_window(re.compile(r"^Untitled"))
            checks.expect(main_window is not None and display.drawn(main_window), "the main window is drawn")
        try:
            code = app.process.wait(WAIT_S)
        except subprocess.TimeoutExpired:
            app.process.kill()
            code = f"none: still running after {WAIT_S} s"
        checks.expect(code == 1, f"the display gone, the app ends with exit code 1 (exit code {code})")
        text = app.log() + app.log_files()
        checks.expect(ENDED in text, "the log says the run ended at once")
        expect_no_qml_faults(checks, text, "display gone")
    print("FAILED" if checks.failed else "ok")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
