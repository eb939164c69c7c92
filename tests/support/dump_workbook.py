# Prints workbooks as JSON, read with openpyxl: an independent view of what a file holds. One line
# per workbook, in the order given: a driver with many workbooks starts Python and openpyxl once.
# Usage: dump_workbook.py PATH...
import datetime
import json
import sys

import openpyxl


def plain(value):
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    return value


def dump(path):
    book = openpyxl.load_workbook(path)
    result = {"sheets": [], "active": book.index(book.active)}
    for sheet in book.worksheets:
        cells = []
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                cells.append({"row": cell.row, "column": cell.column, "type": type(cell.value).__name__,
                              "value": plain(cell.value), "bold": bool(cell.font and cell.font.b),
                              "date": bool(cell.is_date)})
        widths = {}
        for dimension in sheet.column_dimensions.values():
            if dimension.customWidth and dimension.min:
                for column in range(dimension.min, dimension.max + 1):
                    widths[str(column)] = dimension.width
        bold_rows = [number for number, dimension in sheet.row_dimensions.items()
                     if dimension.customFormat and dimension.font is not None and dimension.font.b]
        result["sheets"].append({"name": sheet.title, "cells": cells, "widths": widths,
                                 "boldRows": sorted(bold_rows)})
    return result


for path in sys.argv[1:]:
    print(json.dumps(dump(path)))
