#!/usr/bin/python3
"""Drives scripts/render-load: what the live channel grid costs to draw.

A virtual 1920x1080 screen with openbox (the shared X harness), the simulated installation
(`tessaphon-sim --gateways G --transmitters T`), and the release app in a fresh home folder whose
last session holds one channel per simulated transmitter, its main window filling the screen at the
default zoom. Once the transmitters have been live for the warm-up time, the app is watched for the
measured time: frames drawn (the "Frame rendered" lines of Qt's render-loop timing log), the process's
CPU time (user + system, all threads, from /proc/PID/stat) and its resident memory (VmRSS at the end,
VmHWM the peak). One line per renderer is printed.

Usage: render_load.py APP SIMULATOR [--renderer NAME]... [--seconds S] [--warm-up S]
                      [--gateways G] [--transmitters T] [--screenshot DIR]
A renderer NAME is a value of the app's --renderer option ("software", "opengl"), or "chosen" for
none: the app's own choice, whose log line is printed.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
from xharness import App, Home, XDisplay, wait_until  # noqa: E402

FIRST_TRANSMITTER = 4660
LINK_ID = 4321
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def config(value, value_type):
    return {"attributeType": "config", "failedRequestValue": None, "lengthMax": None, "requestedValue": None,
            "value": value, "valueMax": None, "valueMin": None, "valueStep": None, "valueType": value_type}


def write_session(home, transmitters):
    """A session with one channel per simulated transmitter and a link ID; the data file opens it."""
    channels = {}
    for n in range(transmitters):
        uuid = "00000000-0000-4000-8000-%012d" % n
        channels[uuid] = {
            "id": {"attributeType": "property", "value": uuid, "valueType": 4},
            "name": config("Ch %d" % n, 4), "txId": config(str(FIRST_TRANSMITTER + n), 4),
            "slotIndex": config(n, 2), "frequency": config(0, 3), "group": config(n % 17, 2),
            "rxId": config("", 4), "rxChannelNumber": config("", 4), "rxPanelVisible": config(True, 5),
            "settingsLock": config(True, 5), "uiTabIndex": config(0, 2),
        }
    session = {store: {} for store in ["NoteStore", "channelStore", "frequencyStore", "groupStore",
                                       "receiverStore", "transmitterStore"]}
    session["channelStore"]["channelInventory"] = channels
    session["transmitterStore"]["transmitterStore"] = {
        "storeId": {"attributeType": "property", "valueType": 4, "value": "transmitterStore"},
        "storeVersion": {"attributeType": "property", "valueType": 1, "value": 1},
        "linkId": config(LINK_ID, 2),
    }
    session_file = home.path / "live.tps"
    session_file.write_text(json.dumps(session, separators=(",", ":"), sort_keys=True))
    app_data = {"appStore": {
        "storeId": {"attributeType": "property", "valueType": 4, "value": "appStore"},
        "storeVersion": {"attributeType": "property", "valueType": 1, "value": 1},
        "sessionFileName": {"attributeType": "config", "valueType": 4, "value": str(session_file)},
    }}
    data_folder = home.data / "K7V" / "Tessaphon"
    data_folder.mkdir(parents=True, exist_ok=True)
    (data_folder / "TPDataFile.tpd").write_text(json.dumps(app_data, separators=(",", ":"), sort_keys=True))


def cpu_seconds(pid):
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def thread_seconds(pid):
    """CPU seconds of each thread by id: (name, seconds)."""
    threads = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            stat = (task / "stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        threads[task.name] = (stat[stat.index("(") + 1:stat.rindex(")")], (int(fields[11]) + int(fields[12])) / CLOCK_TICKS)
    return threads


def memory_mib(pid, key):
    match = re.search(rf"^{key}:\s+(\d+) kB", Path(f"/proc/{pid}/status").read_text(), re.M)
    return int(match.group(1)) / 1024 if match else float("nan")


def log_text(home):
    logs = sorted((home.data / "K7V" / "Tessaphon" / "Logs").glob("*.log"))
    return logs[-1].read_text(errors="replace") if logs else ""


def frames(home):
    """Frames drawn so far: the render loop on the GUI thread logs "Frame rendered with", the threaded one
    "frame rendered in" from its render thread."""
    return len(re.findall(r"[Ff]rame rendered (?:with|in)", log_text(home)))


def measure(x, simulator_ready, app_binary, renderer, args):
    with Home() as home:
        settings = Home.after_first_run()
        settings["MainWindow"] = {"x": 0, "y": 0, "width": x.width, "height": x.height}
        home.write_settings(settings)
        write_session(home, args.transmitters)
        app_args = [app_binary] + ([] if renderer == "chosen" else [f"--renderer={renderer}"])
        app = App(x, home, app_args, {"QT_LOGGING_RULES": "qt.scenegraph.time.renderloop=true"})
        try:
            main = x.wait_window(re.compile(r"^live\.tps"))
            if not main:
                print(f"render-load: {renderer}: no main window; windows: {x.windows()}", file=sys.stderr)
                print(app.log()[-3000:] + log_text(home)[-3000:], file=sys.stderr)
                return None
            x.drawn(main)
            time.sleep(args.warm_up)
            pid = app.process.pid
            frames_before, cpu_before, started = frames(home), cpu_seconds(pid), time.monotonic()
            threads_before = thread_seconds(pid)
            time.sleep(args.seconds)
            frames_after, cpu_after, ended = frames(home), cpu_seconds(pid), time.monotonic()
            threads_after = thread_seconds(pid)
            rss, peak = memory_mib(pid, "VmRSS"), memory_mib(pid, "VmHWM")
            if args.screenshot:
                Path(args.screenshot).mkdir(parents=True, exist_ok=True)
                x.screenshot(str(Path(args.screenshot) / f"render-load-{renderer}.png"), main)
            text = log_text(home)
            chosen = [line for line in text.splitlines() if "Qt Quick renderer" in line]
            backend = re.findall(r"(?:Using sg backend|backend:?)[^\n]*", text)
            elapsed = ended - started
            result = {
                "renderer": renderer, "seconds": round(elapsed, 1),
                "fps": round((frames_after - frames_before) / elapsed, 2),
                "cores": round((cpu_after - cpu_before) / elapsed, 4),
                "rss_mib": round(rss, 1), "peak_rss_mib": round(peak, 1),
            }
            print(json.dumps(result), flush=True)
            busiest = sorted(((seconds - threads_before.get(tid, (name, 0))[1], name)
                              for tid, (name, seconds) in threads_after.items()), reverse=True)[:4]
            print("    busiest threads (cores): " + ", ".join(f"{name} {used / elapsed:.3f}" for used, name in busiest),
                  flush=True)
            if args.verbose:
                timing = [line for line in text.splitlines() if "renderloop" in line]
                print("\n".join("    " + line[-200:] for line in timing[-5:]), flush=True)
            for line in chosen[:3] + backend[:2]:
                print("    log: " + line.strip()[:300], flush=True)
            return result
        finally:
            app.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("simulator")
    parser.add_argument("--renderer", action="append")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--warm-up", type=float, default=20)
    parser.add_argument("--gateways", type=int, default=4)
    parser.add_argument("--transmitters", type=int, default=256)
    parser.add_argument("--screenshot")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    renderers = args.renderer or ["software", "opengl"]

    with tempfile.TemporaryFile("w+") as sim_log:
        simulator = subprocess.Popen([args.simulator, "--gateways", str(args.gateways), "--transmitters",
                                      str(args.transmitters)], stdout=sim_log, stderr=subprocess.STDOUT)
        try:
            def ready():
                sim_log.seek(0)
                return "ready:" in sim_log.read()
            if not wait_until(lambda: ready() or simulator.poll() is not None) or not ready():
                sim_log.seek(0)
                print("render-load: the simulator did not get ready\n" + sim_log.read(), file=sys.stderr)
                return 1
            failed = 0
            with XDisplay(1920, 1080) as x:
                for renderer in renderers:
                    if measure(x, ready, args.app, renderer, args) is None:
                        failed += 1
            return 1 if failed else 0
        finally:
            simulator.terminate()
            simulator.wait()


if __name__ == "__main__":
    sys.exit(main())
