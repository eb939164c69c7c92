#!/usr/bin/python3
"""Meters of a receiver that falls silent, on the release binary under a virtual screen with a window
manager (tests/support/xharness.py), inside the network sandbox, beside the scripted EM373x receiver
(tests/receivers/em373x/scripted_receiver.py). Judged by the screen only.

Usage: app_stale_meters.py TESSAPHON [SCREENSHOTS]

The last session holds one channel on channel 1 of the receiver. Once its meters move (RF and audio
in their colours):
- the receiver is stopped (SIGSTOP): the meters turn grey and keep their bars (not emptied) before the
  receiver is taken for gone; the time this takes is printed;
- it goes on (SIGCONT): the meters take their colours again;
- it is stopped again: the meters turn grey, and the receiver panel is covered as offline at the
  receiver's own timeout; both times are printed.
With SCREENSHOTS, the strip is saved as live-strip-current.png, live-strip-stale.png and
live-strip-offline.png there.

Exit code 0 when every check passed, 1 when any failed, 77 (skipped) without Xvfb, openbox or
xdotool or outside the sandbox.
"""
import json
import signal
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import SKIP, App, Checks, Home, XDisplay, check_run, expect_no_qml_faults, wait_until, window_setting  # noqa: E402
from session_files import channel, data_file, leaf, naming, SESSION_KEYS  # noqa: E402
from app_layout import MAIN_WINDOW  # noqa: E402

RECEIVER = Path(__file__).resolve().parents[1] / "receivers" / "em373x" / "scripted_receiver.py"
RECEIVER_ID = "0a1b2c3d4e5f"
# The Device ID the application gives that receiver.
DEVICE_ID = "EM373-3D4E5F"
def colourful(pixel):
    return max(pixel) - min(pixel) >= 60


# The deviation bar's green, which only the meters show: red and blue up to 120, green from 150.
GREEN = ((0, 120), (150, 255), (0, 120))


def near(pixel, colour):
    return all(abs(a - b) <= 6 for a, b in zip(pixel, colour))


class Strip:
    """The receiver panel's meters on the main window: a box around the pixels of the meters' own
    colours once they move."""

    def __init__(self, display, wid):
        self.display, self.wid, self.box = display, wid, None

    def pixels(self):
        left, top, width, height = self.box
        # Only the box's rows are read.
        image = self.display.grab(self.wid, rows=(top, top + height))
        rows = image.crop(left, 0, width, image.height)
        return [tuple(row[i:i + 3]) for row in rows for i in range(0, len(row), 3)]

    def find(self):
        image = self.display.grab(self.wid)
        # The deviation bar's green is the meters' alone; the RF bars stand left of it in the same row.
        spots = [(x, y) for y in range(image.height) for first, last in image.runs(y, 0, image.width, GREEN)
                 for x in range(first, last + 1)]
        if len(spots) < 20:
            return False
        xs, ys = [x for x, _ in spots], [y for _, y in spots]
        left, top = max(0, min(xs) - 110), max(0, max(ys) - 70)
        self.box = (left, top, min(image.width, max(xs) + 4) - left, min(image.height, max(ys) + 2) - top)
        return True

    def state(self):
        """"current", "stale", "offline" or "other", from the box's pixels; the last pixels seen coloured
        are remembered to tell a greyed meter from an emptied one."""
        pixels = self.pixels()
        lit = [i for i, p in enumerate(pixels) if colourful(p)]
        if len(lit) >= 30:
            self.lit = lit
            return "current"
        # Covered: the cover's dark colour nearly everywhere, the word "OFFLINE" on it.
        background = max(set(pixels), key=pixels.count)
        if max(background) <= 0x40 and sum(near(p, background) for p in pixels) >= len(pixels) * 0.85:
            return "offline"
        # Greyed: nothing coloured left, and the bars stay where they were lit (apart from the
        # panel's own colour, the one most pixels have).
        kept = [i for i in self.lit if not colourful(pixels[i]) and not near(pixels[i], background)]
        if not any(colourful(p) for p in pixels) and len(kept) >= len(self.lit) * 0.8:
            return "stale"
        return "other"

    def wait(self, wanted, seconds):
        """Seconds until the state is `wanted` (None when it is not within `seconds`)."""
        start = time.monotonic()
        found = wait_until(lambda: self.state() == wanted, seconds, 0.05)
        return time.monotonic() - start if found else None

    def shot(self, shots, name):
        if shots:
            left, top, width, height = self.box
            # The whole strip: up to its header above the meters and its footer below.
            x, y, _, _ = self.display.geometry(self.wid)
            box = (x + max(0, left - 10), y + max(0, top - 390), width + 30, min(top, 390) + height + 80)
            self.display.grab().write_png(shots / name, box)


