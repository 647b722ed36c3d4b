"""The interviews whose answer to a numeric question is missing or outside
its bounds, read from the survey file with Python's sqlite3: one id a line."""
import sqlite3
import sys

path, shortcut = sys.argv[1], sys.argv[2]
db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
code, low, high, table = db.execute(
    "SELECT CodeQuestion, BorneMin, BorneMax, NroTableReponse FROM Questionnaire WHERE LibelleCourt = ?",
    (shortcut,)).fetchone()
rows = db.execute('SELECT Cle1, "%d;1" FROM "NUV Reponse%d"' % (code, table)).fetchall()
for key, value in sorted(rows):
    if value is None or (low is not None and value < low) or (high is not None and value > high):
        print(key)
