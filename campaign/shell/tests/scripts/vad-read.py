#!/usr/bin/env python3
"""Reads a campaign file with Python's sqlite3, as an outside program would.

vad-read.py sources FILE: one line per volume source, "ok <stored>" when the
stored path is relative and names a file beside the campaign's folder, else
"bad <format> <stored>".
vad-read.py orders FILE: every question's and response's order, one line each.
"""
import os
import sqlite3
import sys


def properties(text):
    items, key, value, current, i = {}, "", "", "key", 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            i += 1
            n = text[i]
            c = "\n" if n == "n" else "\r" if n == "r" else n
            if current == "key":
                key += c
            else:
                value += c
        elif c == "=" and current == "key":
            current = "value"
        elif c == ";":
            items[key] = value
            key, value, current = "", "", "key"
        elif current == "key":
            key += c
        else:
            value += c
        i += 1
    if key:
        items[key] = value
    return items


def sources(path):
    folder = os.path.dirname(os.path.abspath(path))
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    for volume, meta, case in db.execute("SELECT VolumeID, MetaData, CaseData FROM Volumes ORDER BY VolumeID"):
        for text in (meta, case):
            info = properties(text or "")
            stored = info.get("SourceString", "")
            found = not os.path.isabs(stored) and os.path.isfile(os.path.join(folder, stored))
            if found:
                print("ok", volume, stored)
            else:
                print("bad", volume, info.get("SourceFilePathFormat", "?"), stored)


def orders(path):
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    for row in db.execute('SELECT QuestionID, "Order" FROM Questions ORDER BY QuestionID'):
        print("question", *row)
    for row in db.execute("SELECT ModalityID, QuestionID, ModalityOrder FROM Modalities ORDER BY ModalityID"):
        print("response", *row)


if __name__ == "__main__":
    {"sources": sources, "orders": orders}[sys.argv[1]](sys.argv[2])
