#!/usr/bin/python3
"""Device controls during a rehearsal, on the release binary under Xvfb with openbox, with the
independent receiver fakes (tests/receivers/axient/scripted_axient_receiver.py and
tests/receivers/em373x/scripted_receiver.py) inside the network sandbox. Judged by what the fakes
receive (their "RX" lines), by the screen's pixels (where a slider's handle stands, the notice at the
main window's bottom edge) and by the application's log (no QML warning).

A session of two channels on their strips' Settings tab: "Stage" on channel 1 of the Axient fake
("Rack 1", its gain at 12 dB: AUDIO_GAIN 030 on the wire, which carries the gain plus 18), "Booth" on
channel 1 of the EM373x fake.

- The Axient gain shown is the fake's, at start, after the fake is restarted and after the
  application is restarted on that tab; a click on the handle, without a move, sends nothing.
- A gain dragged 1 s after the Axient fake stopped answering (SIGSTOP, its link left open) is not
  confirmed: the person is told at the main window's edge and the slider is back at 12 dB, or the
  receiver, answering no keep-alive, is shown gone; the fake, killed and started again, gets no gain.
- The same 1 s after the EM373x fake was killed: told, and the receiver found again shows its own
  gain; the fake started again gets no change of its settings.
- The EM373x strip on its Home tab, the fake stopped (SIGSTOP): the meters are drawn as not current
  (no colour, their bars kept), and then the panel shows OFFLINE, not before the receiver's removal
  timeout (10 s after the stop at the earliest).

Then, with the simulated installation (two network gateways) and the Connected Gateways window open:
- the simulator stopped (SIGSTOP, its links left open): both gateways, with their channel pickers,
  leave the window, not before 9 s (three unanswered keep-alives), and come back after SIGCONT. With SCREENSHOT_DIR, that
  window and Connected Transmitters after the loss are saved there as gateway-lost.png.

A gain is read from where the slider's handle stands on its rail (to about half a dB); what was
sent is read from the fakes, once they have got the application's later periodic requests, which
come after anything sent before them. A machine under load only makes things happen later: the
checks hold the product's timers to their earliest moments (10 s, 9 s) and print how long each took;
how late they may come at the latest (meters stale within 2 s, a receiver gone within 15 s, a
gateway within 12 s) is judged by the tests that drive the clock themselves. Every other wait only
catches a hang.

Usage: app_device_controls.py TESSAPHON [SCREENSHOT_DIR] --sim TESSAPHON_SIM
"""
import json
import signal
import struct
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from xharness import (  # noqa: E402
    ROOT, SKIP, WAIT_S, App, Checks, Home, XDisplay, check_run, colour_runs, expect_clean_end, near, wait_until,
    window_setting)
from session_files import channel, data_file, leaf, naming, session_of_channels  # noqa: E402

MAIN_WINDOW = (0, 0, 1300, 850)
AXIENT_FAKE = ROOT / "tests" / "receivers" / "axient" / "scripted_axient_receiver.py"
EM373X_FAKE = ROOT / "tests" / "receivers" / "em373x" / "scripted_receiver.py"
# The fakes' addresses in the sandbox; the Axient fake's heartbeats go to the discovery group.
AXIENT_ARGS = ["--host", "192.168.0.2", "--port", "2202", "--model", "AD4D-A",
               "--heartbeat", "239.255.254.253:8427", "--heartbeat-ms", "200", "--device-id", "Rack 1"]
