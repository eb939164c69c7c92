#!/usr/bin/python3
"""Runs qmllint over every QML file of qml/ with the type descriptions of our C++ modules.

Usage: run_qmllint.py QML_DIR QMLTYPES_DIR

Unqualified access is not checked: the views reach the stores through context properties that the
start-up sets, which qmllint cannot see. Every other warning fails the run.
"""
import subprocess
import sys
from pathlib import Path

QMLLINT = "/usr/lib/qt6/bin/qmllint"


def main():
    qml_dir, types_dir = Path(sys.argv[1]), Path(sys.argv[2])
    files = sorted(str(path) for path in qml_dir.rglob("*.qml"))
    if not files:
        print("qmllint: no QML files")
        return
    lint = subprocess.run(
        [QMLLINT, "--ignore-settings", "--unqualified", "disable", "-I", str(types_dir), "-I", str(qml_dir)]
        + files,
        capture_output=True, text=True,
    )
    sys.stdout.write(lint.stdout)
    sys.stdout.write(lint.stderr)
    if lint.returncode != 0:
        sys.exit(f"qmllint: warnings in {len(files)} files")
    print(f"qmllint: {len(files)} files clean")


if __name__ == "__main__":
    main()
