#!/usr/bin/python3
"""Drives scripts/soak: a show-length run of the release app with the interface drawn.

A virtual 1920x1080 screen with openbox (the shared X harness), the simulated installation
(`tessaphon-sim --gateways G --transmitters T`), and the release app in a fresh home folder whose last
session holds C channels on the first C transmitters, its main window filling the screen, and the
Connected Transmitters window open and scrolled to the middle of its list. Every sample period the
resident memory (the mean of readings once a second) and the cores used by both processes (and by the app's GUI thread, which takes every
device report: when it is busy all the time, reports wait for it, merged one per transmitter) are written
to a CSV file. At the end the app
is ended with SIGTERM, as at log-out, and a table of the samples, the memory growth per hour over the
second half, the warnings in the app's log, the devices found and lost, and the exit code are printed.
The run fails when the transmitters are not all found, when the app's RSS over the second half trends
(least squares) to grow within SHOW_HOURS by more than GROWTH_LIMIT_PERCENT of what it was at the half's
start (the growth from the half's start to its end is printed beside it, and the bound), or when the
app does not exit with 0.

With `--reopen N` it measures instead whether windows give their memory back: each of the
Connected Transmitters window (the side bar's TX button), the Show Configuration window (the side
bar's configuration button) and the RSSI monitor (the first channel strip's signal bars) is opened as a
person does and closed with Alt+F4, N times, and the app's RSS is read after each close. Over the
last half of the times it may grow by no more than the first opening cost (RSS with the window open
the first time less RSS before it).

Usage: soak.py APP SIMULATOR [--minutes N] [--gateways G] [--transmitters T] [--channels C]
               [--renderer R] [--csv FILE] [--sample-seconds S] [--reopen N [--window W]...]
"""
import argparse
import csv
import math
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from render_load import cpu_seconds, log_text, memory_mib, thread_seconds, write_session  # noqa: E402
from xharness import App, Home, XDisplay, wait_until  # noqa: E402

# Where the Connected Transmitters window stands, so its scroll bar is found without looking.
LIST_WINDOW = (260, 140, 1400, 760)
# The list's scroll bar runs down the window's right edge, between the column headers and the
# buttons at the bottom.
SCROLL_BAR_X_FROM_RIGHT = 27
SCROLL_BAR_TOP = 140
SCROLL_BAR_BOTTOM_FROM_BOTTOM = 75
# What opens each window, in the main window's client area (which fills the screen), and its title.
MAIN_TITLE = re.compile(r"^live\.tps")
LIST_TITLE = "Connected Transmitters"
REOPEN_WINDOWS = {
    "transmitters": (LIST_TITLE, "SIDE_TX"),
    "configuration": ("Show Configuration", "SIDE_CONFIG"),
    "rssi": (re.compile(r"^(\d+: |TX: unknown)"), "STRIP_SIGNAL_BARS"),
}
# Screen points with the main window maximised on 1920x1080 at the default zoom: the side bar's TX and
# configuration buttons, and the signal bars of the first channel strip's transmitter panel.
CLICK_POINTS = {
    "SIDE_TX": (36, 233),
    "SIDE_CONFIG": (36, 359),
    "STRIP_SIGNAL_BARS": (205, 396),
}


# What the app's RSS may grow over a show day, as the second half of a run foretells it by its trend: by
# then the installation is found and the windows hold what they show, so what grows is kept without
# end. The trend and not the half's two ends: a slow steady leak hides in the noise between two
# samples an hour apart, and one sample high or low at either end would decide alone.
SHOW_HOURS = 10
GROWTH_LIMIT_PERCENT = 2.0


