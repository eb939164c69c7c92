#!/usr/bin/python3
"""A large session opened in the release application, as a person opens it: at start (the last
session the data file names) and by File > Open (Ctrl+O, the path, Enter) over a small session
("open") or over the same large session under another name, opened at start ("reopen"), on a
virtual screen with openbox (tests/support/xharness.py) and the software renderer, inside the
network sandbox.

Each session is generated (tests/support/session_files.py) and first saved by the application, so
that its records hold every key a saved session has (193 MB for 100,000 channels). For each size
and way, every run prints, counted from the start of the process or from the Enter
that closed the Open dialog:
- title: the main window's title names the session (title cpu: the processor time the main thread
  took until then, which other work on the machine changes less);
- frame: the first frame the application draws into its main window after that (X damage events),
  or the title's time where the window was drawn anew before its title changed and not after;
- key: the Open dialog that a Ctrl+O, pressed as the title changed, brought up (the main thread took
  the key);
- idle: the start of the first second in which the main thread took less than a fifth of a core;
- peak: the process's peak resident memory (VmHWM) then, since its start (for "reopen" the first
  opening's too, as a person who reopens a session sees it);
and with --save a Ctrl+S of the session after that: the time until the file is replaced (save) and
the peak memory after it. The medians of the runs follow, with the goals: the title within 3 s of the
start or of the Enter, then a session of 100,000 channels drawn and answering keys within 3 s of its
title, one of 10,000 within 0.5 s. The figures are printed, not judged: the machine's load decides
them too. One start before them, not counted, compiles the QML into the cache the runs share
(QML_DISK_CACHE_PATH, a temporary folder unless set), as on a machine where the app ran before.

Usage: bench_session_open.py TESSAPHON [--channels N,...] [--ways start,open,reopen] [--runs R] [--save]
                             [--wrap 'TOOL ARGS']
--wrap runs the application under a tool (perf record ... --, heaptrack -o FILE); the figures then
include the tool's cost. Exit code 0 when every run finished, 1 when one did not, 77 (skipped)
without Xvfb, openbox or xdotool or outside the sandbox.
"""
import ctypes
import ctypes.util
import json
import os
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "support"))
from xharness import SKIP, WAIT_S, App, Home, XDisplay, _libx11, check_run, wait_until  # noqa: E402
from session_files import data_file, naming, session_of_channels, session_text_of_channels  # noqa: E402
from app_layout import OPEN_TITLE  # noqa: E402

PROPERTY_NOTIFY = 28
PROPERTY_CHANGE_MASK = 1 << 22
DAMAGE_REPORT_RAW = 0
GOALS = {100000: 3.0, 10000: 0.5}


