"""Reads a comma-separated file with Python's csv (its default dialect) and
prints one line per field: row (the header is 0), field number, value
(tab, new line and backslash escaped)."""
import csv
import sys

with open(sys.argv[1], encoding="utf-8-sig", newline="") as f, open(sys.argv[2], "w", encoding="utf-8") as out:
    for n, row in enumerate(csv.reader(f)):
        for k, cell in enumerate(row):
            out.write("%d\t%d\t%s\n" % (n, k, cell.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")))
