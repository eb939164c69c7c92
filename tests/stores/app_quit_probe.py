#!/usr/bin/python3
"""Quitting while a device is being probed, and a gateway found although it answers late, on the
release binary under a virtual screen with a window manager (tests/support/xharness.py), inside the
network sandbox.

A fake Mivo gateway (tests/support/fake_gateway.py) answers the application's discovery and accepts
its link, but answers nothing on it: the application probes it (three application probes, then three
terminal ones, each waiting for its answer) and tries again at a later discovery. SIGTERM at several
moments of that cycle, a moment after a probe went out and near the end of its wait, and Alt+F4 in the
main window once, end the run with exit code 0; where a start was under way when the application
took the quit (a link of the gateway's whose start the log does not tell failed on its own), the log
says that it was cut short at the quit ("Aborting the initialization of new device"): its waits ended
at the quit, not at their own ends. The time each end took is printed. A hang is
caught by the harness's limit, which prints the program's stacks.

A second fake gateway answers every query on its link two seconds late, four times the first start's
wait: it is found on a later try ("New device added"), each failed try is told once with its number,
and SIGTERM ends that run too.

A third one's start is held up in the system: the connection to it never returns (HOLD, a stand-in
for the C library's connect() loaded with LD_PRELOAD), so the start outlives the quit's wait for it
and the run ends at once. SIGTERM then still ends the run with exit code 0 and what a close writes
written to the settings file before the quit waits for the start (the main window's place and size,
the tool windows to reopen, the version that ran), and the log says that the run ended before a
device's start finished.

Usage: app_quit_probe.py TESSAPHON --hold-connect HOLD
Exit code 0 when every check passed, 1 when any failed, 77 (skipped) without Xvfb, openbox or
xdotool or outside the sandbox.
"""
import configparser
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (SKIP, App, Checks, Home, XDisplay, app_version, check_run, expect_clean_end,  # noqa: E402
                      take_path_option, wait_until)
from fake_gateway import FakeGateway  # noqa: E402

SILENT_SERIAL = 4711
LATE_SERIAL = 4712
HELD_SERIAL = 4713
HELD = "held a connection to"
ENDED_BEFORE_START = "The run ended before a device's start finished"
KEPT = "The run ends: window places and start-up states written"
WAITED_IN_VAIN = "A device's creation did not end at quit"
ABORTED = f"Aborting the initialization of new device - {SILENT_SERIAL}"
FAILED_TRY = f"Failed to initialize device - mivoGateway - {SILENT_SERIAL} - try"
# (probe, seconds): the end comes that long after the fake gateway read the probe'th probe of the
# first start (1 to 3 application probes, 4 to 6 terminal ones; each waits half a second).
MOMENTS = [(1, 0.05), (1, 0.35), (2, 0.2), (3, 0.45), (4, 0.05), (5, 0.3), (6, 0.45)]


def start(x, home, binary):
    """The application on a fresh session."""
    home.write_settings(home.after_first_run())
    return App(x, home, [binary])


def main_window(x, checks, name):
    main = x.wait_window(re.compile(r"^Untitled"))
    checks.expect(main is not None, f"{name}: the main window opens")
    return main


def quit_during_probe(x, binary, checks, probe, delay, how):
    """Ends the run (`how` "term" or "close") `delay` seconds after the silent gateway read the
    `probe`'th probe of a start: the first start for SIGTERM, the first one after the main window
    opened for Alt+F4. True when a start was under way when the application took the quit: the
    gateway saw a link whose start the log does not tell failed on its own. Read from the log, not
    from the links open as the check asks for the end: on a busy machine the check may be held up
    between the two long enough for that start to fail by itself first."""
    name = f"{'SIGTERM' if how == 'term' else 'Alt+F4'} {delay} s after probe {probe}"
    with Home() as home, FakeGateway(SILENT_SERIAL) as gateway:
        app = start(x, home, binary)
        main = main_window(x, checks, name) if how == "close" else None
        link = gateway.connections if how == "close" else 0
        asked = time.monotonic()
        try:
            if not checks.expect(wait_until(lambda: len(gateway.link_queries) > link
                                            and gateway.link_queries[link] >= probe, interval=0.01),
                                 f"{name}: the application probes the gateway"):
                return False
            time.sleep(delay)
            asked = time.monotonic()
            if how == "close" and main is not None:
                # On a busy machine openbox now and then takes no notice of a key it binds (as of
                # Alt+Space, see XDisplay.window_menu): a run still going 15 s after the key had it
                # lost, and gets it again, judged by the moment of that press.
                for _ in range(3):
                    if not x.activate_and_wait(main):
                        break
                    asked = time.monotonic()
                    x.key("alt+F4")
                    if wait_until(lambda: not app.running(), 15):
                        break
                checks.expect(wait_until(lambda: not app.running()), f"{name}: the run ends by itself")
        finally:
            code = app.stop()
        print(f"{name}: ended {time.monotonic() - asked:.2f} s after it was asked", flush=True)
        log = app.log() + app.log_files()
        under_way = log.count(FAILED_TRY) < gateway.connections
        if under_way:
            checks.expect(ABORTED in log, f"{name}: the start under way was cut short at the quit")
        else:
            print(f"note: {name}: no start was under way at the end")
        # After the checks of the run: a run that failed any of them has its log printed.
        expect_clean_end(checks, code, log)
        return under_way


