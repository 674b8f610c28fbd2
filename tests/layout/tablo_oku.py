#!/usr/bin/env python3
"""Reads a spreadsheet written by the export back, as JSON on stdout.

Usage: tablo_oku.py FILE [ROWS]
Per sheet: its name, the number of rows, the first ROWS rows and the last
row. A cell is null (empty), {"s": text}, {"n": number, "f": format} or
{"d": ISO date-time, "f": format}.
"""
import datetime
import json
import sys


def xlsx(path, limit):
    import openpyxl
    wb = openpyxl.load_workbook(path, read_only=True)
    for ws in wb.worksheets:
        def cell(c):
            v = c.value
            if v is None:
                return None
            if isinstance(v, datetime.datetime):
                return {"d": v.isoformat(), "f": c.number_format}
            if isinstance(v, (int, float)):
                return {"n": v, "f": c.number_format}
            return {"s": v}
        yield ws.title, ([cell(c) for c in row] for row in ws.iter_rows())


def xls(path, limit):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    for sh in book.sheets():
        def fmt(c):
            return book.format_map[book.xf_list[c.xf_index].format_key].format_str

        def cell(c):
            if c.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                return None
            if c.ctype == xlrd.XL_CELL_TEXT:
                return {"s": c.value}
            if c.ctype == xlrd.XL_CELL_DATE:
                return {"d": xlrd.xldate_as_datetime(c.value, book.datemode).isoformat(), "f": fmt(c)}
            return {"n": c.value, "f": fmt(c)}
        yield sh.name, ([cell(c) for c in sh.row(r)] for r in range(sh.nrows))


def main():
    path = sys.argv[1]
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    reader = xlsx if path.lower().endswith(".xlsx") else xls
    out = []
    for name, rows in reader(path, limit):
        first, last, n = [], None, 0
        for r in rows:
            if n < limit:
                first.append(r)
            last = r
            n += 1
        out.append({"name": name, "nrows": n, "rows": first, "last": last})
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
