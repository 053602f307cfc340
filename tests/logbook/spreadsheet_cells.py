"""Checks the cells a spreadsheet made of the logbook's CSV export: spreadsheet_cells.py
fods|gnumeric FILE NAME. The quantities must be numbers, the line and texts text, and the
unknown system current of the second reception an empty cell."""
import gzip
import sys
import xml.etree.ElementTree as ET

kind, path, name = sys.argv[1:4]

# Columns (from 0) of the export and what the first and second reception hold there.
VOLTAGE, CURRENT, TEMPERATURE, UPTIME, OFFSET, CONFIDENCE = 2, 4, 7, 10, 14, 15
EXPECTED = [
    {VOLTAGE: 6.95, CURRENT: 250, TEMPERATURE: 22.5, UPTIME: 5, OFFSET: 0.5, CONFIDENCE: 0.75},
    {VOLTAGE: 6.95, CURRENT: None, TEMPERATURE: 22.5, UPTIME: 7, OFFSET: 60.5},
]


def fods_rows(file):
    ns = {
        "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
        "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
        "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    }
    rows = []
    for row in ET.parse(file).getroot().iter("{%s}table-row" % ns["table"]):
        cells = []
        for cell in row.findall("table:table-cell", ns):
            repeat = int(cell.get("{%s}number-columns-repeated" % ns["table"], "1"))
            kind_ = cell.get("{%s}value-type" % ns["office"])
            value = cell.get("{%s}value" % ns["office"])
            text = "".join(cell.itertext()).strip()
            cells += [(kind_, value, text)] * min(repeat, 64)
        rows.append(cells)
    return rows


def gnumeric_rows(file):
    root = ET.fromstring(gzip.open(file).read())
    grid = {}
    for cell in root.iter():
        if cell.tag.endswith("}Cell"):
            kind_ = {"40": "float", "60": "string"}.get(cell.get("ValueType"), cell.get("ValueType"))
            value = cell.text or ""
            grid.setdefault(int(cell.get("Row")), {})[int(cell.get("Col"))] = (kind_, value, value)
    return [[grid.get(r, {}).get(c, (None, None, "")) for c in range(18)] for r in range(max(grid) + 1)]


rows = fods_rows(path) if kind == "fods" else gnumeric_rows(path)
problems = []
header = rows[0][VOLTAGE][2]
if header != "battery_voltage_V":
    problems.append("header cell is %r" % header)
for index, expected in enumerate(EXPECTED):
    cells = rows[index + 1]
    if cells[1][2] != ["T1KCAJXA05", "T1KVAJXA07"][index] or cells[1][0] not in ("string", None):
        problems.append("row %d: line cell %r" % (index + 2, cells[1]))
    if cells[13][2] != "pass, north.ogg":
        problems.append("row %d: source cell %r" % (index + 2, cells[13]))
    for column, value in expected.items():
        kind_, number, text = cells[column]
        if value is None:
            if kind_ is not None or text:
                problems.append("row %d column %d: %r where the cell should be empty"
                                % (index + 2, column + 1, cells[column]))
        elif kind_ != "float" or abs(float(number) - value) > 1e-9:
            problems.append("row %d column %d: %r is no number %s"
                            % (index + 2, column + 1, cells[column], value))
if problems:
    print("%s: FAILED\n  %s" % (name, "\n  ".join(problems)))
    sys.exit(1)
print("%s: numbers are numbers" % name)
