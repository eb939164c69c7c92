#!/usr/bin/python3
"""Writes type descriptions of our C++ QML modules for qmllint, so that it knows their types.

Usage: generate_qmltypes.py [--runtime SANITIZER_RUNTIME] [--check CHECKED_DIR] OUT_DIR URI:VERSION:LIBRARY...

Each module gets OUT_DIR/<URI>/qmldir and plugins.qmltypes. The library registers its types while the
application object is built, so it is preloaded into Qt's qmlplugindump (with the sanitizer runtime
first when the library was built with it) and the module is dumped from what it registered. GCC's
sanitized libraries name their runtime (libasan, libubsan); clang's leave it to the executable, so
the build passes clang's shared runtime with --runtime. Types
that Qt's own modules describe (the dump adds the Qt bases of our types) are left to those modules.

The same descriptions are kept in the source tree (qml/.imports), where a plain qmllint finds them;
with --check the run fails when those differ from the ones just dumped, or when one is kept for a
module not dumped, and says how to renew them.
"""
import difflib
import os
import re
import subprocess
import sys
from pathlib import Path

QMLPLUGINDUMP = "/usr/lib/qt6/bin/qmlplugindump"
QT_QML_DIR = Path("/usr/lib/x86_64-linux-gnu/qt6/qml")
# Written in place of qmlplugindump's header, which names the folder it ran in.
HEADER = ("import QtQuick.tooling 1.2\n\n"
          "// Type descriptions of a C++ module of Tessaphon, for qmllint; written by\n"
          "// tests/qml/generate_qmltypes.py from what the library registers.\n\n")


def sanitizer_runtimes(library, given):
    """The sanitizer runtimes the library needs, in the order the loader must see them."""
    if given:
        return [given]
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


# Types that are their own attached object (`ItemCursor.shape: ...` on any item). qmlplugindump 6.4
# writes no attached type for them, and qmllint then finds neither the type nor its properties.
SELF_ATTACHED = ("K7V::ItemCursor", "K7V::TypedText")


def with_self_attached_types(description):
    for name in SELF_ATTACHED:
        description = re.sub(rf'(name: "{re.escape(name)}"\n(?:.*\n)*?(\s*)exports: \[[^\]]*\]\n)',
                             rf'\1\2attachedType: "{name}"\n', description, count=1)
    return description


# qmlplugindump names value types as QML does; qmllint reads type descriptions in C++ names.
CPP_TYPE_NAMES = {
    "string": "QString", "url": "QUrl", "var": "QVariant", "variant": "QVariant", "date": "QDateTime",
    "color": "QColor", "point": "QPointF", "size": "QSizeF", "rect": "QRectF", "real": "double",
}


def with_cpp_type_names(description):
    return re.sub(r'(\btype: ")(\w+)(")', lambda m: m.group(1) + CPP_TYPE_NAMES.get(m.group(2), m.group(2)) + m.group(3),
                  description)


def qt_type_names():
    """The C++ names of the types that Qt's own QML modules describe."""
    names = set()
    for path in [QT_QML_DIR / "builtins.qmltypes", *QT_QML_DIR.glob("QtQml/**/*.qmltypes"),
                 *QT_QML_DIR.glob("QtQuick/*.qmltypes")]:
        names.update(re.findall(r'^\s*Component\s*\{\s*(?:file:\s*"[^"]*"\s*;?\s*)?name:\s*"([^"]+)"',
                                path.read_text(errors="replace"), re.MULTILINE))
    return names


def without_qt_types(description, qt_names):
    """The description with a fixed header and without the components of types Qt describes itself."""
    kept, component = [], []

    def keep_component():
        name = re.search(r'name: "([^"]+)"', "".join(component))
        if name is None or name.group(1) not in qt_names:
            kept.extend(component)

    for line in description[description.index("Module {"):].splitlines(keepends=True):
        if component:
            component.append(line)
            if line.rstrip() == "    }":
                keep_component()
                component = []
        elif line.startswith("    Component {"):
            component = [line]
            # A component on one line ends where it starts.
            if line.rstrip().endswith("}"):
                keep_component()
                component = []
        else:
            kept.append(line)
    return HEADER + "".join(kept)


def check(out_dir, checked_dir, uris):
    """Fails, with the differences, when a module's files in checked_dir are not those just written."""
    stale = []
    for uri in uris:
        for name in ("qmldir", "plugins.qmltypes"):
            written = out_dir.joinpath(*uri.split("."), name)
            kept = checked_dir.joinpath(*uri.split("."), name)
            old = kept.read_text().splitlines(keepends=True) if kept.exists() else []
            new = written.read_text().splitlines(keepends=True)
            if old != new:
                sys.stdout.writelines(difflib.unified_diff(old, new, str(kept), str(written)))
                stale.append(uri)
    # A description kept for a module that is no longer dumped would never be checked again.
    dumped = {Path(*uri.split(".")) for uri in uris}
    for kept in sorted(checked_dir.glob("**/plugins.qmltypes")):
        module = kept.parent.relative_to(checked_dir)
        if module not in dumped:
            print(f"{kept}: kept, but no library given for {'.'.join(module.parts)}")
            stale.append(".".join(module.parts))
    if stale:
        modules = " ".join(sorted(set(stale)))
        sys.exit(f"generate_qmltypes: the descriptions of {modules} in {checked_dir} are out of date; "
                 f"copy them from {out_dir}")


def main():
    args = sys.argv[1:]
    checked_dir = None
    runtime = None
    if len(args) >= 2 and args[0] == "--runtime":
        runtime, args = args[1], args[2:]
    if len(args) >= 2 and args[0] == "--check":
        checked_dir, args = Path(args[1]), args[2:]
    if len(args) < 2:
        sys.exit(__doc__)
    out_dir = Path(args[0])
    qt_names = qt_type_names()
    uris = []
    for spec in args[1:]:
        uri, version, library = spec.split(":", 2)
        module_dir = out_dir.joinpath(*uri.split("."))
        module_dir.mkdir(parents=True, exist_ok=True)
        (module_dir / "qmldir").write_text(f"module {uri}\ntypeinfo plugins.qmltypes\ndepends QtQml\ndepends QtQml.Models\ndepends QtQuick\n")
        (module_dir / "plugins.qmltypes").write_text("")
        env = dict(os.environ)
        env.update(
            LD_PRELOAD=" ".join(sanitizer_runtimes(library, runtime) + [str(Path(library).resolve())]),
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
        description = with_self_attached_types(with_cpp_type_names(with_export_revisions(dump.stdout)))
        (module_dir / "plugins.qmltypes").write_text(without_qt_types(description, qt_names))
        uris.append(uri)
        print(f"{uri} {version}: {dump.stdout.count('exports:')} types")
    if checked_dir is not None:
        check(out_dir, checked_dir, uris)


if __name__ == "__main__":
    main()