# 12 dB: the wire carries the gain plus 18.
AXIENT_WIRE_GAIN = 30
AXIENT_GAIN_DB = 12
AXIENT_GAIN_RANGE = (-18, 42)
AXIENT_DEVICE_ID = "Rack 1"
# The EM373x fake announces ID 0a1b2c3d4e5f; its Device ID is named after the last six digits.
EM373X_DEVICE_ID = "EM373-3D4E5F"
EM373X_GAIN_RANGE = (-10, 18)
# The fake's gain at start: 10 on the wire, which carries the gain plus 10.
EM373X_GAIN_DB = 0
# A configuration request of channel 1 of the EM373x fake, and where a set differs from a query.
EM373X_CONFIG_REQUEST = 0x06120601
EM373X_QUERY_FLAG = 31 + 315
LINK_ID = 1234
# The grid's strips at that window size, in client coordinates: the left and right edge of each
# strip's receiver panel (where the grid places the two channels) and the rows its settings take.
STRIPS = {"Booth": (95, 222), "Stage": (253, 380)}
RX_PANEL_ROWS = (450, 612)
HANDLE_INSIDE = (0, 0, 0)
RING_EDGE = (0, 0, 0)
RING_COLOUR = (0, 175, 239)
# The Home tab's button of the EM373x strip, in client coordinates.
BOOTH_HOME_TAB = (116, 203)
# The receiver's removal timeout: the earliest it is taken for gone after its last datagram.
OFFLINE_NOT_BEFORE_S = 10
EM373X_SCAN_PERIOD_S = 5
# How far a drag moves the handle: some ten steps of the gain.
DRAG_PX = 18
# The simulated installation, and the Connected Gateways window beside the main window: its rows
# (their colour, a column through them, the top of the list).
GATEWAYS = 2
GATEWAY_WINDOW = (0, 600, 960, 300)
TRANSMITTER_WINDOW = (0, 0, 1400, 560)
GATEWAY_MAIN_WINDOW = (1420, 0, 480, 600)
GATEWAY_ROW = (0x26, 0x26, 0x26)
GATEWAY_ROW_X = 120
GATEWAY_LIST_TOP = 130
# The earliest a stopped gateway is shown lost: three unanswered keep-alives of 3 s.
LOST_NOT_BEFORE_S = 9
SCAN_PERIOD_S = 3


