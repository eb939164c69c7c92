#!/usr/bin/python3
"""What the person is told of the changes asked of devices, on the release binary under Xvfb with
openbox, with the independent Axient and EM373x receiver fakes inside the network sandbox. Judged
by what the fakes receive (their "RX" lines) and by the screen's pixels: the notices at the main
window's bottom edge, counted as they come up, and where a slider's handle stands.

The session of app_device_controls: "Stage" on channel 1 of the Axient fake at 12 dB, "Booth" on
channel 1 of the EM373x fake (its channel named "VOX"), both on their Settings tab.

- Two keys on the Axient gain 150 ms apart reach the fake once each (14 dB) and raise no notice
  within the request time-out and more.
- "vox" typed as the EM373x channel's name while it holds "VOX" (the field shows it in capitals, as
  the receiver shows a label) raises no notice and sends nothing.
- A key on the Axient gain 1 s after the fake stopped answering (SIGSTOP, its link left open)
  raises exactly one notice, at the window's bottom edge, where it covers no control; once the fake
  goes on (SIGCONT) and takes the change, the person is told once that it was applied. The fake
  gets the change once, and the slider shows it. With SCREENSHOT_DIR, the main window with the
  first notice is saved there as notice-at-edge.png.

The only time limits are the product's (the 10 s request time-out, a notice shown for 4 s); every
other wait only catches a hang.

Usage: app_request_outcomes.py TESSAPHON [SCREENSHOT_DIR] --sim TESSAPHON_SIM
"""
import re
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xharness import SKIP, Checks, Home, XDisplay, check_run, expect_clean_end  # noqa: E402
from app_device_controls import (  # noqa: E402
    AXIENT_GAIN_DB, NOTICE_BAND, Run, em373x_sets, gain_text, notice_shown, start_axient, start_em373x,
    write_session)

# How long the product waits for a confirmation, and a margin for a notice to come up and go.
REQUEST_TIMEOUT_S = 10
QUIET_S = REQUEST_TIMEOUT_S + 5
# The EM373x strip's channel name field on its Settings tab, in client coordinates.
BOOTH_NAME_FIELD = (158, 478)


