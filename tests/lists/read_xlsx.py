#!/usr/bin/python3
"""Prints a workbook's first sheet as JSON for the tests: one list per row,
each cell as [type, text, outline level of its row]; type is the value's
Python type ("int", "float", "datetime", "str", "bool", "NoneType")."""
import json
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = []
for r in ws.iter_rows(min_row=1, max_row=ws.max_row):
    cells = []
    for c in r:
        v = c.value
        t = type(v).__name__
        if t == "datetime":
            text = v.isoformat(sep=" ", timespec="milliseconds")
        elif v is None:
            text = ""
        else:
            text = str(v)
        cells.append([t, text, c.number_format])
    level = ws.row_dimensions[r[0].row].outline_level if r else 0
    rows.append({"level": level, "cells": cells})
print(json.dumps(rows))
