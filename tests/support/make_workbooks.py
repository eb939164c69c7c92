# Writes the spreadsheet fixtures of the tests into the folder given as the argument:
#   openpyxl.xlsx  sheets written by openpyxl (shared strings, numbers, booleans, dates)
#   formulas.xlsx  formulas written by openpyxl, which stores no computed values: one in a
#                  column without a key (sheet "outside"), one in a record's column ("inside")
#   raw.xlsx       a package written by hand: inline strings, rich text, escapes, formulas,
#                  rows and cells without references, date and error cells
import datetime
import os
import sys
import zipfile

import openpyxl

folder = sys.argv[1]

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "blankRow"
sheet.append(["name", "frequency", "on"])
sheet.append(["A", 470.125, True])
sheet.append([])
sheet.append(["B", 500, False])

sheet = book.create_sheet("headerGap")
sheet["A1"] = "name"
sheet["C1"] = "frequency"
sheet["A2"] = "A"
sheet["B2"] = "not a record value"
sheet["C2"] = 1.5

sheet = book.create_sheet("duplicateKeys")
sheet.append(["k", "k", "other"])
sheet.append([1, 2, "x"])
sheet.append([3, None, "y"])

sheet = book.create_sheet("oneValue")
sheet.append(["a", "b", "c"])
sheet["B2"] = "only"

sheet = book.create_sheet("booleans")
sheet.append(["flag", "count"])
sheet.append([True, 0])
sheet.append([False, None])

sheet = book.create_sheet("numbersAndDates")
sheet.append(["int", "real", "date", "numericKey"])
sheet.append([5, -0.25, datetime.datetime(2024, 1, 2, 12, 0), "x"])
sheet["D1"] = 7

book.create_sheet("empty")

sheet = book.create_sheet("noA1")
sheet["B1"] = "key"
sheet["B2"] = "value"

sheet = book.create_sheet("headerOnly")
sheet.append(["a", "b"])

sheet = book.create_sheet("channelinventory")
sheet.append(["name"])
sheet.append(["lower case sheet"])

sheet = book.create_sheet("strings")
sheet.append(["text", "again"])
sheet.append(["shared", "shared"])
sheet.append(["Grüße €", "line\nbreak"])
sheet.column_dimensions["A"].width = 35
book.save(os.path.join(folder, "openpyxl.xlsx"))

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "outside"
sheet.append(["name", "frequency"])
sheet.append(["A", 470.125, "=1+1"])
sheet = book.create_sheet("inside")
sheet.append(["name", "frequency"])
sheet.append(["A", 470.125])
sheet.append(["B", "=B2+1"])
book.save(os.path.join(folder, "formulas.xlsx"))

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
parts = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/worksheets/sheet2.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '</Types>',
    "_rels/.rels":
        f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
        f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}">'
        '<bookViews><workbookView activeTab="1"/></bookViews>'
        '<sheets><sheet name="strings" sheetId="1" r:id="rId1"/><sheet name="second" sheetId="2" r:id="rId2"/>'
        '</sheets></workbook>',
    "xl/_rels/workbook.xml.rels":
        f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
        f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
        f'<Relationship Id="rId2" Type="{REL}/worksheet" Target="/xl/worksheets/sheet2.xml"/>'
        f'<Relationship Id="rId3" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
        '</Relationships>',
    "xl/sharedStrings.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}" count="3" uniqueCount="3">'
        '<si><t>key</t></si>'
        '<si><r><t xml:space="preserve">Rich </t></r><r><rPr><b/></rPr><t>text</t></r>'
        '<rPh sb="0" eb="1"><t>phonetic</t></rPh></si>'
        '<si><t>tab_x0009_and_x005F_x0041_</t></si>'
        '</sst>',
    "xl/worksheets/sheet1.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>inline</t></is></c>'
        '<c t="inlineStr"><is><r><t>run</t></r><r><t>s</t></r></is></c></row>'
        '<row r="2"><c r="A2" t="s"><v>1</v></c>'
        '<c r="B2" t="inlineStr"><is><t xml:space="preserve">  spaced  </t></is></c>'
        '<c r="C2" t="b"><v>1</v></c></row>'
        '<row><c t="s"><v>2</v></c><c><f>1+1</f><v>2</v></c><c t="str"><f>"a"&amp;"bc"</f><v>abc</v></c></row>'
        '<row r="5"><c r="A5" t="d"><v>2024-01-02T06:00:00</v></c><c r="B5" t="e"><v>#N/A</v></c>'
        '<c r="C5" s="0"/><c r="D5"><f>NOW()</f></c></row>'
        '</sheetData></worksheet>',
    "xl/worksheets/sheet2.xml":
        f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData/></worksheet>',
}
with zipfile.ZipFile(os.path.join(folder, "raw.xlsx"), "w", zipfile.ZIP_DEFLATED) as package:
    for name, text in parts.items():
        package.writestr(name, text)
