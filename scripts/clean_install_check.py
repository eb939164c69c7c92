#!/usr/bin/python3
"""Drives scripts/clean-install-check: the Debian package installed and started on a clean Debian 12.

Runs as root in a mount namespace of its own (the shell script starts it with `unshare --mount`), so
every mount it makes goes when it ends. Steps, each printed with its time:

1. A minimal Debian 12 tree (`mmdebstrap --variant=apt bookworm`: the essential packages and apt,
   nothing else) is kept as a tar file in the cache folder and made again when older than a week;
   each run unpacks a fresh copy into TREE.
2. `apt-get update` and `apt-get install ./tessaphon_…deb` in it, as an operator installs the package
   (Recommends included, as apt installs them by default).
3. Inside scripts/netns-run (nothing the app sends leaves), an ordinary user with a fresh home runs
   `tessaphon --version`: the name and the package's version, exit code 0.
4. Inside scripts/netns-run too: Xvfb and openbox on the host, listening on the network namespace's
   abstract socket, which the tree's processes reach as well, and the app started in the tree as
   that user. Its main window must be shown, and the Quick
   Start window of a first start, which Escape closes; then Alt+F4 on the main window ends the app
   with exit code 0, and its output and log file must name no missing module and
   hold no QML warning.
5. `apt-get remove tessaphon` leaves no /usr/bin/tessaphon.

Usage: clean_install_check.py DEB TREE CACHE_DIR
       clean_install_check.py --app-run TREE VERSION      (steps 3 and 4, inside scripts/netns-run)
"""
import os
import re
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
from xharness import Checks, XDisplay, qml_faults, wait_until  # noqa: E402

SUITE = "bookworm"
MIRRORS = ("deb http://deb.debian.org/debian bookworm main",
           "deb http://deb.debian.org/debian bookworm-updates main",
           "deb http://deb.debian.org/debian-security bookworm-security main")
# The tree is made again when older than this.
TREE_MAX_AGE_S = 7 * 24 * 3600
USER, UID = "operator", 1000
HOME = f"/home/{USER}"
QUICK_START_TITLE = "Quick Start"
MAIN_TITLE = "Untitled"
MISSING_MODULE = re.compile(r'module "[^"]+" is not installed|module "[^"]+" plugin "[^"]+" not found')
# Hang limits only.
START_LIMIT_S = 120
EXIT_LIMIT_S = 60


