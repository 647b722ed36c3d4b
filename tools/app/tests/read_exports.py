"""Reads the files of one survey's exports the way outside packages do and
prints one line per cell: file kind, variable name (lower case), record,
value (numbers in ten significant digits). The .sav comes as the CSV
pspp-convert writes and as the CSV R's haven writes (raw values, no labels);
the Triple-S and fixed-width files by the positions of the Triple-S XML;
the delimited file with Python's csv.

usage: read_exports.py OUT kind=path ...  (kinds: pspp, haven, triples-xml,
triples, fixed, delimited)"""
import csv
import sys
import xml.etree.ElementTree as ET


def number(text):
    text = text.strip()
    try:
        return "%.10g" % float(text)
    except ValueError:
        return text


def from_csv(kind, path, out, delimiter=","):
    with open(path, encoding="utf-8", newline="") as f:
        rows = csv.reader(f, delimiter=delimiter)
        names = [n.strip().lower() for n in next(rows)]
        for n, row in enumerate(rows, 1):
            for name, cell in zip(names, row):
                if cell.strip() and cell.strip() != "NA":
                    out.write("%s\t%s\t%d\t%s\n" % (kind, name, n, number(cell)))


def positions(meta):
    root = ET.parse(meta).getroot()
    found = []
    for v in root.iter("variable"):
        pos = v.find("position")
        found.append((v.find("name").text.lower(), int(pos.get("start")), int(pos.get("finish"))))
    return found


def from_columns(kind, path, where, out):
    with open(path, encoding="utf-8", newline="") as f:
        records = [line for line in f.read().split("\r\n") if line]
    for n, record in enumerate(records, 1):
        for name, start, finish in where:
            field = record[start - 1:finish]
            if field.strip():
                out.write("%s\t%s\t%d\t%s\n" % (kind, name, n, number(field)))


def main():
    files = dict(a.split("=", 1) for a in sys.argv[2:])
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        for kind in ("pspp", "haven"):
            if kind in files:
                from_csv(kind, files[kind], out)
        if "delimited" in files:
            with open(files["delimited"], encoding="utf-8", newline="") as f:
                head = f.readline()
            from_csv("delimited", files["delimited"], out, "\t" if head.count("\t") > head.count(";") else ";")
        if "triples-xml" in files:
            where = positions(files["triples-xml"])
            for kind in ("triples", "fixed"):
                if kind in files:
                    from_columns(kind, files[kind], where, out)


main()
