#!/usr/bin/python3
"""Checks that an export writes the channels and the frequencies in the order the views show them,
under every sort the channel grid's sort levels offer, with openpyxl as an independent reader of the
workbooks.

Usage: check_export_order.py TST_QML QML_FILE DUMP_WORKBOOK

Runs the step of QML_FILE (tst_exportorder.qml) in a fresh home folder, once where the locale
collates as C (C.UTF-8) and once in English (en_US.UTF-8): it sorts the grid, exports under each
sort and prints the views' order as "ORDER <file> <JSON>" lines; each workbook's rows must come in
that order.
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

from qml_steps import expect, step_env

CASE = "ExportOrder"


def sheet_column(sheet, header):
    """The values under `header` in row 1 of the dumped sheet, row by row from row 2 (None where empty)."""
    cells = sheet["cells"]
    columns = [cell["column"] for cell in cells if cell["row"] == 1 and cell["value"] == header]
    if not columns:
        return None
    rows = max(cell["row"] for cell in cells)
    values = {cell["row"]: cell["value"] for cell in cells if cell["column"] == columns[0]}
    return [values.get(row) for row in range(2, rows + 1)]


def check_locale(runner, qml_file, dump, locale):
    with tempfile.TemporaryDirectory() as home:
        env = dict(step_env(home), LC_ALL=locale, LANG=locale)
        result = subprocess.run([runner, "-input", qml_file, f"{CASE}::test_exportsInTheViewsOrder"],
                                env=env, capture_output=True, text=True)
        output = result.stdout + result.stderr
        if result.returncode != 0:
            sys.stdout.write(output)
            sys.exit(f"FAIL: the step failed under {locale} ({result.returncode})")
        orders = []
        for line in output.splitlines():
            _, found, rest = line.partition("ORDER ")
            if found:
                name, _, text = rest.partition(" ")
                orders.append((name, json.loads(text)))
        expect(len(orders) == 18, f"{locale}: the step exported under 18 sorts ({len(orders)})")
        # One reader for every workbook of the locale: a line each, in order.
        dumped = subprocess.run(["/usr/bin/python3", dump, *[str(Path(home) / name) for name, _ in orders]],
                                capture_output=True, text=True, check=True).stdout.splitlines()
        expect(len(dumped) == len(orders), f"{locale}: every workbook is read ({len(dumped)})")
        for (name, view), text in zip(orders, dumped):
            sheets = {sheet["name"]: sheet for sheet in json.loads(text)["sheets"]}
            channels = next((s for n, s in sheets.items() if "channel" in n.lower()), None)
            frequencies = next((s for n, s in sheets.items() if "freq" in n.lower()), None)
            levels = view["levels"]
            names = sheet_column(channels, "name") if channels else None
            expect(names == view["channels"],
                   f"{locale}, sorted by {levels}: the channels in the grid's order {view['channels']}, "
                   f"exported {names}")
            values = sheet_column(frequencies, "frequency") if frequencies else None
            expect(values == view["frequencies"],
                   f"{locale}, sorted by {levels}: the frequencies in the list's order {view['frequencies']}, "
                   f"exported {values}")


def main():
    runner, qml_file, dump = sys.argv[1], sys.argv[2], sys.argv[3]
    for locale in ("C.UTF-8", "en_US.UTF-8"):
        check_locale(runner, qml_file, dump, locale)


if __name__ == "__main__":
    main()
