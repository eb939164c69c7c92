#!/usr/bin/python3
"""The renderer the release binary chooses from the OpenGL it finds, on a virtual X screen (Xvfb),
inside the network sandbox, in one fresh home folder:

- the reading process reads the display the app was given: `-display :N` with DISPLAY unset chooses
  as DISPLAY=:N does (a start that read, since the arguments and the environment differ), never
  "no OpenGL context" for want of a display, and no reading fails;
- a second start with the same arguments and environment uses the choice kept by the first, at once;
- `-platform offscreen` with DISPLAY unset: the reading runs on the offscreen platform too (no OpenGL
  context there), it does not fail for want of the X display the platform is not asked for;
- every start ends with exit code 0 on SIGTERM.

Usage: app_renderer.py TESSAPHON
"""
import re
import sys
import time
import types
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import SKIP, App, Checks, Home, XDisplay, check_run, wait_until  # noqa: E402

CHOICE = re.compile(r"Qt Quick renderer: [^}]*")
READING_FAILED = "The OpenGL renderer could not be read"
KEPT = "kept for this machine"
READ = re.compile(r"waited \d+ ms for the OpenGL reading")
NO_CONTEXT = "no OpenGL context could be made"


def start(binary, home, env, args):
    """Starts the app, waits for its renderer choice in its log, ends it; (choice line, whole log of
    the start, exit code)."""
    # A start's log file is named after its second.
    time.sleep(1.1)
    before = set(home.data.rglob("*.log"))
    app = App(types.SimpleNamespace(env=env), home, [binary, *args])

    def choice():
        for path in set(home.data.rglob("*.log")) - before:
            match = CHOICE.search(path.read_text(errors="replace"))
            if match:
                return match.group(0), path
        return None
    found = wait_until(lambda: choice() or not app.running())
    code = app.stop()
    if not isinstance(found, tuple):
        return None, app.log(), code
    return found[0], found[1].read_text(errors="replace") + app.log(), code


def main():
    run = check_run(sys.argv[1:])
    if run is None:
        return SKIP
    checks = Checks()
    with XDisplay(1280, 720, wm=False) as x, Home() as home:
        home.write_settings(home.after_first_run())
        plain = {key: value for key, value in x.env.items()
                 if key not in ("DISPLAY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND")}

        control, log, code = start(run.binary, home, dict(plain, DISPLAY=x.display), [])
        checks.expect(code == 0, f"DISPLAY={x.display}: ends with 0 ({code})")
        if control is None or NO_CONTEXT in control:
            print(f"skipped: no OpenGL on the virtual screen here ({control})")
            return SKIP
        checks.expect(READ.search(control), f"DISPLAY={x.display}: a first start reads the OpenGL: {control}")

        choice, log, code = start(run.binary, home, plain, ["-display", x.display])
        checks.expect(code == 0, f"-display {x.display}: ends with 0 ({code})")
        checks.expect(choice is not None and READ.search(choice) and READ.sub("", choice) == READ.sub("", control),
                      f"-display {x.display} without DISPLAY reads and chooses as DISPLAY does: {choice}")
        checks.expect(READING_FAILED not in log, f"-display {x.display}: the reading does not fail")

        choice, log, code = start(run.binary, home, plain, ["-display", x.display])
        checks.expect(code == 0, f"-display {x.display} again: ends with 0 ({code})")
        checks.expect(choice is not None and KEPT in choice and not READ.search(choice)
                      and choice.split(" - ")[0] == control.split(" - ")[0],
                      f"the same start again uses the kept choice: {choice}")

        choice, log, code = start(run.binary, home, plain, ["-platform", "offscreen"])
        checks.expect(code == 0, f"-platform offscreen: ends with 0 ({code})")
        checks.expect(choice is not None and NO_CONTEXT in choice and READING_FAILED not in log,
                      f"-platform offscreen without DISPLAY: the reading runs offscreen too: {choice}"
                      f"{' / ' + READING_FAILED if READING_FAILED in log else ''}")
        if checks.failed:
            print(log[-4000:])
    return checks.result("app_renderer")


if __name__ == "__main__":
    sys.exit(main())