def session():
    uuid, record = channel(1)
    record["name"] = leaf("config", 4, "Lead Vox")
    record["txId"] = leaf("config", 4, "")
    record["rxId"] = leaf("config", 4, DEVICE_ID)
    record["rxChannelNumber"] = leaf("config", 4, "1")
    content = {store: {} for store in SESSION_KEYS}
    content["channelStore"]["channelInventory"] = {uuid: record}
    return content


def main():
    run = check_run(sys.argv[1:])
    if run is None:
        return SKIP
    checks = Checks()
    shots = run.shots
    if shots:
        shots.mkdir(parents=True, exist_ok=True)
    receiver = subprocess.Popen([sys.executable, str(RECEIVER), "--ip", "192.168.0.2", "--id", RECEIVER_ID],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        checks.expect(receiver.stdout.readline().strip() == "READY", "the scripted receiver is ready")
        with XDisplay(1920, 1080) as x, Home() as home:
            show = home.path / "show.tps"
            show.write_text(json.dumps(session()), encoding="utf-8")
            data_file(home).write_text(naming(show))
            settings = home.after_first_run()
            settings["MainWindow"] = window_setting(MAIN_WINDOW)
            home.write_settings(settings)
            app = App(x, home, [run.binary])
            try:
                main_window = x.wait_window("show.tps")
                if not checks.expect(main_window is not None and x.drawn(main_window), "the session opens"):
                    print(app.log()[-4000:])
                    return 1
                strip = Strip(x, main_window)
                if not checks.expect(wait_until(strip.find, interval=0.5), "the receiver's meters move on the strip"):
                    return 1
                strip.lit = []
                checks.expect(strip.wait("current", 10) is not None, "the meters show in their colours")
                strip.shot(shots, "live-strip-current.png")

                receiver.send_signal(signal.SIGSTOP)
                stale = strip.wait("stale", 9)
                checks.expect(stale is not None, "stopped, the meters turn grey and keep their bars before the "
                              "receiver is taken for gone" + (f" (after {stale:.2f} s)" if stale else ""))
                strip.shot(shots, "live-strip-stale.png")
                receiver.send_signal(signal.SIGCONT)
                back = strip.wait("current", 10)
                checks.expect(back is not None, "going on, the meters take their colours again"
                              + (f" (after {back:.2f} s)" if back else ""))

                receiver.send_signal(signal.SIGSTOP)
                stopped = time.monotonic()
                stale = strip.wait("stale", 9)
                checks.expect(stale is not None, "stopped again, the meters turn grey"
                              + (f" (after {stale:.2f} s)" if stale else ""))
                offline = strip.wait("offline", 60)
                checks.expect(offline is not None, "at the receiver's timeout its panel is covered as offline"
                              + (f" ({time.monotonic() - stopped:.1f} s after the stop)" if offline else ""))
                strip.shot(shots, "live-strip-offline.png")
            finally:
                code = app.stop()
                expect_no_qml_faults(checks, app.log() + app.log_files(), "the run")
                checks.expect(code == 0, f"the application ends cleanly (exit code {code})")
    finally:
        receiver.send_signal(signal.SIGCONT)
        receiver.kill()
        receiver.wait()
    return checks.result("app_stale_meters")


if __name__ == "__main__":
    sys.exit(main())
