#!/usr/bin/python3
"""Checks the show configuration window's Export and Import end to end, with openpyxl as an
independent reader of the written workbook.

Usage: check_channel_list_export.py TST_QML QML_FILE DUMP_WORKBOOK

Runs the steps of QML_FILE one process each, sharing one home folder (TESS_QML_HOME, a fresh
temporary folder) into which the steps export and from which they import.
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

from qml_steps import run_step, step_env

CASE = "ChannelListExport"


def expect(condition, message):
    if not condition:
        sys.exit("FAIL: " + message)
    print("PASS: " + message)


def values(sheet):
    return [cell["value"] for cell in sheet["cells"]]


def main():
    runner, qml_file, dump = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as home:
        env = step_env(home)

        run_step(runner, qml_file, env, CASE, "test_exportsBothSheets")
        workbook = Path(home) / "show.xlsx"
        expect(workbook.is_file(), "Export wrote the workbook")
        dumped = subprocess.run(["/usr/bin/python3", dump, str(workbook)], capture_output=True, text=True,
                                check=True)
        book = json.loads(dumped.stdout)
        sheets = {sheet["name"]: sheet for sheet in book["sheets"]}
        print("sheets:", list(sheets))
        expect(len(sheets) == 2, f"two sheets: {list(sheets)}")
        channel_sheet = next((s for name, s in sheets.items() if "channel" in name.lower()), None)
        frequency_sheet = next((s for name, s in sheets.items() if "freq" in name.lower()), None)
        expect(channel_sheet is not None and frequency_sheet is not None, "a channel and a frequency sheet")
        channel_values = values(channel_sheet)
        for text in ("Lead", "Bass", "EM373-0A"):
            expect(any(str(value) == text for value in channel_values), f"the channel sheet holds {text}")
        frequency_values = values(frequency_sheet)
        for frequency in (470.125, 512.002):
            expect(any(isinstance(value, (int, float)) and round(value * 1000) == round(frequency * 1000)
                       for value in frequency_values), f"the frequency sheet holds {frequency}")

        (Path(home) / "garbage.xlsx").write_bytes(b"this is no workbook\x00\x01" * 40)
        run_step(runner, qml_file, env, CASE, "test_importOfGarbageKeepsEveryRow")
        run_step(runner, qml_file, env, CASE, "test_importOfTheExportRestoresTheRows")


if __name__ == "__main__":
    main()