def found_late(x, binary, checks):
    """A gateway whose every answer on its link comes two seconds late is found on a later try."""
    name = "a gateway answering two seconds late"
    with Home() as home, FakeGateway(LATE_SERIAL, answer_after=2.0) as gateway:
        app = start(x, home, binary)
        try:
            added = f"New device added - mivoGateway - tcp - {LATE_SERIAL}"
            found = wait_until(lambda: added in app.log_files(), interval=0.2)
            checks.expect(found, f"{name}: it is found ({gateway.connections} links)")
        finally:
            code = app.stop()
        log = app.log() + app.log_files()
        expect_clean_end(checks, code, log)
        tries = [int(n) for n in re.findall(rf"Failed to initialize device - mivoGateway - {LATE_SERIAL} - try (\d+)",
                                            log)]
        checks.expect(tries and tries == list(range(1, len(tries) + 1)),
                      f"{name}: each failed try is told once, with its number ({tries})")


def quit_while_start_held(x, binary, hold, checks):
    """SIGTERM while a gateway's start is held up in the system past the quit's wait for it."""
    name = "a start held past the quit"
    with Home() as home, FakeGateway(HELD_SERIAL) as gateway:
        # An earlier version ran last: the quick start window opens, and a close writes this version.
        home.write_settings({"windowStartupStates": {"firstInstance": "false", "quickStart": "0.0.0.1"}})
        hold_env = {"LD_PRELOAD": str(hold), "TESS_HOLD_CONNECT": f"{gateway.address}:{gateway.port}"}
        app = App(x, home, [binary], hold_env)
        size = None
        asked = time.monotonic()
        try:
            main = main_window(x, checks, name)
            checks.expect(wait_until(lambda: HELD in app.log(), interval=0.2),
                          f"{name}: the gateway's start is held in its connection")
            size = x.geometry(main)[2:] if main else None
            asked = time.monotonic()
        finally:
            code = app.stop()
        print(f"{name}: ended {time.monotonic() - asked:.2f} s after it was asked", flush=True)
        log = app.log() + app.log_files()
        checks.expect(ENDED_BEFORE_START in log, f"{name}: the log says the run ended before a device's start finished")
        files = app.log_files()
        checks.expect(KEPT in files and WAITED_IN_VAIN in files and files.index(KEPT) < files.index(WAITED_IN_VAIN),
                      f"{name}: what a close writes is written before the quit waits for the start")
        settings = configparser.ConfigParser(interpolation=None)
        settings.optionxform = str
        settings.read_string(home.settings_text())
        place = dict(settings["MainWindow"]) if settings.has_section("MainWindow") else {}
        print(f"{name}: the main window's settings: {place}, its size on the screen {size}", flush=True)
        checks.expect({"x", "y", "width", "height"} <= place.keys() and size is not None
                      and (int(place["width"]), int(place["height"])) == size,
                      f"{name}: the main window's place and size are written")
        states = dict(settings["windowStartupStates"]) if settings.has_section("windowStartupStates") else {}
        checks.expect(states.get("quickStart") == app_version() and "connectedTransmitters" in states,
                      f"{name}: the tool windows to reopen and the version that ran are written ({states})")
        expect_clean_end(checks, code, log)


def main():
    args = sys.argv[1:]
    hold = take_path_option(args, "--hold-connect")
    run = check_run(args)
    if run is None:
        return SKIP
    checks = Checks()
    with XDisplay(1366, 768) as x:
        cut_short = 0
        for probe, delay in MOMENTS:
            print(f"--- SIGTERM {delay} s after probe {probe}", flush=True)
            cut_short += quit_during_probe(x, run.binary, checks, probe, delay, "term")
        print("--- Alt+F4 during a probe", flush=True)
        cut_short += quit_during_probe(x, run.binary, checks, 2, 0.25, "close")
        # A moment may fall between two starts on a busy machine, but not every one of them.
        checks.expect(cut_short > 0, f"a quit came while a start was under way ({cut_short} times)")
        print("--- a gateway answering late", flush=True)
        found_late(x, run.binary, checks)
        print("--- a start held up past the quit", flush=True)
        if checks.expect(hold is not None, "the stand-in for connect() is given (--hold-connect)"):
            quit_while_start_held(x, run.binary, hold, checks)
    return checks.result("app_quit_probe")


if __name__ == "__main__":
    sys.exit(main())
