"""For each question named, the interviews that were asked it (its stored
state is not -2, "not asked") but hold no valid answer: no response of its
own (negative codes are the special answers, -2 none), or a number
outside its bounds. A loop's question is looked at in each
occurrence the interview holds (a row of the loop's table). Read from the
survey file with Python's sqlite3; one "shortcut id" a line."""
import sqlite3
import sys

path, shortcuts = sys.argv[1], sys.argv[2:]
db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)


def missing(value):
    # -999999.99 is an emptied date or number.
    return value is None or value == -2 or value == "" or value == -999999.99


for shortcut in shortcuts:
    code, kind, multiple, most, low, high, table = db.execute(
        "SELECT CodeQuestion, TypeQuestion, EstMultiple, NbMaxReponse, BorneMin, BorneMax, NroTableReponse "
        "FROM Questionnaire WHERE LibelleCourt = ?", (shortcut,)).fetchone()
    responses = {r[0] for r in db.execute("SELECT CodeModalite FROM Modalite WHERE CodeQuestion = ?", (code,))}
    columns = ['"%d;%d"' % (code, k) for k in range(1, (most if multiple else 1) + 1)]
    rows = db.execute('SELECT Cle1, "%d;0", %s FROM "NUV Reponse%d"' % (code, ", ".join(columns), table))
    failing = set()
    for key, state, *values in rows:
        if state == -2:
            continue
        given = [v for v in values if not missing(v)]
        if kind == 1:
            good = bool(given) and all(v in responses or v < 0 for v in given) and (multiple or len(given) == 1)
        elif kind == 5:
            value = given[0] if given else None
            good = value is not None and (low == -999999.99 or value >= low) and (high == -999999.99 or value <= high)
        else:
            good = bool(given)
        if not good:
            failing.add(key)
    for key in sorted(failing):
        print(shortcut, key)