class Fake:
    """A receiver fake in a process of its own; its output lines go to a file in the home folder."""

    def __init__(self, home, script, args, name):
        self.path = home.path / f"{name}-{time.monotonic_ns()}.out"
        self._out = open(self.path, "w")
        self.process = subprocess.Popen(["/usr/bin/python3", str(script), *args], stdin=subprocess.PIPE,
                                        stdout=self._out, stderr=subprocess.STDOUT, start_new_session=True)

    def lines(self):
        return self.path.read_text(errors="replace").splitlines()

    def received(self):
        """Every command or datagram it got so far, in order."""
        return [line[3:] for line in self.lines() if line.startswith("RX ")]

    def signal(self, number):
        self.process.send_signal(number)

    def end(self):
        """Ends it at once, stopped or not (as a receiver that loses power)."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self._out.close()


def start_axient(home):
    fake = Fake(home, AXIENT_FAKE, AXIENT_ARGS + ["--audio-gain", str(AXIENT_WIRE_GAIN)], "axient")
    wait_until(lambda: any(line.startswith("PORT ") for line in fake.lines()))
    return fake


def start_em373x(home):
    fake = Fake(home, EM373X_FAKE, [], "em373x")
    wait_until(lambda: "READY" in fake.lines())
    return fake


def em373x_sets(fake):
    """The configuration requests of channel 1 that change something (a query carries a flag)."""
    sets = []
    for line in fake.received():
        data = bytes.fromhex(line.split()[-1])
        if len(data) > EM373X_QUERY_FLAG and struct.unpack_from("<I", data)[0] == EM373X_CONFIG_REQUEST \
                and data[EM373X_QUERY_FLAG] != 1:
            sets.append(line)
    return sets


def write_session(home):
    """Two channels on the Settings tab, one per fake, and a session link ID (no link popup)."""
    content = session_of_channels(0)
    channels = {}
    for n, (name, device_id) in enumerate((("Stage", AXIENT_DEVICE_ID), ("Booth", EM373X_DEVICE_ID))):
        uuid, record = channel(n)
        record["name"]["value"] = name
        record["txId"]["value"] = ""
        record["rxId"]["value"] = device_id
        record["rxChannelNumber"]["value"] = "1"
        record["uiTabIndex"]["value"] = 1
        channels[uuid] = record
    content["channelStore"]["channelInventory"] = channels
    content["transmitterStore"]["transmitterStore"] = {
        "storeId": leaf("property", 4, "transmitterStore"), "storeVersion": leaf("property", 1, 1),
        "linkId": leaf("config", 2, LINK_ID)}
    show = home.path / "show.tps"
    show.write_text(json.dumps(content), encoding="utf-8")
    data_file(home).write_text(naming(show), encoding="utf-8")
    settings = home.after_first_run()
    settings["MainWindow"] = window_setting(MAIN_WINDOW)
    home.write_settings(settings)


class Slider:
    """A strip's gain slider in a picture of the main window: the rail's ends and the handle's, in
    client coordinates; `position` is where the handle stands from 0 (left) to 1 (right). None of it
    is found while the slider shows no value (a dash, no handle) or the panel is covered (OFFLINE).

    The rail is the run of colours other than the panel's, a row long, that holds the handle's black
    inside and the fill's and the bare rail's colours; the handle is what lies between those two."""

    def __init__(self, image, strip):
        left, right = STRIPS[strip]
        top, bottom = RX_PANEL_ROWS
        self.handle = None
        counts = image.colours(left, top, right, bottom, 3)
        panel = counts.most_common(1)[0][0]
        rows = []
        for y in range(top, bottom):
            for first, last in runs(image, y, left, right, panel):
                colours = image.colours(first, y, last + 1, y + 1)
                black = colours.get(HANDLE_INSIDE, 0)
                if last - first >= 40 and 4 <= black <= 40 and max(n for c, n in colours.items()
                                                                    if c != HANDLE_INSIDE) >= 10:
                    rows.append((y, first, last))
        if not rows:
            return
        self.y, first, last = rows[len(rows) // 2]
        # The focus ring, while the slider has the keys from the keyboard, runs on from the rail's
        # ends: a dark line, the highlight colour and a dark line on either side.
        first += ring_across(image, self.y, first, 1)
        last -= ring_across(image, self.y, last, -1)
        self.rail = (first, last)
        inside = [x for x in range(first, last + 1) if image.pixel(x, self.y) == HANDLE_INSIDE]
        handle_left, handle_right = inside[0], inside[-1]
        fill = image.colours(first, self.y, handle_left, self.y + 1).most_common(1)
        bare = image.colours(handle_right + 1, self.y, last + 1, self.y + 1).most_common(1)
        ends = {colour for colour, _ in fill + bare}
        while handle_left > first and image.pixel(handle_left - 1, self.y) not in ends:
            handle_left -= 1
        while handle_right < last and image.pixel(handle_right + 1, self.y) not in ends:
            handle_right += 1
        self.handle = (handle_left, handle_right)

    def known(self):
        return self.handle is not None

    def position(self):
        travel = (self.rail[1] - self.rail[0]) - (self.handle[1] - self.handle[0])
        return (self.handle[0] - self.rail[0]) / travel if travel > 0 else None

    def centre(self):
        return ((self.handle[0] + self.handle[1]) // 2, self.y)


def ring_across(image, y, x, step):
    """The width of a focus ring's side that row y crosses from x on in the direction of step (its
    dark edge, the highlight colour, its dark edge, each a few pixels wide at the window's scale), or
    0 where none starts at x."""
    width = 0
    for colour, most in ((RING_EDGE, 3), (RING_COLOUR, 5), (RING_EDGE, 3)):
        run = 0
        while run < most and image.pixel(x + step * (width + run), y) == colour:
            run += 1
        if run == 0:
            return 0
        width += run
    return width


def runs(image, y, left, right, panel):
    """The runs of colours other than `panel` along row y from left to right, as (first, last)."""
    return image.runs(y, left, right, near(panel), inside=False)


def shown_gain(x, main, strip, low, high):
    """The gain the strip's slider shows, in dB from its range, or None while it shows none."""
    slider = Slider(x.grab(main), strip)
    if not slider.known() or slider.position() is None:
        return None
    return low + slider.position() * (high - low)


NOTICE_BORDER = (0x00, 0x69, 0xB1)
# How far above the window's bottom edge a notice may reach, in pixels.
NOTICE_BAND = 160


