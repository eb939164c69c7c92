#!/usr/bin/python3
"""Writes type descriptions of our C++ QML modules for qmllint, so that it knows their types.

Usage: generate_qmltypes.py OUT_DIR URI:VERSION:LIBRARY...

Each module gets OUT_DIR/<URI>/qmldir and plugins.qmltypes. The library registers its types while the
application object is built, so it is preloaded into Qt's qmlplugindump (with the sanitizer runtime
first when the library was built with it) and the module is dumped from what it registered.
"""
import os
import re
import subprocess
import sys
from pathlib import Path

QMLPLUGINDUMP = "/usr/lib/qt6/bin/qmlplugindump"


def sanitizer_runtimes(library):
    """The sanitizer runtimes the library needs, in the order the loader must see them."""
    linked = subprocess.run(["ldd", library], capture_output=True, text=True, check=True).stdout
    runtimes = []
    for line in linked.splitlines():
        parts = line.split("=>")
        if len(parts) == 2 and ("libasan" in parts[0] or "libubsan" in parts[0]):
            runtimes.append(parts[1].split()[0])
    return sorted(runtimes, key=lambda path: "libasan" not in path)


def with_export_revisions(description):
    """qmlplugindump writes revision 0 for every export; qmllint wants each export's own version as its
    revision (major << 8 | minor), or it refuses the module."""
    exported = []

    def remember(match):
        exported[:] = re.findall(r'"[^"/]+/[^" ]+ (\d+)\.(\d+)"', match.group(0))
        return match.group(0)

    def fix(match):
        revisions = ", ".join(str(int(major) << 8 | int(minor)) for major, minor in exported)
        return f"exportMetaObjectRevisions: [{revisions}]"

    pattern = re.compile(r"exports: \[[^\]]*\]|exportMetaObjectRevisions: \[[^\]]*\]")
    return pattern.sub(lambda m: remember(m) if m.group(0).startswith("exports") else fix(m), description)


# qmlplugindump names value types as QML does; qmllint reads type descriptions in C++ names.
CPP_TYPE_NAMES = {
    "string": "QString", "url": "QUrl", "var": "QVariant", "variant": "QVariant", "date": "QDateTime",
    "color": "QColor", "point": "QPointF", "size": "QSizeF", "rect": "QRectF", "real": "double",
}


def with_cpp_type_names(description):
    return re.sub(r'(\btype: ")(\w+)(")', lambda m: m.group(1) + CPP_TYPE_NAMES.get(m.group(2), m.group(2)) + m.group(3),
                  description)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out_dir = Path(sys.argv[1])
    for spec in sys.argv[2:]:
        uri, version, library = spec.split(":", 2)
        module_dir = out_dir.joinpath(*uri.split("."))
        module_dir.mkdir(parents=True, exist_ok=True)
        (module_dir / "qmldir").write_text(f"module {uri}\ntypeinfo plugins.qmltypes\ndepends QtQml\ndepends QtQml.Models\ndepends QtQuick\n")
        (module_dir / "plugins.qmltypes").write_text("")
        env = dict(os.environ)
        env.update(
            LD_PRELOAD=" ".join(sanitizer_runtimes(library) + [str(Path(library).resolve())]),
            ASAN_OPTIONS="detect_leaks=0",
            QT_QPA_PLATFORM="offscreen",
        )
        dump = subprocess.run(
            [QMLPLUGINDUMP, "-nonrelocatable", uri, version, str(out_dir)],
            capture_output=True, text=True, env=env,
        )
        if dump.returncode != 0 or "Module {" not in dump.stdout or "exports:" not in dump.stdout:
            sys.stderr.write(dump.stderr)
            sys.exit(f"generate_qmltypes: no type description for {uri} {version}")
        (module_dir / "plugins.qmltypes").write_text(with_cpp_type_names(with_export_revisions(dump.stdout)))
        print(f"{uri} {version}: {dump.stdout.count('exports:')} types")


if __name__ == "__main__":
    main()
