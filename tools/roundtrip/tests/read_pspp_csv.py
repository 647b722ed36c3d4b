"""Reads the CSV pspp-convert writes of a .sav (with value labels; dates
as MM/DD/YYYY) with Python's csv and prints one line per answer as read_sav.R
does: case, variable name, value."""
import csv
import datetime
import sys


def esc(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def value(text):
    for fmt, shown in (("%d-%b-%Y %H:%M:%S", "%Y-%m-%d %H:%M"), ("%d-%b-%Y %H:%M", "%Y-%m-%d %H:%M"),
                       ("%d-%b-%Y", "%Y-%m-%d 00:00"), ("%m/%d/%Y %H:%M:%S", "%Y-%m-%d %H:%M"),
                       ("%m/%d/%Y", "%Y-%m-%d 00:00")):
        try:
            return datetime.datetime.strptime(text.strip().title(), fmt).strftime(shown)
        except ValueError:
            pass
    try:
        return "%.10g" % float(text)
    except ValueError:
        return text


with open(sys.argv[1], encoding="utf-8", newline="") as f, open(sys.argv[2], "w", encoding="utf-8") as out:
    rows = csv.reader(f)
    names = next(rows)
    for n, row in enumerate(rows, 1):
        for name, cell in zip(names, row):
            if cell.strip() == "":
                continue
            out.write("%d\t%s\t%s\n" % (n, name, esc(value(cell))))