def notice_shown(image):
    """Whether a notice stands at the bottom edge of the main window: a box some hundreds of
    pixels wide with the brand colour's border and a line of light text inside."""
    border = near(NOTICE_BORDER, 0x18)
    top = max(0, image.height - NOTICE_BAND)
    edges = [y for y in range(top, image.height)
             if any(last - first >= 150 for first, last in image.runs(y, 0, image.width, border))]
    if len(edges) < 2:
        return False
    upper, lower = edges[0], edges[-1]
    if lower - upper < 20:
        return False
    # Light: each of red, green and blue above 0xC0, counted at every second pixel.
    light = ((0xC1, 0xFF),) * 3
    light_rows = sum(1 for y in range(upper + 1, lower) if image.mask(y, 0, image.width, light)[0::2].count(1) >= 10)
    return light_rows >= 6


class Run:
    def __init__(self, x, home, binary, checks):
        self.x, self.home, self.binary, self.checks = x, home, binary, checks
        self.app = None
        self.main = None
        self.origin = (0, 0)
        self.logs = []

    def start_app(self, what):
        self.app = App(self.x, self.home, [self.binary])
        self.main = self.x.wait_window("show.tps")
        ok = self.checks.expect(self.main is not None and self.x.drawn(self.main),
                                f"{what}: the session show.tps opens")
        if ok:
            self.origin = self.x.geometry(self.main)[:2]
        else:
            # What there is to know when it did not: the process, the windows, the last of its logs.
            state = "runs" if self.app.running() else f"ended with exit code {self.app.process.returncode}"
            print(f"{what}: the application {state}; windows: {[title for _, title in self.x.windows()]}",
                  flush=True)
            print((self.app.log_files() + self.app.log())[-6000:], flush=True)
        return ok

    def stop_app(self):
        code = self.app.stop()
        self.logs.append(self.app.log_files() + self.app.log())
        return code

    def gain(self, strip):
        low, high = AXIENT_GAIN_RANGE if strip == "Stage" else EM373X_GAIN_RANGE
        return shown_gain(self.x, self.main, strip, low, high)

    def wait_gain(self, strip, condition, seconds=WAIT_S):
        """Waits until the strip's slider shows a gain that `condition` takes; returns the last read."""
        last = [None]

        def read():
            last[0] = self.gain(strip)
            return last[0] is not None and condition(last[0])
        wait_until(read, seconds, 0.25)
        return last[0]

    def expect_gain(self, strip, expected, what):
        gain = self.wait_gain(strip, lambda g: abs(g - expected) < 1)
        self.checks.expect(gain is not None and abs(gain - expected) < 1,
                           f"{what}: the slider shows {expected} dB (read {gain_text(gain)})")
        return gain

    def handle_spot(self, strip):
        slider = Slider(self.x.grab(self.main), strip)
        if not slider.known():
            return None
        cx, cy = slider.centre()
        # Where the window is now: the window manager may have moved it since it opened.
        self.origin = self.x.geometry(self.main)[:2]
        return (self.origin[0] + cx, self.origin[1] + cy)

    def click_handle(self, strip, what):
        spot = self.handle_spot(strip)
        if not self.checks.expect(spot is not None, f"{what}: the handle is found"):
            return False
        # The keys that follow go to the main window: it is made the active one first, as a person's
        # click makes it (on a loaded machine two keys once reached nothing).
        self.checks.expect(self.x.activate_and_wait(self.main), f"{what}: the main window is active")
        self.x.click(*spot)
        # The pointer leaves the slider, so that its tool tip does not cover the strip.
        self.x.xdotool("mousemove", "--sync", self.origin[0] + 700, self.origin[1] + 700)
        return True

    def drag_handle(self, strip, pixels, what):
        spot = self.handle_spot(strip)
        if not self.checks.expect(spot is not None, f"{what}: the handle is found"):
            return False
        x, y = spot
        self.x.xdotool("mousemove", "--sync", x, y, "mousedown", 1)
        for step in range(1, 7):
            self.x.xdotool("mousemove", "--sync", x + pixels * step // 6, y)
            time.sleep(0.05)
        self.x.xdotool("mouseup", 1)
        self.x.xdotool("mousemove", "--sync", self.origin[0] + 700, self.origin[1] + 700)
        return True

    def expect_dragged(self, strip, reported, what):
        """The slider shows the person's gain, some dB above the reported one, while it waits."""
        gain = self.gain(strip)
        self.checks.expect(gain is not None and gain > reported + 3,
                           f"{what}: the slider shows the gain dragged to (read {gain_text(gain)})")

    def expect_no_gain_set(self, fake, since, what, keepalives=2):
        """No gain reaches the Axient fake from its `since`th command on: judged once it has got
        `keepalives` more of the application's periodic queries, which the link carries after
        anything sent before them."""
        def later():
            return [line for line in fake.received()[since:] if "GET DEVICE_ID" in line]
        self.checks.expect(wait_until(lambda: len(later()) >= keepalives),
                           f"{what}: the fake gets the application's periodic queries after it")
        sets = [line for line in fake.received()[since:] if "SET 1 AUDIO_GAIN" in line]
        self.checks.expect(not sets, f"{what}: no gain is sent to the fake ({sets[:3]})")

    def wait_notice(self, seconds=WAIT_S):
        """Waits for the notice at the main window's edge; the picture that shows it, or None."""
        found = [None]

        def look():
            image = self.x.grab(self.main)
            if notice_shown(image):
                found[0] = image
            return found[0]
        wait_until(look, seconds, 0.2)
        return found[0]


def gain_text(gain):
    return "nothing" if gain is None else f"{gain:.1f} dB"


def axient_shown_and_click(run, fake, what):
    """The Axient gain shown is the fake's; a click on its handle sends nothing."""
    run.expect_gain("Stage", AXIENT_GAIN_DB, what)
    before = len(fake.received())
    if run.click_handle("Stage", f"{what}, a click on the handle"):
        run.expect_no_gain_set(fake, before, f"{what}, a click on the handle")
        gain = run.gain("Stage")
        run.checks.expect(gain is not None and abs(gain - AXIENT_GAIN_DB) < 1,
                          f"{what}, a click on the handle: it still shows {AXIENT_GAIN_DB} dB "
                          f"(read {gain_text(gain)})")


def meters_state(image, strip):
    """"current" (the meters in their colours), "stale" (no colour left, the bars kept), "offline"
    (the panel covered: one dark colour nearly everywhere) or "other", from the receiver panel."""
    left, right = STRIPS[strip]
    top, bottom = RX_PANEL_ROWS
    counts = image.colours(left, top, right, bottom)
    total = sum(counts.values())
    colourful = sum(n for pixel, n in counts.items() if max(pixel) - min(pixel) >= 60)
    if colourful >= 30:
        return "current"
    if counts.most_common(1)[0][1] >= 0.85 * total:
        return "offline"
    return "stale" if colourful == 0 else "other"


def stopped_meters(run, fake, checks):
    """The EM373x strip on its Home tab while its fake is stopped: not current, then offline."""
    x = run.x
    x.click(run.origin[0] + BOOTH_HOME_TAB[0], run.origin[1] + BOOTH_HOME_TAB[1])
    x.xdotool("mousemove", "--sync", run.origin[0] + 700, run.origin[1] + 700)

    def state():
        return meters_state(x.grab(run.main), "Booth")
    if not checks.expect(wait_until(lambda: state() == "current"),
                         "the EM373x strip's Home tab shows its meters in their colours"):
        return
    # The receiver is taken for gone at the first scan 10 s after its last datagram, 10 to 15 s
    # after it stops by the phase of the scans; stopped right after a scan it would be 15 s and the
    # time the removal takes to show. The fake says when a scan's query reaches it: it is stopped
    # half a period later.
    queries = fake.lines().count("QUERY")
    wait_until(lambda: fake.lines().count("QUERY") > queries, interval=0.05)
    time.sleep(EM373X_SCAN_PERIOD_S / 2)
    fake.signal(signal.SIGSTOP)
    start = time.monotonic()
    stale = seconds_until(lambda: state() == "stale")
    checks.expect(stale is not None,
                  f"the EM373x fake stopped: its meters are drawn as not current "
                  f"({f'not within {WAIT_S} s' if stale is None else f'after {stale:.1f} s'})")
    offline = wait_until(lambda: state() == "offline", interval=0.1)
    taken = time.monotonic() - start
    checks.expect(offline and taken >= OFFLINE_NOT_BEFORE_S,
                  f"the EM373x fake stopped: its panel shows OFFLINE at the receiver's timeout, not before "
                  f"{OFFLINE_NOT_BEFORE_S} s after the stop "
                  f"({f'not within {WAIT_S} s' if not offline else f'after {taken:.1f} s'})")


def gateway_rows(x, wid):
    image = x.grab(wid)
    return len(colour_runs(image, GATEWAY_ROW_X, GATEWAY_LIST_TOP, image.height, GATEWAY_ROW))


def expect_back_or_gone(run, checks, strip, db, what):
    """A change not applied is told when its request expires or when the receiver is taken for gone
    (a receiver that answers no keep-alive is), whichever comes first: the strip's slider then shows
    the reported gain `db`, or the panel is covered."""
    shown = [None]

    def back():
        shown[0] = run.gain(strip)
        return shown[0] is None or abs(shown[0] - db) < 1
    checks.expect(wait_until(back, interval=0.25),
                  f"{what}: the slider shows {db} dB, or the receiver is shown gone (read {gain_text(shown[0])})")


def seconds_until(condition, limit=WAIT_S):
    """Seconds until `condition` holds, polled every 0.1 s; None when it does not within `limit`."""
    start = time.monotonic()
    return time.monotonic() - start if wait_until(condition, limit, 0.1) else None


def write_list_window_settings(home):
    """Settings that open Connected Gateways and Connected Transmitters at start-up, at their places."""
    settings = home.after_first_run()
    settings["windowStartupStates"]["gateway"] = "true"
    settings["windowStartupStates"]["connectedTransmitters"] = "true"
    settings["GatewayList"] = window_setting(GATEWAY_WINDOW)
    settings["TransmitterList"] = window_setting(TRANSMITTER_WINDOW)
    settings["MainWindow"] = window_setting(GATEWAY_MAIN_WINDOW)
    home.write_settings(settings)


def stopped_gateways(x, binary, sim, shots, checks):
    """The simulated installation stopped and continued, the Connected Gateways window watched."""
    with Home() as home:
        write_list_window_settings(home)
        app = App(x, home, [binary])
        simulator = None
        try:
            wid = x.wait_window("Connected Gateways")
            if not checks.expect(wid is not None and x.drawn(wid), "the Connected Gateways window opens"):
                return app.log_files() + app.log()
            # Started once the application scans, so that its gateways are listed at a scan.
            simulator = App(x, home, [sim, "--gateways", str(GATEWAYS), "--transmitters", "4"])
            checks.expect(wait_until(lambda: gateway_rows(x, wid) == GATEWAYS),
                          f"the window lists the simulator's {GATEWAYS} gateways")
            # Gateways are listed at a scan, and a gateway is lost at the fourth scan after it
            # stops: 9 to 12 s later by the phase of the scans. Stopped half a period after a scan,
            # it is lost some 10.5 s later, and never before 9 s.
            time.sleep(SCAN_PERIOD_S / 2)
            simulator.process.send_signal(signal.SIGSTOP)
            lost = seconds_until(lambda: gateway_rows(x, wid) == 0)
            checks.expect(lost is not None and lost >= LOST_NOT_BEFORE_S,
                          f"the simulator stopped: its gateways leave the window, not before {LOST_NOT_BEFORE_S} s "
                          f"({f'not within {WAIT_S} s' if lost is None else f'after {lost:.1f} s'})")
            if shots and lost is not None:
                # Both windows once the transmitters, not heard for 10 s, are out of range too.
                time.sleep(2)
                shots.mkdir(parents=True, exist_ok=True)
                frames = [x.frame(w) for w in (wid, x.window("Connected Transmitters")) if w]
                left, top = max(0, min(f[0] for f in frames)), max(0, min(f[1] for f in frames))
                right = min(x.width, max(f[0] + f[2] for f in frames))
                bottom = min(x.height, max(f[1] + f[3] for f in frames))
                x.grab().write_png(shots / "gateway-lost.png", (left, top, right - left, bottom - top))
            simulator.process.send_signal(signal.SIGCONT)
            found = seconds_until(lambda: gateway_rows(x, wid) == GATEWAYS)
            checks.expect(found is not None,
                          f"the simulator going on: its gateways are listed again "
                          f"({f'not within {WAIT_S} s' if found is None else f'after {found:.1f} s'})")
        finally:
            code = app.stop()
            if simulator:
                simulator.process.send_signal(signal.SIGCONT)
                simulator.stop()
        checks.expect(code == 0, f"the application ends on SIGTERM with exit code {code}")
        return app.log_files() + app.log()


def main():
    run_args = check_run(sys.argv[1:], sim_needed=True)
    if run_args is None:
        return SKIP
    binary = run_args.binary
    checks = Checks()
    with XDisplay(1920, 1080) as x, Home() as home:
        write_session(home)
        run = Run(x, home, binary, checks)
        axient = start_axient(home)
        em373x = start_em373x(home)
        try:
            if not run.start_app("start"):
                return 1
            # The gain of the Axient receiver, at start, after the receiver is restarted and after the
            # application is restarted on the tab.
            axient_shown_and_click(run, axient, "at start")
            axient.end()
            checks.expect(wait_until(lambda: run.gain("Stage") is None),
                          "the Axient fake ended: its strip shows no gain")
            axient = start_axient(home)
            axient_shown_and_click(run, axient, "the Axient fake restarted")
            run.stop_app()
            if not run.start_app("the application restarted"):
                return 1
            axient_shown_and_click(run, axient, "the application restarted on the Settings tab")

            # A drag 1 s after the Axient receiver stopped answering.
            what = "a drag 1 s after the Axient fake stopped"
            axient.signal(signal.SIGSTOP)
            time.sleep(1)
            if run.drag_handle("Stage", DRAG_PX, what):
                run.expect_dragged("Stage", AXIENT_GAIN_DB, what)
                checks.expect(run.wait_notice() is not None, f"{what}: the person is told at the main window's edge")
                expect_back_or_gone(run, checks, "Stage", AXIENT_GAIN_DB, what)
            axient.end()
            axient = start_axient(home)
            run.expect_gain("Stage", AXIENT_GAIN_DB, f"{what}: the fake started again")
            run.expect_no_gain_set(axient, 0, f"{what}: the fake started again")

            # A drag 1 s after the EM373x receiver was killed.
            what = "a drag 1 s after the EM373x fake was killed"
            run.expect_gain("Booth", EM373X_GAIN_DB, "the EM373x fake")
            em373x.end()
            time.sleep(1)
            if run.drag_handle("Booth", DRAG_PX, what):
                run.expect_dragged("Booth", EM373X_GAIN_DB, what)
                checks.expect(run.wait_notice() is not None, f"{what}: the person is told at the main window's edge")
                expect_back_or_gone(run, checks, "Booth", EM373X_GAIN_DB, what)
            em373x = start_em373x(home)
            run.expect_gain("Booth", EM373X_GAIN_DB, f"{what}: the fake started again")
            count = len(em373x.received())
            checks.expect(wait_until(lambda: len(em373x.received()) >= count + 10),
                          f"{what}: the fake started again keeps getting the application's requests")
            sets = em373x_sets(em373x)
            checks.expect(not sets, f"{what}: the fake started again gets no change of its settings ({sets[:2]})")

            # The EM373x receiver's meters when it stops sending.
            stopped_meters(run, em373x, checks)
        finally:
            code = run.stop_app() if run.app else 0
            axient.end()
            em373x.end()
        logs = "".join(run.logs)
        logs += stopped_gateways(x, binary, run_args.sim, run_args.shots, checks)
        expect_clean_end(checks, code, logs)
    return checks.result("app_device_controls")


if __name__ == "__main__":
    sys.exit(main())
