#!/usr/bin/python3
"""A channel renamed while its transmitter is a simulated one that takes no names, on the release
binary under Xvfb with openbox, with the simulated installation (one gateway, one transmitter) inside
the network sandbox. Judged by the screen's pixels (the notices at the main window's bottom edge), the
application's log and the session file saved.

A session of one channel, "Ch 0" on transmitter 4660, with Show Configuration open beside the main
window (a screen wide enough that it covers none of it). Once the transmitter is heard:
- "Lead Vox" typed into the channel's name in Show Configuration and Enter raises no notice within
  the request time-out and more; the log ends no request of that name other than as not sendable
  (the transmitter is offered none), and Ctrl+S saves the channel as "Lead Vox".
The notices are found as app_request_outcomes finds them, on a main window of the same size, where
that check sees the notices of a stopped receiver.

The only time limit is the product's (the 10 s request time-out, a notice shown for 4 s); every
other wait only catches a hang.

Usage: app_sim_rename.py TESSAPHON --sim TESSAPHON_SIM
"""
import json
import re
import sys
import time
from pathlib import Path
from types import SimpleNamespace

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xharness import (  # noqa: E402
    SKIP, App, Checks, Home, XDisplay, check_run, expect_clean_end, wait_until, window_setting)
from session_files import channel, data_file, leaf, naming, session_of_channels  # noqa: E402
from app_layout import MAIN_WINDOW  # noqa: E402
from app_request_outcomes import QUIET_S, NoticeWatch, outcomes  # noqa: E402

TRANSMITTER_ID = "4660"
NEW_NAME = "Lead Vox"
# Show Configuration right of the main window, and in its client area the first row's name cell.
CONFIG_WINDOW = (MAIN_WINDOW[2] + 20, 0, 1250, 600)
NAME_CELL = (290, 160)


def write_session(home, config_window=CONFIG_WINDOW):
    """One channel, "Ch 0" on the simulator's transmitter, a session link ID (no link popup), and
    the settings that open Show Configuration at `config_window`."""
    content = session_of_channels(0)
    uuid, record = channel(0)
    content["channelStore"]["channelInventory"] = {uuid: record}
    content["transmitterStore"]["transmitterStore"] = {
        "storeId": leaf("property", 4, "transmitterStore"), "storeVersion": leaf("property", 1, 1),
        "linkId": leaf("config", 2, 1234)}
    show = home.path / "show.tps"
    show.write_text(json.dumps(content), encoding="utf-8")
    data_file(home).write_text(naming(show), encoding="utf-8")
    settings = home.after_first_run()
    settings["windowStartupStates"]["channel"] = "true"
    settings["MainWindow"] = window_setting(MAIN_WINDOW)
    settings["ChannelList"] = window_setting(config_window)
    home.write_settings(settings)
    return show


def saved_names(show):
    """The channels' names in the session file, or none while it cannot be read."""
    try:
        records = json.loads(show.read_text(encoding="utf-8"))["channelStore"]["channelInventory"]
    except (OSError, ValueError, KeyError):
        return []
    return [record["name"]["value"] for record in records.values()]


def edit_cell(x, config, spot, text):
    """Two clicks on the cell at `spot` of Show Configuration, then `text` typed over it and Enter."""
    left, top, _, _ = x.geometry(config)
    x.activate_and_wait(config)
    # Each click taken and what followed drawn before the next step, however busy the machine; two
    # single clicks, not a double click.
    for _ in range(2):
        x.click(left + spot[0], top + spot[1])
        time.sleep(0.5)
        x.settled(config)
    x.key("ctrl+a")
    x.type(text)
    x.key("Return")


def main():
    run_args = check_run(sys.argv[1:], sim_needed=True)
    if run_args is None:
        return SKIP
    checks = Checks()
    with XDisplay(CONFIG_WINDOW[0] + CONFIG_WINDOW[2] + 20, 1080) as x, Home() as home:
        show = write_session(home)
        simulator = App(x, home, [run_args.sim, "--gateways", "1", "--transmitters", "1"])
        app = None
        try:
            if not checks.expect(wait_until(lambda: "ready:" in simulator.log()), "the simulator is ready"):
                return 1
            app = App(x, home, [run_args.binary])
            main_window = x.wait_window("show.tps")
            config = x.wait_window("Show Configuration")
            if not checks.expect(main_window and config and x.drawn(main_window) and x.drawn(config),
                                 "show.tps opens with Show Configuration"):
                return 1
            heard = wait_until(lambda: re.search(r"New device added - \w+ - \w+ - " + TRANSMITTER_ID + r"\b",
                                                 app.log() + app.log_files()))
            checks.expect(heard, f"the application hears transmitter {TRANSMITTER_ID}")
            watch = NoticeWatch(SimpleNamespace(x=x, main=main_window))

            what = f"\"{NEW_NAME}\" as the name of a channel on a transmitter that takes no names"
            edit_cell(x, config, NAME_CELL, NEW_NAME)
            watch.watch(QUIET_S)
            checks.expect(watch.count == 0, f"{what}: no notice ({watch.count} came up)")
            x.activate_and_wait(main_window)
            x.key("ctrl+s")
            checks.expect(wait_until(lambda: NEW_NAME in saved_names(show)),
                          f"{what}: Ctrl+S saves the channel's new name ({saved_names(show)})")
        finally:
            code = app.stop() if app else 0
            simulator.stop()
        logs = app.log() + app.log_files()
        ended = [outcome for value, outcome in outcomes(logs, "name") if value == NEW_NAME]
        checks.expect(all(outcome == "notSendable" for outcome in ended),
                      f"the rename's request, if any, ends as not sendable in the log ({ended})")
        expect_clean_end(checks, code, logs)
    return checks.result("app_sim_rename")


if __name__ == "__main__":
    sys.exit(main())
