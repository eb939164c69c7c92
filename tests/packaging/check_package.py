#!/usr/bin/python3
"""The Debian package as an operator installs it, made from the release build as it stands (CPack
runs the install rules only; nothing is compiled) into a temporary folder:

- it is named tessaphon_<version>_amd64.deb, and the packaged app's --version prints that version;
- its Depends names the package of every QML module that our QML needs: what our QML imports and,
  followed to the end, what the installed qmldir of each of those imports, depends on, or imports
  optionally where installed (scripts/qml_depends.py's closure, which scripts/package names in
  Depends; each module matched to the package that ships its qmldir with `dpkg -S`), the package
  of the platform plugin, and the package of every library the binary links (its DT_NEEDED
  entries, found with ldconfig);
- its files hold the binary, the desktop entry, the icon at each size, the AppStream metadata and the
  manual page, and not the simulator; the desktop entry and the metadata pass desktop-file-validate
  and `appstreamcli validate --no-net`; the icons are what scripts/make-app-icon.py draws;
- the packaged app, with no display and an empty home: --help prints each option on one line and
  exits 0, --version prints the name and version and exits 0, an unknown option prints one line of
  error and the usage to stderr and exits 2; none of them writes a settings or log file.

Usage: check_package.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import qml_depends  # noqa: E402  the closure of QML modules that scripts/package names in Depends

APP_ID = "org.k7v.Tessaphon"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
OPTIONS = ("--scale-factor", "--no-shadow", "--renderer", "--opengl", "--temp-repo", "--help", "--version")
TOOLS = ("cpack", "dpkg-deb", "dpkg", "desktop-file-validate", "appstreamcli", "ldconfig", "readelf")


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, text):
        print(("ok    " if condition else "FAIL  ") + text)
        if not condition:
            self.failures.append(text)
        return condition


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def qt_dir(variable):
    result = run(["/usr/lib/qt6/bin/qtpaths6", "--query", variable])
    return Path(result.stdout.strip())


def depends_names(field):
    """The package names of a Depends field (alternatives included), without versions."""
    names = set()
    for clause in field.split(","):
        for alternative in clause.split("|"):
            name = alternative.strip().split(" ")[0].split(":")[0]
            if name:
                names.add(name)
    return names


def check_contents(checks, deb, listing, version):
    files = {line.split()[-1].lstrip(".") for line in listing.splitlines() if line.strip()}
    wanted = ["/usr/bin/tessaphon", f"/usr/share/applications/{APP_ID}.desktop",
              f"/usr/share/metainfo/{APP_ID}.metainfo.xml", "/usr/share/man/man1/tessaphon.1.gz",
              "/usr/share/doc/tessaphon/copyright", "/usr/share/doc/tessaphon/changelog.gz"]
    wanted += [f"/usr/share/icons/hicolor/{size}x{size}/apps/tessaphon.png" for size in ICON_SIZES]
    for path in wanted:
        checks.expect(path in files, f"the package holds {path}")
    checks.expect(not any("tessaphon-sim" in path for path in files), "the package holds no simulator")
    checks.expect(deb.name == f"tessaphon_{version}_amd64.deb", f"the package is named {deb.name}")


def check_depends(checks, source_dir, root, depends):
    names = depends_names(depends)
    wanted, error = qml_depends.required_files(str(source_dir / "qml"), str(qt_dir("QT_INSTALL_QML")),
                                               str(qt_dir("QT_INSTALL_PLUGINS")))
    if not checks.expect(error is None, f"every QML module our QML needs is installed{': ' + error if error else ''}"):
        wanted = {}
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                        run(["readelf", "-d", str(root / "usr/bin/tessaphon")]).stdout)
    checks.expect(len(needed) > 0, f"the binary links {len(needed)} libraries")
    cache = run(["ldconfig", "-p"]).stdout
    for library in needed:
        found = re.search(rf"^\s*{re.escape(library)} \(libc6,x86-64[^)]*\) => (\S+)", cache, re.MULTILINE)
        wanted[f"library {library}"] = found.group(1) if found else library
    # A package may ship a file under /lib or /usr/lib, one a link to the other, and the file
    # itself or a link to it.
    candidates = {}
    for what, path in wanted.items():
        paths = {path, os.path.realpath(path)}
        paths |= {re.sub(r"^/usr/lib/", "/lib/", each) for each in paths}
        paths |= {re.sub(r"^/lib/", "/usr/lib/", each) for each in paths}
        candidates[what] = sorted(paths)
    owners = qml_depends.packages_of({path for paths in candidates.values() for path in paths})
    for what, path in wanted.items():
        package = next((owners[each] for each in candidates[what] if each in owners), None)
        checks.expect(package is not None and package in names,
                      f"{what}: Depends names {package or '(no installed package ships ' + path + ')'}")


def check_metadata(checks, source_dir, root):
    desktop = root / f"usr/share/applications/{APP_ID}.desktop"
    result = run(["desktop-file-validate", str(desktop)])
    checks.expect(result.returncode == 0 and not result.stdout.strip(),
                  f"desktop-file-validate passes the desktop entry {result.stdout.strip()}")
    text = desktop.read_text(encoding="utf-8")
    checks.expect("\nExec=tessaphon\n" in text and "\nIcon=tessaphon\n" in text,
                  "the desktop entry starts tessaphon with its icon")
    result = run(["appstreamcli", "validate", "--no-net", "--no-color",
                  str(root / f"usr/share/metainfo/{APP_ID}.metainfo.xml")])
    checks.expect(result.returncode == 0, f"appstreamcli validates the metadata: {result.stdout.strip()}")
    with tempfile.TemporaryDirectory() as drawn:
        run(["/usr/bin/python3", str(source_dir / "scripts/make-app-icon.py"), drawn], check=True)
        for size in ICON_SIZES:
            relative = f"{size}x{size}/apps/tessaphon.png"
            packaged = root / "usr/share/icons/hicolor" / relative
            checks.expect(Path(drawn, relative).read_bytes() == packaged.read_bytes(),
                          f"the {size} px icon is what scripts/make-app-icon.py draws")


def check_options(checks, binary, version):
    with tempfile.TemporaryDirectory() as home:
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM") and not key.startswith("XDG_")}
        env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
                   XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=home)

        def start(*arguments):
            return subprocess.run([str(binary), *arguments], capture_output=True, text=True, env=env, timeout=60)

        result = start("--help")
        lines = result.stdout.splitlines()
        checks.expect(result.returncode == 0 and not result.stderr, f"--help exits 0 ({result.returncode})")
        checks.expect(lines[:1] == ["Usage: tessaphon [options]"], f"--help starts with the usage: {lines[:1]}")
        for option in OPTIONS:
            matching = [line for line in lines[1:] if re.search(rf"(^|\s|, ){re.escape(option)}(=|\s|$)", line)]
            checks.expect(len(matching) == 1, f"--help lists {option} on one line: {matching}")

        result = start("--version")
        checks.expect(result.returncode == 0 and result.stdout == f"Tessaphon {version}\n" and not result.stderr,
                      f"--version prints the name and the package's version: {result.stdout!r} ({result.returncode})")

        result = start("--no-such-option")
        errors = result.stderr.splitlines()
        checks.expect(result.returncode == 2 and not result.stdout, f"an unknown option exits 2 ({result.returncode})")
        checks.expect(errors[:1] == ["tessaphon: Unknown option 'no-such-option'."] and
                      errors[1:2] == ["Usage: tessaphon [options]"],
                      f"an unknown option: one line of error, then the usage, on stderr: {errors[:2]}")
        written = sorted(str(path.relative_to(home)) for path in Path(home).rglob("*"))
        checks.expect(not written, f"none of them started the app (files written: {written})")


def main():
    source_dir, build_dir = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print(f"missing tools (scripts/bootstrap installs them): {missing}")
        return 1
    checks = Checks()
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        result = run(["cpack", "-G", "DEB", "-B", str(work), "--config", str(build_dir / "CPackConfig.cmake")],
                     cwd=build_dir)
        debs = sorted(work.glob("*.deb"))
        if not checks.expect(result.returncode == 0 and len(debs) == 1, f"cpack makes one package: {debs}"):
            print(result.stdout, result.stderr)
            return 1
        deb = debs[0]
        version = run(["dpkg-deb", "-f", str(deb), "Version"]).stdout.strip()
        depends = run(["dpkg-deb", "-f", str(deb), "Depends"]).stdout.strip()
        print(f"Depends: {depends}")
        root = work / "root"
        run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
        check_contents(checks, deb, run(["dpkg-deb", "-c", str(deb)]).stdout, version)
        check_depends(checks, source_dir, root, depends)
        check_metadata(checks, source_dir, root)
        check_options(checks, root / "usr/bin/tessaphon", version)
    print(f"{len(checks.failures)} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
