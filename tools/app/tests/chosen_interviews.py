"""The interviews a selection switch chooses, read with Python's sqlite3 from
the survey file, in id order: one line each of SEXE's entry code and AGE, as
the delimited export writes them.

usage: chosen_interviews.py SURVEY KIND [VALUE]
  kinds: completes, incompletes, both, after DATE, before DATE (both kinds,
  "YYYY-MM-DD HH:MM"; an interview without a start is kept), agefrom N
  (both kinds, AGE answered and at least N)"""
import datetime
import sqlite3
import sys


def ole(text):
    when = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M")
    days = (when.date() - datetime.date(1899, 12, 30)).days
    return days + (when.hour * 3600 + when.minute * 60) / 86400.0


path, kind = sys.argv[1], sys.argv[2]
value = sys.argv[3] if len(sys.argv) > 3 else None
db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
columns = {}
for name in ("SEXE", "AGE"):
    code, table = db.execute("SELECT CodeQuestion, NroTableReponse FROM Questionnaire WHERE LibelleCourt = ?",
                             (name,)).fetchone()
    assert table == 1, name
    columns[name] = '"%d;1"' % code
entry = {c: e for c, e in db.execute("SELECT CodeModalite, CodeSaisie FROM Modalite")}
rows = db.execute('SELECT Completed, DebutInterview, %s, %s FROM "NUV Reponse1" ORDER BY Cle1' %
                  (columns["SEXE"], columns["AGE"])).fetchall()
for completed, start, sexe, age in rows:
    done = completed != 0
    if kind == "completes" and not done:
        continue
    if kind == "incompletes" and done:
        continue
    if kind == "after" and start is not None and start < ole(value):
        continue
    if kind == "before" and start is not None and start > ole(value):
        continue
    if kind == "agefrom" and (age is None or age < float(value)):
        continue
    print("%s\t%s" % ("" if sexe is None else entry.get(sexe, sexe), "" if age is None else "%g" % age))