def step(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", flush=True)


def run(command, **kwargs):
    return subprocess.run([str(each) for each in command], text=True, **kwargs)


def user_command(tree, *command):
    """`command` run in the tree as the ordinary user, with a fresh home and a plain environment."""
    environment = [f"HOME={HOME}", "PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", f"USER={USER}",
                   f"LOGNAME={USER}", f"XDG_RUNTIME_DIR=/run/user/{UID}"]
    return ["chroot", f"--userspec={UID}:{UID}", tree, "env", "-i", *environment, *command]


def base_tree(cache_dir):
    """The cached tar file of the minimal tree, made first where missing or old."""
    tar = Path(cache_dir) / f"{SUITE}-apt.tar"
    if tar.exists() and time.time() - tar.stat().st_mtime < TREE_MAX_AGE_S:
        step(f"minimal tree: {tar} (kept)")
        return tar
    step(f"minimal tree: making {tar} with mmdebstrap")
    tar.parent.mkdir(parents=True, exist_ok=True)
    partial = tar.with_suffix(".partial.tar")
    result = run(["mmdebstrap", "--variant=apt", "--mode=root", "--quiet", SUITE, partial, *MIRRORS])
    if result.returncode != 0:
        partial.unlink(missing_ok=True)
        return None
    partial.rename(tar)
    return tar


def mount_system_folders(tree):
    tree = Path(tree)
    for command in (["mount", "-t", "proc", "proc", tree / "proc"],
                    ["mount", "--rbind", "/dev", tree / "dev"],
                    ["mount", "--rbind", "/sys", tree / "sys"],
                    ["mount", "-t", "tmpfs", "-o", "mode=755", "tmpfs", tree / "run"]):
        run(command, check=True)


def install(checks, tree, deb):
    tree = Path(tree)
    (tree / "etc/resolv.conf").write_text(Path("/etc/resolv.conf").read_text())
    # No service of a package starts in the tree.
    policy = tree / "usr/sbin/policy-rc.d"
    policy.write_text("#!/bin/sh\nexit 101\n")
    policy.chmod(0o755)
    target = tree / "tmp" / deb.name
    target.write_bytes(deb.read_bytes())
    env = dict(PATH="/usr/sbin:/usr/bin:/sbin:/bin", DEBIAN_FRONTEND="noninteractive", LANG="C.UTF-8")
    step("apt-get update")
    result = run(["chroot", tree, "apt-get", "update", "-q"], env=env, capture_output=True)
    if not checks.expect(result.returncode == 0, "apt-get update in the clean tree"):
        print(result.stdout[-3000:], result.stderr[-3000:])
        return False
    step(f"apt-get install ./{deb.name}")
    result = run(["chroot", tree, "sh", "-c", f"cd /tmp && apt-get install -y -q ./{deb.name}"],
                 env=env, capture_output=True)
    summary = re.search(r"^\d+ upgraded, (\d+) newly installed.*$", result.stdout, re.MULTILINE)
    if not checks.expect(result.returncode == 0, f"apt-get install ./{deb.name}: "
                                                 f"{summary.group(0) if summary else 'no summary'}"):
        print(result.stdout[-3000:], result.stderr[-3000:])
        return False
    target.unlink()
    with open(tree / "etc/passwd", "a") as stream:
        stream.write(f"{USER}:x:{UID}:{UID}:{USER}:{HOME}:/bin/sh\n")
    with open(tree / "etc/group", "a") as stream:
        stream.write(f"{USER}:x:{UID}:\n")
    for folder, mode in ((tree / HOME.lstrip("/"), 0o755), (tree / f"run/user/{UID}", 0o700)):
        folder.mkdir(parents=True)
        folder.chmod(mode)
        os.chown(folder, UID, UID)
    return True


def check_version(checks, tree, version):
    result = run(user_command(tree, "tessaphon", "--version"), capture_output=True)
    checks.expect(result.returncode == 0 and result.stdout == f"Tessaphon {version}\n",
                  f"tessaphon --version as {USER}: {result.stdout!r} {result.stderr!r} (exit {result.returncode})")


def app_run(tree, version):
    """Steps 3 and 4, inside scripts/netns-run: exit code 0 when every check passed."""
    checks = Checks()
    tree = Path(tree)
    check_version(checks, tree, version)
    output_path = tree / "tmp" / "tessaphon-output.txt"
    with XDisplay(1920, 1080) as display, open(output_path, "w") as output:
        step(f"the app on {display.display} as {USER}")
        started = time.monotonic()
        app = subprocess.Popen(user_command(tree, f"DISPLAY={display.display}", "tessaphon"),
                               stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
        main = wait_until(lambda: display.window(MAIN_TITLE) or app.poll() is not None, START_LIMIT_S)
        main = main if isinstance(main, str) else None
        checks.expect(main is not None, f"the main window \"{MAIN_TITLE}\" is shown"
                                        f" ({time.monotonic() - started:.1f} s after the start)")
        code = None
        if main is not None:
            # A first start opens the Quick Start window, which takes the keyboard once it is mapped:
            # Escape closes it, as a person would, before Alt+F4 goes to the main window.
            quick_start = wait_until(lambda: display.window(QUICK_START_TITLE), 30)
            checks.expect(quick_start is not None, "a first start shows the Quick Start window")
            if quick_start is not None and display.activate_and_wait(quick_start, 30):
                display.key("Escape")
                checks.expect(display.wait_gone(QUICK_START_TITLE, 30), "Escape closes the Quick Start window")
            display.activate_and_wait(main, 30)
            display.key("alt+F4")
        try:
            code = app.wait(timeout=EXIT_LIMIT_S)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
        checks.expect(code == 0, f"Alt+F4 on the main window ends the app with exit code {code}")
    logs = sorted((tree / HOME.lstrip("/")).rglob("*.log"))
    text = output_path.read_text(errors="replace") + "".join(path.read_text(errors="replace") for path in logs)
    checks.expect(logs, f"the app wrote its log file: {[str(path.relative_to(tree)) for path in logs]}")
    for line in re.findall(r"Qt Quick renderer: [^}]*", text):
        print(f"    {line}")
    missing = [line for line in text.splitlines() if MISSING_MODULE.search(line)]
    checks.expect(not missing, f"no missing module{': ' + missing[0] if missing else ''}")
    faults = qml_faults(text)
    checks.expect(not faults, f"no QML warning{': ' + faults[0] if faults else ''}")
    if checks.failed:
        print(text[-6000:])
    return checks.result("the app in the clean tree")


def remove(checks, tree):
    step("apt-get remove tessaphon")
    env = dict(PATH="/usr/sbin:/usr/bin:/sbin:/bin", DEBIAN_FRONTEND="noninteractive")
    result = run(["chroot", tree, "apt-get", "remove", "-y", "-q", "tessaphon"], env=env, capture_output=True)
    checks.expect(result.returncode == 0 and not (Path(tree) / "usr/bin/tessaphon").exists(),
                  f"apt-get remove tessaphon removes the app (exit {result.returncode})")


def main():
    if sys.argv[1:2] == ["--app-run"]:
        return app_run(sys.argv[2], sys.argv[3])
    deb, tree, cache_dir = Path(sys.argv[1]).resolve(), Path(sys.argv[2]), Path(sys.argv[3])
    checks = Checks()
    started = time.monotonic()
    tar = base_tree(cache_dir)
    if not checks.expect(tar is not None, "mmdebstrap made the minimal tree"):
        return 1
    step(f"unpacking a fresh copy into {tree}")
    run(["tar", "-xf", tar, "-C", tree, "--numeric-owner"], check=True)
    mount_system_folders(tree)
    if install(checks, tree, deb):
        version = run(["dpkg-deb", "-f", deb, "Version"], capture_output=True).stdout.strip()
        result = run([ROOT / "scripts/netns-run", sys.executable, Path(__file__).resolve(), "--app-run", tree, version])
        checks.expect(result.returncode == 0, "the app answers --version, starts, shows its main window and ends with 0")
        remove(checks, tree)
    print(f"clean install check: {time.monotonic() - started:.0f} s")
    return checks.result("clean install check")


if __name__ == "__main__":
    sys.exit(main())
