#!/usr/bin/python3
"""Drives scripts/dialog-check: the application on the X display it is given (a virtual one, inside
the network sandbox), saving a new session through the real file dialog with real key presses
(xdotool), then started again to find that session reopened.

Usage: dialog_check.py TESSAPHON OUTPUT_DIR

A fresh home folder holds the settings of a run after the first one (no quick start window, the
main window at a known place), the application data and the saved session. Every step is printed
with PASS or FAIL; the exit code is 1 when any check failed.
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from live_windows import app_version, grab, window_id  # noqa: E402

MAIN_WINDOW = (0, 0, 1300, 850)
# The middle of the dialog's name field in a main window of that size.
NAME_FIELD = (616, 531)
SESSION_KEYS = ["NoteStore", "channelStore", "frequencyStore", "groupStore", "receiverStore", "transmitterStore"]


def expect(condition, message):
    print(("PASS: " if condition else "FAIL: ") + message, flush=True)
    return condition


def write_settings(config_dir):
    x, y, width, height = MAIN_WINDOW
    lines = ["[windowStartupStates]", "firstInstance=false", f"quickStart={app_version()}", "",
             "[MainWindow]", f"x={x}", f"y={y}", f"width={width}", f"height={height}", ""]
    path = config_dir / "K7V" / "Tessaphon.conf"
    path.parent.mkdir(parents=True)
    path.write_text("\n".join(lines))


def wait_for_window(title, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        wid = window_id(title)
        if wid:
            return wid
        time.sleep(0.1)
    return None


def drawn(wid, seconds):
    """Waits until the window shows more than black (its scene is loaded and drawn)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        image = grab(wid)
        if any(image.pixel(x, y) != (0, 0, 0) for x in range(5, image.width, 97) for y in range(5, image.height, 89)):
            return True
        time.sleep(0.5)
    return False


def changed(wid, before, seconds):
    """Waits until the window's picture differs from `before`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if grab(wid).data != before:
            return True
        time.sleep(0.2)
    return False


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def shoot(wid, path):
    grab(wid).write_png(path)
    print(f"screenshot: {path}", flush=True)


class App:
    """One run of the application with the home folder's settings; its output goes to a log."""

    def __init__(self, binary, env, log_path):
        self.log = open(log_path, "w")
        self.process = subprocess.Popen([binary], env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def stop(self):
        # SIGTERM ends the app as closing its window does, saving nothing.
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        return self.process.returncode


def main():
    binary, output_dir = str(Path(sys.argv[1]).resolve()), Path(sys.argv[2])
    output_dir.mkdir(parents=True, exist_ok=True)
    ok = True
    with tempfile.TemporaryDirectory() as home:
        home_path = Path(home)
        config_dir = home_path / "config"
        write_settings(config_dir)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=str(config_dir), XDG_DATA_HOME=str(home_path / "data"),
                   QT_QPA_PLATFORM="xcb")
        env.pop("QT_QUICK_BACKEND", None)
        session = home_path / "gala.tps"

        print("run 1: a new session, saved as 'gala' through Save As", flush=True)
        app = App(binary, env, home_path / "run1.log")
        try:
            wid = wait_for_window("Untitled", 60)
            if not expect(wid is not None and drawn(wid, 60), "the main window opens with the untitled session"):
                return 1
            time.sleep(1)
            xdotool("windowfocus", "--sync", wid)
            xdotool("key", "ctrl+shift+s")
            time.sleep(2)
            # The dialog opens with the keyboard in its file list: a click puts it into the name
            # field, where the name is typed; then Tab twice reaches the accept button ("Save").
            x, y = NAME_FIELD
            xdotool("mousemove", "--window", wid, str(x), str(y), "click", "1")
            time.sleep(0.5)
            before = grab(wid).data
            xdotool("type", "--delay", "80", "gala")
            # Enter ends the editing: the dialog takes the name and enables its Save button.
            xdotool("key", "Return")
            changed(wid, before, 10)
            time.sleep(1)
            shoot(wid, output_dir / "dialog-save-as-typed.png")
            xdotool("key", "Tab", "Tab")
            time.sleep(0.5)
            xdotool("key", "space")
            saved = wait_for_window("gala.tps", 10)
            ok &= expect(saved is not None, "the window title shows the saved session 'gala.tps'")
            ok &= expect(session.is_file(), f"{session.name} is written in the home folder")
            ok &= expect(not (home_path / "gala").exists() and not (home_path / "gala.tps.tps").exists(),
                         "no file 'gala' nor 'gala.tps.tps' is written")
            if session.is_file():
                content = json.loads(session.read_text(encoding="utf-8"))
                ok &= expect(sorted(content) == SESSION_KEYS, f"it holds the six stores: {sorted(content)}")
            time.sleep(1)
            shoot(saved or wid, output_dir / "dialog-saved.png")
        finally:
            code = app.stop()
        ok &= expect(code == 0, f"the app ends on SIGTERM with exit code {code}")

        print("run 2: the app started again", flush=True)
        app = App(binary, env, home_path / "run2.log")
        try:
            reopened = wait_for_window("gala.tps", 60)
            ok &= expect(reopened is not None, "the app reopens the last session: the title is 'gala.tps'")
            if reopened is not None and drawn(reopened, 60):
                time.sleep(1)
                shoot(reopened, output_dir / "dialog-reopened.png")
        finally:
            code = app.stop()
        ok &= expect(code == 0, f"the app ends on SIGTERM with exit code {code}")
        if not ok:
            for name in ("run1.log", "run2.log"):
                print(f"--- {name}")
                print((home_path / name).read_text(errors="replace")[-4000:])
    print("dialog-check: " + ("all checks passed" if ok else "FAILED"), flush=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
