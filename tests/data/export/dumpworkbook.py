#!/usr/bin/env python3
"""Prints a workbook's first worksheet as JSON, read by the independent readers:
openpyxl for .xlsx, xlrd (with formatting) for .xls, which olefile checks first.
Output: {"name", "cells": [[row, col, kind, value, format]], "merges": [[r1, c1, r2, c2]],
"frozen": [rows, cols], "widths": {col: width}} with 0-based, inclusive ranges; for a zipped
workbook also "member", the name of its one member."""
import datetime
import json
import sys


def dump_xlsx(path):
    import openpyxl
    from openpyxl.utils import column_index_from_string, coordinate_to_tuple
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value
            if isinstance(value, datetime.datetime):  # openpyxl reads date-formatted numbers as dates
                value = (value - datetime.datetime(1899, 12, 30)).total_seconds() / 86400
            kind = "n" if isinstance(value, (int, float)) else "s"
            value = float(value) if kind == "n" else value
            fmt = cell.number_format
            cells.append([cell.row - 1, cell.column - 1, kind, value, "" if fmt == "General" else fmt])
    merges = [[m.min_row - 1, m.min_col - 1, m.max_row - 1, m.max_col - 1] for m in sheet.merged_cells.ranges]
    frozen = [0, 0]
    if sheet.freeze_panes:
        r, c = coordinate_to_tuple(sheet.freeze_panes)
        frozen = [r - 1, c - 1]
    widths = {}
    for key, dim in sheet.column_dimensions.items():
        if dim.customWidth:
            widths[str(column_index_from_string(key) - 1)] = round(dim.width, 1)
    return {"name": sheet.title, "cells": cells, "merges": sorted(merges), "frozen": frozen, "widths": widths}


def dump_xls(path):
    import olefile
    import xlrd
    ole = olefile.OleFileIO(path)
    streams = ole.listdir(streams=True, storages=True)
    assert streams == [["Workbook"]], streams
    size = ole.get_size("Workbook")
    assert size >= 4096, size
    ole.close()
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    cells = []
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            kind = "n" if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE) else "s"
            xf = book.xf_list[cell.xf_index]
            fmt = book.format_map[xf.format_key].format_str
            cells.append([r, c, kind, float(cell.value) if kind == "n" else cell.value,
                          "" if fmt == "General" else fmt])
    merges = [[r1, c1, r2 - 1, c2 - 1] for r1, r2, c1, c2 in sheet.merged_cells]
    frozen = [sheet.horz_split_pos, sheet.vert_split_pos] if sheet.panes_are_frozen else [0, 0]
    widths = {str(c): round(info.width / 256, 1) for c, info in sheet.colinfo_map.items()}
    return {"name": sheet.name, "cells": cells, "merges": sorted(merges), "frozen": frozen, "widths": widths}


def unzipped(path):
    """The one member of a zipped export, extracted beside nothing: a temporary copy."""
    import os
    import tempfile
    import zipfile
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        assert len(names) == 1, names
        folder = tempfile.mkdtemp()
        return os.path.join(folder, names[0]), archive.extract(names[0], folder)


path = sys.argv[1]
member = None
if path.endswith(".zip"):
    member, path = unzipped(path)
result = dump_xls(path) if path.endswith(".xls") else dump_xlsx(path)
if member is not None:
    result["member"] = member.rsplit("/", 1)[-1]
json.dump(result, sys.stdout, ensure_ascii=False)