class NoticeWatch:
    """Counts the notices that come up at the main window's bottom edge, from pictures of its
    bottom edge taken every 0.1 s: a notice shows for 4 s, so none is missed; a picture of the
    whole window is kept as each one comes up."""

    def __init__(self, run):
        self.run = run
        self.count = 0
        self.shown = False
        self.pictures = []

    def look(self):
        shown = notice_shown(self.run.x.grab(self.run.main, rows=(-NOTICE_BAND, None)))
        if shown and not self.shown:
            self.count += 1
            self.pictures.append(self.run.x.grab(self.run.main))
        self.shown = shown
        return shown

    def watch(self, seconds, until=None):
        """Looks for `seconds`, or until `until` holds; True when it held."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.look()
            if until is not None and until():
                return True
            time.sleep(0.1)
        return False


def sets_of_gain(fake, since=0):
    """The gains, in dB, the fake was asked to set on channel 1 from its `since`th command on."""
    found = [re.search(r"SET 1 AUDIO_GAIN \{?(\d+)", line) for line in fake.received()[since:]]
    return [int(match.group(1)) - 18 for match in found if match]


def press(run, *keys):
    run.x.xdotool("key", "--delay", "150", *keys)


def two_keys_within_a_second(run, fake, checks):
    what = "two keys on the Axient gain 150 ms apart"
    run.expect_gain("Stage", AXIENT_GAIN_DB, what)
    # A click on the handle gives the slider the keyboard and sends nothing.
    if not run.click_handle("Stage", what):
        return
    since = len(fake.received())
    watch = NoticeWatch(run)
    # xdotool puts 150 ms between the two keys, however long it takes to start.
    press(run, "Right", "Right")
    checks.expect(watch.watch(120, lambda: len(sets_of_gain(fake, since)) >= 2),
                  f"{what}: the fake gets two gain changes")
    watch.watch(QUIET_S)
    sets = sets_of_gain(fake, since)
    checks.expect(sets == [AXIENT_GAIN_DB + 1, AXIENT_GAIN_DB + 2],
                  f"{what}: the fake gets {AXIENT_GAIN_DB + 1} dB and {AXIENT_GAIN_DB + 2} dB once each ({sets})")
    checks.expect(watch.count == 0, f"{what}: no notice ({watch.count} came up)")
    run.expect_gain("Stage", AXIENT_GAIN_DB + 2, what)


def case_only_rename(run, fake, checks):
    what = "\"vox\" as the EM373x channel's name while it holds \"VOX\""
    x = run.x
    before = len(em373x_sets(fake))
    watch = NoticeWatch(run)
    # A double click opens the name for editing.
    x.xdotool("mousemove", "--sync", run.origin[0] + BOOTH_NAME_FIELD[0], run.origin[1] + BOOTH_NAME_FIELD[1],
              "click", "--repeat", "2", "--delay", "80", "1")
    time.sleep(0.5)
    x.key("ctrl+a")
    x.type("vox")
    x.key("Return")
    x.xdotool("mousemove", "--sync", run.origin[0] + 700, run.origin[1] + 700)
    watch.watch(QUIET_S)
    checks.expect(watch.count == 0, f"{what}: no notice ({watch.count} came up)")
    sets = em373x_sets(fake)[before:]
    checks.expect(not sets, f"{what}: the fake gets no change ({sets[:2]})")


def change_to_a_stopped_receiver(run, fake, checks, shots):
    what = "a key on the Axient gain 1 s after the fake stopped"
    reported = AXIENT_GAIN_DB + 2
    run.expect_gain("Stage", reported, what)
    if not run.click_handle("Stage", what):
        return
    since = len(fake.received())
    watch = NoticeWatch(run)
    fake.signal(signal.SIGSTOP)
    time.sleep(1)
    press(run, "Right")
    # Told once the request's time runs out, or once the receiver, answering no keep-alive, is
    # taken for gone.
    told = watch.watch(120, lambda: watch.count >= 1)
    checks.expect(told, f"{what}: the person is told")
    if told and shots:
        shots.mkdir(parents=True, exist_ok=True)
        watch.pictures[0].write_png(shots / "notice-at-edge.png")
    # Still one while the fake stays stopped past the time-out.
    watch.watch(QUIET_S - 1)
    checks.expect(watch.count == 1, f"{what}: exactly one notice while it is stopped ({watch.count})")

    fake.signal(signal.SIGCONT)
    applied = watch.watch(120, lambda: watch.count >= 2)
    checks.expect(applied, f"{what}, the fake going on: the person is told the change was applied")
    watch.watch(QUIET_S)
    checks.expect(watch.count == 2, f"{what}, the fake going on: told once more, no further notice "
                                    f"({watch.count - 1} after SIGCONT)")
    sets = sets_of_gain(fake, since)
    checks.expect(sets == [reported + 1], f"{what}: the fake gets {reported + 1} dB once ({sets})")
    gain = run.wait_gain("Stage", lambda g: abs(g - (reported + 1)) < 1)
    checks.expect(gain is not None and abs(gain - (reported + 1)) < 1,
                  f"{what}: the slider shows {reported + 1} dB (read {gain_text(gain)})")


def outcomes(logs, item):
    """The outcomes the log gives for requests of `item`, in order, as (value asked, outcome)."""
    found = re.findall(r"Device request ended - [^\n]*? - " + item + r" - ([^\n]*?) - (\w+)\"?\}?\s*$", logs, re.M)
    return [(value, outcome) for value, outcome in found]


def expect_outcomes_logged(checks, logs):
    """The log gives one outcome per request, and a second for the late one only."""
    gains = outcomes(logs, "audioGain")
    expected = [("13", "confirmed"), ("14", "confirmed"), ("15", "unconfirmed"), ("15", "applied")]
    checks.expect(gains == expected, f"the gain requests end as {expected} in the log ({gains})")
    names = outcomes(logs, "channelName")
    checks.expect(names == [("VOX", "confirmed")],
                  f"the EM373x rename was asked as the field showed it and ends confirmed in the log ({names})")


def main():
    run_args = check_run(sys.argv[1:], sim_needed=True)
    if run_args is None:
        return SKIP
    checks = Checks()
    with XDisplay(1920, 1080) as x, Home() as home:
        write_session(home)
        run = Run(x, home, run_args.binary, checks)
        axient = start_axient(home)
        em373x = start_em373x(home)
        try:
            if not run.start_app("start"):
                return 1
            two_keys_within_a_second(run, axient, checks)
            case_only_rename(run, em373x, checks)
            change_to_a_stopped_receiver(run, axient, checks, run_args.shots)
        finally:
            code = run.stop_app() if run.app else 0
            axient.signal(signal.SIGCONT)
            axient.end()
            em373x.end()
        logs = "".join(run.logs)
        expect_outcomes_logged(checks, logs)
        expect_clean_end(checks, code, logs)
    return checks.result("app_request_outcomes")


if __name__ == "__main__":
    sys.exit(main())