def half_slope(samples, key):
    """RSS growth per hour (kB/h) over the second half of the samples, by least squares."""
    half = samples[len(samples) // 2:]
    if len(half) < 2:
        return float("nan")
    xs = [s["seconds"] / 3600 for s in half]
    ys = [s[key] for s in half]
    mean_x, mean_y = sum(xs) / len(xs), sum(ys) / len(ys)
    spread = sum((x - mean_x) ** 2 for x in xs)
    return sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / spread if spread else float("nan")


def judge_growth(samples, key="app_rss_kb"):
    """What the second half of the samples tells of the memory under `key` (kB): its first and last
    values, the growth between them, the least-squares trend (kB/h), that trend over SHOW_HOURS (kB),
    the bound it is held to (GROWTH_LIMIT_PERCENT of the first value, kB) and whether it held. A half
    too short for a trend (fewer than two samples, or all at one time) does not hold."""
    half = samples[len(samples) // 2:]
    start = half[0][key] if half else 0
    end = half[-1][key] if half else 0
    trend = half_slope(samples, key)
    projected = trend * SHOW_HOURS
    bound = start * GROWTH_LIMIT_PERCENT / 100
    return {"start": start, "end": end, "grown": end - start, "trend": trend, "projected": projected,
            "bound": bound, "held": projected <= bound}  # False when the trend is NaN


def scroll_to_middle(x, wid):
    """Drags the list's scroll bar handle from the top of its track to the track's middle."""
    left, top, width, height = x.geometry(wid)
    bar_x = left + width - SCROLL_BAR_X_FROM_RIGHT
    track_top, track_bottom = top + SCROLL_BAR_TOP, top + height - SCROLL_BAR_BOTTOM_FROM_BOTTOM
    x.xdotool("mousemove", "--sync", bar_x, track_top + 8, "mousedown", 1)
    for y in range(track_top + 8, (track_top + track_bottom) // 2, 20):
        x.xdotool("mousemove", "--sync", bar_x, y)
        time.sleep(0.02)
    x.xdotool("mousemove", "--sync", bar_x, (track_top + track_bottom) // 2, "mouseup", 1)
    x.xdotool("mousemove", "--sync", left + width // 2, top + height // 2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("simulator")
    parser.add_argument("--minutes", type=float, default=120)
    parser.add_argument("--gateways", type=int, default=16)
    parser.add_argument("--transmitters", type=int, default=1000)
    parser.add_argument("--channels", type=int, default=64)
    parser.add_argument("--renderer")
    parser.add_argument("--csv")
    parser.add_argument("--sample-seconds", type=float, default=30)
    parser.add_argument("--screenshots", help="a folder for a picture of the screen at the start and at the end")
    parser.add_argument("--reopen", type=int, help="open and close each window this many times instead")
    parser.add_argument("--window", action="append", choices=sorted(REOPEN_WINDOWS),
                        help="a window for --reopen (default: all three)")
    parser.add_argument("--trim", action="store_true",
                        help="with --reopen, have the allocator give free heap back (through gdb) after "
                             "each window's last time: what stays is held, not fragmentation")
    args = parser.parse_args()
    if not 0 < args.channels <= args.transmitters:
        parser.error("--channels must be between 1 and --transmitters")
    csv_path = Path(args.csv or f"soak-{time.strftime('%Y%m%d-%H%M%S')}.csv").resolve()

    sim_log = tempfile.TemporaryFile("w+")
    simulator = subprocess.Popen([args.simulator, "--gateways", str(args.gateways), "--transmitters",
                                  str(args.transmitters)], stdout=sim_log, stderr=subprocess.STDOUT)

    def sim_ready():
        sim_log.seek(0)
        return "ready:" in sim_log.read()

    try:
        if not wait_until(lambda: sim_ready() or simulator.poll() is not None, 120) or not sim_ready():
            sim_log.seek(0)
            print("soak: the simulator did not get ready\n" + sim_log.read(), file=sys.stderr)
            return 1
        with XDisplay(1920, 1080) as x, Home() as home:
            settings = Home.after_first_run()
            if not args.reopen:
                settings["windowStartupStates"]["connectedTransmitters"] = "true"
            settings["MainWindow"] = {"x": 0, "y": 0, "width": x.width, "height": x.height}
            lx, ly, lw, lh = LIST_WINDOW
            settings["TransmitterList"] = {"x": lx, "y": ly, "width": lw, "height": lh}
            home.write_settings(settings)
            write_session(home, args.channels)
            app_args = [args.app] + ([f"--renderer={args.renderer}"] if args.renderer else [])
            app = App(x, home, app_args)
            exit_code = None
            try:
                main_window = x.wait_window(MAIN_TITLE, 120)
                if args.reopen:
                    on_window(x, MAIN_TITLE, main_window, x.drawn)
                    if not wait_for_transmitters(home, args.transmitters):
                        return 1
                    time.sleep(5)
                    results = reopen(x, args, app, home, csv_path)
                    run_log = log_text(home) + app.log()
                    exit_code = stop(app)
                    return reopen_report(args, results, run_log, exit_code, csv_path)
                list_window = x.wait_window(LIST_TITLE, 120)
                if not main_window or not list_window:
                    print(f"soak: the windows did not open; windows: {x.windows()}\n{app.log()[-3000:]}",
                          file=sys.stderr)
                    return 1
                list_window = on_window(x, LIST_TITLE, list_window, x.drawn)
                # Scrolled once the list holds the installation (the scroll bar's handle is then small).
                if not wait_for_transmitters(home, args.transmitters):
                    return 1
                time.sleep(2)
                list_window = on_window(x, LIST_TITLE, list_window, lambda wid: scroll_to_middle(x, wid))
                if args.screenshots:
                    Path(args.screenshots).mkdir(parents=True, exist_ok=True)
                    x.screenshot(str(Path(args.screenshots) / "soak-start.png"))
                    x.screenshot(str(Path(args.screenshots) / "soak-start-list.png"), list_window)
                samples = run_samples(args, app.process.pid, simulator.pid, csv_path)
                if args.screenshots:
                    x.screenshot(str(Path(args.screenshots) / "soak-end.png"))
                    x.screenshot(str(Path(args.screenshots) / "soak-end-list.png"), list_window)
                # What was found and lost during the run, before the app removes every device as it ends.
                run_log = log_text(home) + app.log()
            finally:
                exit_code = stop(app)
            within_bounds = report(args, samples, run_log, exit_code, csv_path)
            return 0 if exit_code == 0 and within_bounds else 1
    finally:
        simulator.terminate()
        simulator.wait()


def on_window(x, title, wid, action, attempts=3):
    """Runs action(wid) on the window with the title; when the window was replaced since it was found
    (an X call on the old one fails), finds it again and runs it once more. Returns the window's id."""
    for attempt in range(attempts):
        try:
            action(wid)
            return wid
        except subprocess.CalledProcessError:
            if attempt == attempts - 1:
                raise
            wid = x.wait_window(title, 120)
    return wid


def wait_for_transmitters(home, count):
    """Waits until the log tells that `count` transmitters were found; says so and returns False when
    they are not all found within 120 s."""
    def found():
        return len(re.findall(r"New device added - mivoTransmitter", log_text(home)))
    if wait_until(lambda: found() >= count, 120, 0.5):
        return True
    print(f"soak: {found()} of {count} transmitters found in 120 s", file=sys.stderr)
    return False


def stop(app):
    """Ends the app with SIGTERM and says how long it took to exit (it is killed after 120 s)."""
    running = app.running()
    started = time.monotonic()
    exit_code = app.stop()
    if running:
        print(f"soak: the app exited {time.monotonic() - started:.1f} s after SIGTERM", flush=True)
    return exit_code


def rss_kb(pid):
    return int(memory_mib(pid, "VmRSS") * 1024)


def reopen(x, args, app, home, csv_path):
    """Opens and closes each window args.reopen times; returns {window: [rows]} of RSS readings."""
    pid = app.process.pid
    results = {}
    with open(csv_path, "w", newline="") as file:
        writer = csv.DictWriter(file, ["window", "time", "seconds", "open_rss_kb", "closed_rss_kb"],
                                extrasaction="ignore")
        writer.writeheader()
        for name in args.window or list(REOPEN_WINDOWS):
            title, point = REOPEN_WINDOWS[name]
            cx, cy = CLICK_POINTS[point]
            time.sleep(2)
            started = time.monotonic()
            rows = [{"window": name, "time": 0, "seconds": 0, "open_rss_kb": "", "closed_rss_kb": rss_kb(pid)}]
            writer.writerow(rows[0])
            for n in range(1, args.reopen + 1):
                wid = None
                for _ in range(3):
                    # The pointer moves onto the control first, as a hand does: a window that closed
                    # over it leaves the scene without a hover there.
                    x.xdotool("mousemove", "--sync", cx + 6, cy + 4)
                    x.click(cx, cy)
                    wid = x.wait_window(title, 30)
                    if wid:
                        break
                if not wid:
                    print(f"soak: {name}: the window did not open at time {n}; windows: {x.windows()}",
                          file=sys.stderr)
                    break
                try:
                    x.drawn(wid, 30)
                except subprocess.CalledProcessError:
                    pass
                time.sleep(0.3)
                if not app.running():
                    print(f"soak: {name}: the app ended (exit code {app.process.returncode}) at time {n}:\n"
                          + (log_text(home) + app.log())[-3000:], file=sys.stderr)
                    break
                opened = rss_kb(pid)
                x.activate(wid)
                x.key("alt+F4")
                if not x.wait_gone(title, 30):
                    print(f"soak: {name}: the window did not close at time {n}", file=sys.stderr)
                    break
                time.sleep(0.5)
                if not app.running():
                    print(f"soak: {name}: the app ended (exit code {app.process.returncode}) at time {n}:\n"
                          + (log_text(home) + app.log())[-3000:], file=sys.stderr)
                    break
                row = {"window": name, "time": n, "seconds": round(time.monotonic() - started, 1),
                       "open_rss_kb": opened, "closed_rss_kb": rss_kb(pid)}
                rows.append(row)
                writer.writerow(row)
                file.flush()
                if n % 10 == 0:
                    print(f"soak: {name} {n:4d} times: open {opened:>9,} kB, closed {row['closed_rss_kb']:>9,} kB",
                          flush=True)
            if args.trim:
                rows[-1]["trimmed_rss_kb"] = trimmed_rss_kb(pid)
            results[name] = rows
    return results


def trimmed_rss_kb(pid):
    """RSS after the allocator gave its free pages back (gdb attaches for a moment), or None without gdb.
    The release app allocates through jemalloc (purged through mallctl, arena 4096 being all of them);
    other builds through glibc (malloc_trim). gdb goes on past the call the process lacks."""
    try:
        subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx",
                        "-ex", 'call (int) mallctl("arena.4096.purge", 0, 0, 0, 0)',
                        "-ex", "call (int) malloc_trim(0)"],
                       capture_output=True, timeout=120, check=True)
    except (OSError, subprocess.SubprocessError) as error:
        print(f"soak: giving free heap back through gdb failed: {error}", file=sys.stderr)
        return None
    time.sleep(0.5)
    return rss_kb(pid)


def reopen_report(args, results, log, exit_code, csv_path):
    print(f"\nsoak: windows opened and closed {args.reopen} times, {args.gateways} gateways x "
          f"{args.transmitters} transmitters, {args.channels} channels, renderer "
          f"{args.renderer or '(the app chooses)'}")
    print(f"{'window':<14} {'before kB':>10} {'1st open':>10} {'cost kB':>9} {'after 1':>10} "
          f"{'after N/2':>10} {'after N':>10} {'last half':>10}  verdict")
    failed = 0
    half = args.reopen // 2
    for name, rows in results.items():
        if len(rows) < args.reopen + 1:
            print(f"{name:<14} incomplete: {len(rows) - 1} of {args.reopen} times")
            failed += 1
            continue
        before, first_open = rows[0]["closed_rss_kb"], rows[1]["open_rss_kb"]
        cost = first_open - before
        grown = rows[-1]["closed_rss_kb"] - rows[half]["closed_rss_kb"]
        good = grown <= max(cost, 0)
        failed += not good
        print(f"{name:<14} {before:>10,} {first_open:>10,} {cost:>+9,} {rows[1]['closed_rss_kb']:>10,} "
              f"{rows[half]['closed_rss_kb']:>10,} {rows[-1]['closed_rss_kb']:>10,} {grown:>+10,}  "
              f"{'given back' if good else 'KEPT'}"
              + (f"  (after giving free heap back: {rows[-1]['trimmed_rss_kb']:,} kB)" if rows[-1].get("trimmed_rss_kb") else ""))
    warnings = [line for line in log.splitlines()
                if "[WRN]" in line or "[ERR]" in line or re.search(r"\b(QML|qml)\b.*(Warning|TypeError|Binding loop)", line)]
    print(f"warnings in the log: {len(warnings)}")
    for line in warnings[:20]:
        print("    " + line[-240:])
    print(f"exit code: {exit_code}")
    print(f"samples: {csv_path}")
    return 0 if exit_code == 0 and not failed else 1


def gui_seconds(pid):
    """CPU seconds of the app's GUI thread (the process's first thread), which reads and shows device reports."""
    return thread_seconds(pid).get(str(pid), ("", 0.0))[1]


def run_samples(args, app_pid, sim_pid, csv_path):
    samples = []
    started = time.monotonic()
    end = started + args.minutes * 60
    last = {app_pid: cpu_seconds(app_pid), sim_pid: cpu_seconds(sim_pid)}
    last_gui = gui_seconds(app_pid)
    last_time = started
    with open(csv_path, "w", newline="") as file:
        writer = csv.DictWriter(file, ["seconds", "app_rss_kb", "app_cores", "gui_cores", "sim_rss_kb", "sim_cores"])
        writer.writeheader()
        next_sample = started + args.sample_seconds
        while next_sample <= end + 0.001:
            # RSS is read once a second and a sample holds the period's mean: a single reading swings
            # by hundreds of kB as the allocator takes and returns pages, which over a short half would
            # outweigh the trend it is judged by.
            readings = {app_pid: [], sim_pid: []}
            while True:
                for pid, values in readings.items():
                    values.append(memory_mib(pid, "VmRSS") * 1024)
                left = next_sample - time.monotonic()
                if left <= 0:
                    break
                time.sleep(min(1.0, left))
            now = time.monotonic()
            sample = {"seconds": round(now - started, 1)}
            for name, pid in (("app", app_pid), ("sim", sim_pid)):
                cpu = cpu_seconds(pid)
                sample[f"{name}_rss_kb"] = int(sum(readings[pid]) / len(readings[pid]))
                sample[f"{name}_cores"] = round((cpu - last[pid]) / (now - last_time), 3)
                last[pid] = cpu
            gui = gui_seconds(app_pid)
            sample["gui_cores"] = round((gui - last_gui) / (now - last_time), 3)
            last_gui = gui
            last_time = now
            samples.append(sample)
            writer.writerow(sample)
            file.flush()
            print(f"soak: {sample['seconds'] / 60:6.1f} min  app {sample['app_rss_kb']:>9,} kB "
                  f"{sample['app_cores']:.2f} core (GUI thread {sample['gui_cores']:.2f})  sim {sample['sim_rss_kb']:>9,} kB {sample['sim_cores']:.2f} core",
                  flush=True)
            next_sample += args.sample_seconds
    return samples


def report(args, samples, log, exit_code, csv_path):
    """Prints the run's table and figures; returns whether the trend of the app's RSS over the second half
    kept within its bound."""
    print(f"\nsoak: {args.minutes:g} min, {args.gateways} gateways x {args.transmitters} transmitters, "
          f"{args.channels} channels, renderer {args.renderer or '(the app chooses)'}")
    print(f"{'minutes':>8} {'app RSS kB':>12} {'app cores':>10} {'GUI cores':>10} {'sim RSS kB':>12} {'sim cores':>10}")
    step = max(1, len(samples) // 24)
    for sample in samples[::step] + ([samples[-1]] if samples and (len(samples) - 1) % step else []):
        print(f"{sample['seconds'] / 60:8.1f} {sample['app_rss_kb']:>12,} {sample['app_cores']:>10.2f} "
              f"{sample['gui_cores']:>10.2f} {sample['sim_rss_kb']:>12,} {sample['sim_cores']:>10.2f}")
    growth = judge_growth(samples)
    if math.isnan(growth["trend"]):
        print(f"FAIL: {len(samples)} samples: too few for the second half's trend")
    else:
        start = growth["start"]
        print(f"app RSS over the second half: {growth['start']:,} -> {growth['end']:,} kB "
              f"({growth['grown']:+,} kB, {100 * growth['grown'] / start:+.2f} %); "
              f"trend {growth['trend'] / 1024:+.1f} MB/h")
        print(f"{'PASS' if growth['held'] else 'FAIL'}: the trend over {SHOW_HOURS:g} h {growth['projected']:+,.0f} kB "
              f"({100 * growth['projected'] / start:+.2f} %), bound {growth['bound']:+,.0f} kB "
              f"({GROWTH_LIMIT_PERCENT:g} % of the half's start)")
    if samples:
        print(f"sim RSS trend over the second half: {half_slope(samples, 'sim_rss_kb') / 1024:+.1f} MB/h")
        gui = sum(s["gui_cores"] for s in samples) / len(samples)
        print(f"mean cores: app {sum(s['app_cores'] for s in samples) / len(samples):.2f} (GUI thread {gui:.2f}), "
              f"sim {sum(s['sim_cores'] for s in samples) / len(samples):.2f}")
        if gui > 0.9:
            print("WARNING: the GUI thread was busy all the time: device reports wait for it (merged, one per "
                  "transmitter), so the app shows them late; a machine this loaded measures the load, not a show")
    warnings = [line for line in log.splitlines()
                if "[WRN]" in line or "[ERR]" in line or re.search(r"\b(QML|qml)\b.*(Warning|TypeError|Binding loop)", line)]
    print(f"warnings in the log: {len(warnings)}")
    for line in warnings[:20]:
        print("    " + line[-240:])
    for kind in ("mivoGateway", "mivoTransmitter"):
        found = len(set(re.findall(rf"New device added - {kind} - \S+ - (\S+)\"", log)))
        lost = len(re.findall(rf"Known device removed - {kind}", log))
        print(f"{kind}: {found} found, {lost} lost")
    print(f"exit code: {exit_code}")
    print(f"samples: {csv_path}")
    return growth["held"]


if __name__ == "__main__":
    sys.exit(main())