class WindowEvents:
    """The main window's title changes and the frames drawn into it, with the time each came, read on
    a connection of its own (PropertyNotify, XDamage's raw rectangles)."""

    def __init__(self, display_name, wid):
        self.lib = _libx11()
        lib = self.lib
        lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        lib.XPending.argtypes = [ctypes.c_void_p]
        lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        self.damage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
        self.damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                      ctypes.POINTER(ctypes.c_int)]
        self.damage.XDamageCreate.restype = ctypes.c_ulong
        self.damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.display = lib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the display {display_name}")
        base, error = ctypes.c_int(), ctypes.c_int()
        if not self.damage.XDamageQueryExtension(self.display, ctypes.byref(base), ctypes.byref(error)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_notify = base.value
        self.wid = wid
        lib.XSelectInput(self.display, wid, PROPERTY_CHANGE_MASK)
        self.damage.XDamageCreate(self.display, wid, DAMAGE_REPORT_RAW)
        lib.XFlush(self.display)
        self.fd = lib.XConnectionNumber(self.display)
        self.event = ctypes.create_string_buffer(192)
        self.frames = []
        self.title_changes = []
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.name_atoms = {lib.XInternAtom(self.display, name, 0) for name in (b"_NET_WM_NAME", b"WM_NAME")}

    def close(self):
        if self.display:
            self.lib.XCloseDisplay(self.display)
            self.display = None

    def read(self, seconds):
        """Takes the events that come within `seconds` (at least those already there)."""
        ready, _, _ = select.select([self.fd], [], [], seconds)
        now = time.monotonic()
        while self.lib.XPending(self.display):
            self.lib.XNextEvent(self.display, self.event)
            kind = ctypes.c_int.from_buffer(self.event).value
            if kind == self.damage_notify:
                self.frames.append(now)
            elif kind == PROPERTY_NOTIFY:
                # XPropertyEvent: the atom follows type, serial, send_event, display and window.
                atom = ctypes.c_ulong.from_buffer(self.event, 40).value
                if atom in self.name_atoms:
                    self.title_changes.append(now)


def status_kb(pid, key):
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith(key):
                return int(line.split()[1])
    except OSError:
        pass
    return None


def app_pid(pid):
    """The application's process: `pid` itself, or where a tool runs it (--wrap), its descendant."""
    for _ in range(100):
        found, pending = None, [pid]
        while pending and found is None:
            process = pending.pop()
            try:
                if Path(f"/proc/{process}/comm").read_text().startswith("tessaphon"):
                    found = process
                for task in Path(f"/proc/{process}/task").iterdir():
                    pending += [int(child) for child in (task / "children").read_text().split()]
            except OSError:
                continue
        if found is not None:
            return found
        time.sleep(0.1)
    return pid


def main_thread_seconds(pid):
    """The processor time the main thread has taken so far."""
    try:
        fields = Path(f"/proc/{pid}/task/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return None


def idle_from(pid, window=1.0, share=0.2):
    """Waits until the main thread has taken less than `share` of a processor for `window` seconds;
    returns when that quiet time began."""
    samples = []
    deadline = time.monotonic() + WAIT_S
    while time.monotonic() < deadline:
        used = main_thread_seconds(pid)
        if used is None:
            return None
        now = time.monotonic()
        samples.append((now, used))
        earlier = [s for s in samples if s[0] <= now - window]
        if earlier and used - earlier[-1][1] < share * (now - earlier[-1][0]):
            return earlier[-1][0]
        time.sleep(0.05)
    return None


def app_written(x, binary, text):
    """The bytes of the session `text` as the application writes it (a start that opens it, then
    Ctrl+S): every record with all the keys of its kind, as a session saved by the app holds them."""
    with Home() as home:
        session = home.path / "x.tps"
        session.write_text(text, encoding="utf-8")
        data_file(home).write_text(naming(session))
        home.write_settings(home.after_first_run())
        app = App(x, home, [binary, "--renderer=software"])
        try:
            main = x.wait_window("x.tps")
            before = session.stat().st_ino
            if main is None or not x.activate_and_wait(main):
                return None
            x.key("ctrl+s")
            if not wait_until(lambda: session.stat().st_ino != before):
                return None
            # The save is whole once the file has been renamed into place.
            return session.read_bytes()
        finally:
            app.stop()


def main_window_when_managed(x):
    """The main window, as soon as the window manager manages it. The list of the windows it manages
    is read every few milliseconds (one request), the whole window tree only when that list changes:
    a walk of the tree each few milliseconds took 40 % of a core from the app on two cores."""
    root = x._x()
    deadline = time.monotonic() + WAIT_S
    managed = None
    while time.monotonic() < deadline:
        clients = root.numbers(root.root, "_NET_CLIENT_LIST")
        if clients != managed:
            managed = clients
            main = x.window("Untitled") or x.window("x.tps")
            if main:
                return main
        time.sleep(0.005)
    return None


def measure(x, binary, count, way, save, session_bytes, wrap):
    """One run: a dict of the figures (seconds, KB), or None when it did not finish."""
    with Home() as home:
        show = home.path / "show.tps"
        show.write_text(json.dumps(session_of_channels(4)), encoding="utf-8")
        large = home.path / "x.tps"
        large.write_bytes(session_bytes)
        # "reopen": the same session, under another name, is open when File > Open replaces it.
        first = {"start": large, "open": show}.get(way, home.path / "y.tps")
        if way == "reopen":
            first.write_bytes(session_bytes)
        data_file(home).write_text(naming(first))
        settings = home.after_first_run()
        settings["AppSettings"] = {"sessionLoadFolder": f"file://{home.path}"}
        home.write_settings(settings)
        figures = {}
        cpu_before = 0.0
        start = time.monotonic()
        app = App(x, home, wrap + [binary, "--renderer=software"])
        events = None
        try:
            if way == "start":
                # The main window appears before the session is read; its title names it afterwards.
                main = main_window_when_managed(x)
            else:
                main = x.wait_window(first.name)
                if main is not None and idle_from(app_pid(app.process.pid)) is None:
                    main = None
            if main is None:
                print(f"  the main window did not open ({x.titles()})")
                return None
            events = WindowEvents(x.display, int(main, 16))
            if way in ("open", "reopen"):
                x.activate_and_wait(main)
                x.key("ctrl+o")
                if x.wait_window(OPEN_TITLE) is None:
                    print("  Ctrl+O opened no dialog")
                    return None
                x.type(str(large))
                time.sleep(0.5)
                cpu_before = main_thread_seconds(app_pid(app.process.pid)) or 0.0
                start = time.monotonic()
                x.key("Return")
            deadline = time.monotonic() + WAIT_S
            title = None
            # The titles are looked at when the window's title changed, and twice a second besides.
            looked, seen = 0.0, 0
            while title is None and time.monotonic() < deadline:
                events.read(0.05)
                if len(events.title_changes) == seen and time.monotonic() - looked < 0.5:
                    continue
                looked, seen = time.monotonic(), len(events.title_changes)
                if x.window("x.tps"):
                    # The title changed with the last property change read: a frame read in the same
                    # pass as the title comes after it.
                    changes = [t for t in events.title_changes if t >= start]
                    title = changes[-1] if changes else time.monotonic()
            if title is None:
                print(f"  the title never named the session ({x.titles()})")
                return None
            figures["title"] = title - start
            figures["title cpu"] = (main_thread_seconds(app_pid(app.process.pid)) or 0.0) - cpu_before
            x.activate(main)
            x.key("ctrl+o")
            dialog = None
            while dialog is None and time.monotonic() < deadline:
                events.read(0.01)
                if x.window(OPEN_TITLE):
                    dialog = time.monotonic()
            events.read(0)
            frames = [t for t in events.frames if t >= title]
            # A window whose new rows were drawn before its title changed draws nothing more: it was
            # drawn by the title.
            if not frames and any(start <= t < title for t in events.frames):
                frames = [title]
            if dialog is None or not frames:
                print(f"  no answer to the key or no frame ({dialog}, {len(frames)} frames)")
                return None
            figures["frame"] = frames[0] - start
            figures["key"] = dialog - start
            pid = app_pid(app.process.pid)
            quiet = idle_from(pid)
            if quiet is not None:
                figures["idle"] = quiet - start
            figures["peak"] = status_kb(pid, "VmHWM:")
            x.key("Escape")
            x.wait_gone(OPEN_TITLE)
            if save:
                before = large.stat().st_ino
                x.activate_and_wait(main)
                saved_from = time.monotonic()
                x.key("ctrl+s")
                if not wait_until(lambda: large.stat().st_ino != before, interval=0.01):
                    print("  Ctrl+S wrote nothing")
                    return None
                figures["save"] = time.monotonic() - saved_from
                figures["peak after save"] = status_kb(pid, "VmHWM:")
            return figures
        finally:
            if events:
                events.close()
            if wrap and app.running():
                # The application ends first, so that the tool around it finishes its record.
                try:
                    os.kill(app_pid(app.process.pid), signal.SIGTERM)
                except OSError:
                    pass
                try:
                    app.process.wait(timeout=WAIT_S)
                except subprocess.TimeoutExpired:
                    pass
            code = app.stop()
            if code != 0:
                print(f"  exit code {code}; the log's tail:\n{app.log()[-2000:]}")


def described(figures):
    return ", ".join(f"{k} {v / 1024:.0f} MB" if "peak" in k else f"{k} {v:.2f} s" for k, v in figures.items())


def main():
    args = sys.argv[1:]
    options = {"--channels": "1000,10000,100000", "--ways": "start,open,reopen", "--runs": "3"}
    for option in options:
        if option in args:
            at = args.index(option)
            options[option] = args[at + 1]
            del args[at:at + 2]
    wrap = []
    if "--wrap" in args:
        at = args.index("--wrap")
        wrap = args[at + 1].split()
        del args[at:at + 2]
    save = "--save" in args
    if save:
        args.remove("--save")
    run = check_run(args)
    if run is None:
        return SKIP
    # The QML compiled at the first start serves the others, as on a machine where the app ran before:
    # one start, not counted, fills the cache.
    cache = tempfile.TemporaryDirectory(prefix="tess-bench-qmlcache-")
    os.environ.setdefault("QML_DISK_CACHE_PATH", cache.name)
    with XDisplay(1920, 1080) as x:
        measure(x, run.binary, 10, "start", False, session_text_of_channels(10).encode(), wrap)
    failed = 0
    for count in [int(n) for n in options["--channels"].split(",")]:
        with XDisplay(1920, 1080) as x:
            session = app_written(x, run.binary, session_text_of_channels(count))
        if session is None:
            print(f"{count} channels: the application did not write the session", flush=True)
            failed += 1
            continue
        print(f"{count} channels: a session file of {len(session) / 1e6:.1f} MB as the application writes it",
              flush=True)
        for way in options["--ways"].split(","):
            rows = []
            for attempt in range(int(options["--runs"])):
                with XDisplay(1920, 1080) as x:
                    figures = measure(x, run.binary, count, way, save, session, wrap)
                if figures is None:
                    failed += 1
                    continue
                rows.append(figures)
                print(f"{count} channels, {way}, run {attempt + 1}: {described(figures)}", flush=True)
            if not rows:
                continue
            median = {k: statistics.median(r[k] for r in rows if k in r) for k in rows[0]}
            goal = GOALS.get(count)
            print(f"{count} channels, {way}, median of {len(rows)}: {described(median)}; drawn "
                  f"{median['frame'] - median['title']:.2f} s and answering {median['key'] - median['title']:.2f} s "
                  f"after the title" + (f" (goals: title 3 s, then {goal} s)" if goal else ""), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
