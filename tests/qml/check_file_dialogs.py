#!/usr/bin/python3
"""Checks the middlewares' file dialogs end to end: the steps of QML_FILE type names into the real
dialogs, and this driver prepares their folders and reads what they wrote, workbooks with openpyxl
as an independent reader.

Usage: check_file_dialogs.py TST_QML QML_FILE DUMP_WORKBOOK [--part PART]

The steps run one process each. They come in parts (PARTS: sessions saved, opened and replaced;
folders typed; exports; heartbeat logs), each with one home folder of its own (TESS_QML_HOME, a fresh
temporary folder) that its steps share. PART runs that part alone, so that CTest runs the parts side
by side; without it every part runs.
"""
import csv
import json
import os
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

from qml_steps import expect, run_step, step_env

CASE = "FileDialogs"
NOT_A_WORKBOOK = b"frequency\n600\n"


def sheets_of(dump, path):
    result = subprocess.run(["/usr/bin/python3", dump, str(path)], capture_output=True, text=True, check=True)
    return {sheet["name"]: [cell["value"] for cell in sheet["cells"]] for sheet in json.loads(result.stdout)["sheets"]}


def sessions(runner, qml_file, env, home, dump):
    run_step(runner, qml_file, env, CASE, "test_saveAs")
    saved = sorted(path.name for path in (home / "sessions").iterdir())
    expected = ["St.Paul.tps", "act1:intro.tps", "clicked.tps", "gala.tps", "gala2.tps", "show.TPS"]
    expect(saved == expected, f"Save As wrote one file for each name typed, {expected}: {saved}")
    content = json.loads((home / "sessions" / "gala.tps").read_text(encoding="utf-8"))
    expect(sorted(content) == ["NoteStore", "channelStore", "frequencyStore", "groupStore", "receiverStore",
                               "transmitterStore"], f"gala.tps holds the six stores: {sorted(content)}")

    run_step(runner, qml_file, env, CASE, "test_openByPath")
    run_step(runner, qml_file, env, CASE, "test_replaceAsksFirst")

    # A folder the process cannot write, unless it may write anywhere (as root).
    locked = home / "locked"
    locked.chmod(stat.S_IRUSR | stat.S_IXUSR)
    if os.access(locked, os.W_OK):
        print("SKIP: the read-only folder is writable for this user; its row of test_failedSave is left out")
        for tag in ("folder that does not exist", "a name of spaces"):
            run_step(runner, qml_file, env, CASE, f"test_failedSave:{tag}")
    else:
        run_step(runner, qml_file, env, CASE, "test_failedSave")
    locked.chmod(stat.S_IRWXU)
    expect(not (home / "gone").exists() and list(locked.iterdir()) == [], "the failed saves wrote nothing")
    after = sorted(path.name for path in (home / "sessions").iterdir())
    expect(after == expected, f"nor did a name of spaces: {after}")


def folders(runner, qml_file, env, home, dump):
    run_step(runner, qml_file, env, CASE, "test_typedFolderIsEntered")
    written = sorted(str(path.relative_to(home)) for path in home.rglob("t?.tps"))
    expected_typed = ["t5.tps", "typed/inner/t3.tps", "typed/t1.tps", "typed/t2.tps", "typed/t4.tps", "typed/t6.tps"]
    expect(written == expected_typed, f"each name went into the folder typed before it: {written}")
    expect(not (home / "typed.tps").exists() and not (home / "sessions" / "~").exists(),
           "no folder's name nor '~' was taken as a file name")


def exports(runner, qml_file, env, home, dump):
    run_step(runner, qml_file, env, CASE, "test_export")
    show = sheets_of(dump, home / "exports" / "show.xlsx")
    expect(sorted(show) == ["channelInventory", "frequencyInventory"], f"show.xlsx has both sheets: {list(show)}")
    expect({"Lead", "Bass"} <= set(show["channelInventory"]), "its channel sheet lists Lead and Bass")
    freqs = sheets_of(dump, home / "exports" / "freqs.xlsx")
    expect(list(freqs) == ["frequencyInventory"], f"freqs.xlsx has the frequency sheet only: {list(freqs)}")
    expect(sorted(value for value in freqs["frequencyInventory"] if isinstance(value, (int, float)))
           == [470.125, 512.002], f"it lists both frequencies: {freqs['frequencyInventory']}")
    written = sorted(path.name for path in (home / "exports").iterdir())
    expect(written == ["freqs.xlsx", "show.xlsx"], f"nothing else was written: {written}")

    (home / "exports" / "notes.xlsx").write_bytes(NOT_A_WORKBOOK)
    run_step(runner, qml_file, env, CASE, "test_exportOntoATextFile")
    expect((home / "exports" / "notes.xlsx").read_bytes() == NOT_A_WORKBOOK, "the text file is left alone")


def logs(runner, qml_file, env, home, dump):
    run_step(runner, qml_file, env, CASE, "test_heartbeatLog")
    with open(home / "logs" / "hb-log.csv", newline="", encoding="utf-8") as stream:
        rows = list(csv.reader(stream))
    expect(rows and rows[0][0] == "Time" and rows[0][-2] == "Battery Temperature",
           f"hb-log.csv starts with its header: {rows[:1]}")
    run_step(runner, qml_file, env, CASE, "test_heartbeatLogFails")
    expect(not (home / "gone").exists(), "the failed heartbeat log wrote nothing")


PARTS = {"sessions": sessions, "folders": folders, "exports": exports, "logs": logs}


def main():
    args = sys.argv[1:]
    parts = list(PARTS)
    if "--part" in args:
        index = args.index("--part")
        parts = args[index + 1:index + 2]
        del args[index:index + 2]
        if not parts or parts[0] not in PARTS:
            sys.exit(f"usage: check_file_dialogs.py TST_QML QML_FILE DUMP_WORKBOOK [--part {'|'.join(PARTS)}]")
    runner, qml_file, dump = args
    for part in parts:
        with tempfile.TemporaryDirectory() as home_name:
            home = Path(home_name)
            for folder in ("sessions", "exports", "logs", "locked", "typed", "typed/inner"):
                (home / folder).mkdir()
            PARTS[part](runner, qml_file, step_env(home_name), home, dump)


if __name__ == "__main__":
    main()
