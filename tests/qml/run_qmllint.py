#!/usr/bin/python3
"""Runs qmllint over every QML file of qml/ with the type descriptions of our C++ modules.

Usage: run_qmllint.py QML_DIR QMLTYPES_DIR

Unqualified access is not checked: the views reach the stores through context properties that the
start-up sets, which qmllint cannot see. The style and shared modules are found under qml/Styles and
qml/Utils, as the start-up's import paths find them in the resources. Every other warning fails the
run, except the one Debian's Qt5Compat brings with it: its graphical effects module imports a
private module that ships without a type description. (qmllint 6.4 forgets the -I paths when
given --ignore-settings, so that option is not used.)

The QML tests (tests/qml) are linted too, for what must resolve: every type and import they use.
They import the views as the engine finds them in the resources ("qrc:/Components"), which qmllint
cannot follow, so a copy of them imports the same folders of QML_DIR instead. What they read of an
object found at run time (findChild) is left to the tests themselves.

One rule of our own goes with it: no "Component.onDestruction" outside the roots of windows. A
script run while its objects are being destroyed may find them half torn down, their functions
gone, and can take the engine with it; what a view must give back or send as it goes is done from
C++ (the vault watches its holders, PendingRequest sends as it is destroyed, a popup is owned by
its view). A window root is destroyed on its own, before its items.
"""
import re
import json
import subprocess
import sys
import tempfile
from pathlib import Path

# Messages of Debian's own Qt modules that say nothing about our files.
KNOWN_SYSTEM_MESSAGES = (
    "/Qt5Compat/GraphicalEffects/private/plugins.qmltypes",
    'Warnings occurred while importing module "Qt5Compat.GraphicalEffects"',
)


def is_known_system_message(message):
    return any(known in message for known in KNOWN_SYSTEM_MESSAGES)

QMLLINT = "/usr/lib/qt6/bin/qmllint"

# What our QML must not use, the files allowed to, and why. The files whose root is a window are
# destroyed by themselves; their destruction handlers store settings. Qt 6.4 adds every hover handler
# under a resting pointer to a list once per frame, and only a moving pointer empties it: a handler
# under a still mouse over live values grows for as long as the show runs.
FORBIDDEN = (
    (re.compile(r"\bComponent\.onDestruction\b"), ("Main.qml", "Components/K7vWindow.qml"),
     "a script runs as the object is destroyed; give back or send from C++ instead"),
    (re.compile(r"\bHoverHandler\b"), (),
     "a hover handler grows a list of Qt's at every frame while the pointer rests on it; "
     "show a cursor with ItemCursor.shape, follow hover with the control's own hovered"),
)


def forbidden_lines(qml_dir, files):
    findings = []
    for name in files:
        path = Path(name)
        relative = str(path.relative_to(qml_dir))
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            code = line.split("//", 1)[0]
            findings += [f"{name}:{number}: {why}" for pattern, allowed, why in FORBIDDEN
                         if relative not in allowed and pattern.search(code)]
    return findings


# What a test's lint must not say: a type or an import it uses is not found.
UNRESOLVED = re.compile(r"was not found|is used but it is not resolved|Failed to import|not a type")
QRC_IMPORT = re.compile(r'^import "qrc:/', re.M)


def run_lint(args, files):
    """qmllint's JSON report of the files: a list of (file name, warning)."""
    with tempfile.TemporaryDirectory() as scratch:
        report_path = Path(scratch) / "report.json"
        lint = subprocess.run([QMLLINT, "--unqualified", "disable", "--json", str(report_path)] + args + files,
                              capture_output=True, text=True)
        if not report_path.exists():
            sys.stdout.write(lint.stdout + lint.stderr)
            sys.exit("qmllint: no report")
        report = json.loads(report_path.read_text())
    found = []
    for entry in report.get("files", []):
        for warning in entry.get("warnings", []):
            if warning.get("type") != "info" and not is_known_system_message(warning.get("message", "")):
                found.append((entry.get("filename"), warning))
        if not entry.get("success", True) and not entry.get("warnings"):
            found.append((entry.get("filename"), {"message": "qmllint could not read it"}))
    return found


def where(name, warning):
    return f'{name}:{warning.get("line", 0)}:{warning.get("column", 0)}: {warning.get("message")}'


def test_findings(qml_dir, include_args):
    """The unresolved types and imports of the QML tests, under their own names."""
    tests_dir = Path(__file__).resolve().parent
    sources = sorted(tests_dir.glob("*.qml"))
    with tempfile.TemporaryDirectory() as scratch:
        copies = {}
        for source in sources:
            copy = Path(scratch) / source.name
            copy.write_text(QRC_IMPORT.sub(f'import "{qml_dir.resolve()}/', source.read_text(encoding="utf-8")),
                            encoding="utf-8")
            copies[str(copy)] = source
        found = run_lint(include_args, list(copies))
    return [where(copies.get(name, name), warning) for name, warning in found
            if UNRESOLVED.search(warning.get("message", ""))]


def main():
    qml_dir, types_dir = Path(sys.argv[1]), Path(sys.argv[2])
    files = sorted(str(path) for path in qml_dir.rglob("*.qml"))
    if not files:
        print("qmllint: no QML files")
        return
    include_args = ["-I", str(types_dir), "-I", str(qml_dir / "Styles"), "-I", str(qml_dir / "Utils"),
                    "-I", str(qml_dir)]
    findings = [where(name, warning) for name, warning in run_lint(include_args, files)]
    findings += test_findings(qml_dir, include_args)
    findings += forbidden_lines(qml_dir, files)
    for finding in findings:
        print(finding)
    if findings:
        sys.exit(f"qmllint: {len(findings)} warnings in {len(files)} files")
    print(f"qmllint: {len(files)} files clean, and the tests resolve")


if __name__ == "__main__":
    main()
