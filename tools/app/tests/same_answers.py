"""Whether two surveys hold the same answers, read with Python's sqlite3:
for every question of the second (by shortcut) outside loops, its answers in
the first, interview by interview in id order, closed answers compared by
their responses' entry codes (the no-reply and other answers as such) and
numbers by value. Prints the questions
compared, or the first difference and exits 1."""
import sqlite3
import sys


def survey(path):
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    questions = {}
    # Response codes are the survey's own, so a question showing another's
    # responses finds them here.
    every = {r[0]: r[1] for r in db.execute("SELECT CodeModalite, CodeSaisie FROM Modalite")}
    for code, name, kind, table, iterations in db.execute(
            "SELECT CodeQuestion, LibelleCourt, TypeQuestion, NroTableReponse, NroTableReponseBoucle FROM Questionnaire"):
        if table <= 0 or iterations > 0:
            continue  # a chapter or a loop
        columns = [r[1] for r in db.execute('PRAGMA table_info("NUV Reponse%d")' % table)]
        if "Cle2" in columns:
            continue  # a loop's table
        # The no-reply and other answers are special codes in a survey (-1,
        # and the other-specify ones below), responses of their own once they
        # came through a file that holds values only.
        entry = dict(every)
        entry[-1] = "NR"
        for response, typed, caption in db.execute(
                "SELECT CodeModalite, CodeSaisie, LibelleModalite FROM Modalite WHERE CodeQuestion = ?", (code,)):
            entry[response] = "NR" if caption == "Non-Réponse" else "other" if caption.startswith("Autre (") else typed
        fields = [c for c in columns if c.split(";")[0] == str(code) and c != "%d;0" % code]
        rows = db.execute('SELECT %s FROM "NUV Reponse%d" ORDER BY Cle1' %
                          (", ".join('"%s"' % f for f in fields), table)).fetchall()
        answers = []
        for row in rows:
            given = [v for v in row if v is not None and v != -2 and v != "" and v != -999999.99]
            if kind == 1:
                answers.append(sorted(entry.get(v, "other" if v < 0 else str(v)) for v in given))
            elif kind == 5:
                answers.append([round(float(v), 6) for v in given])
            else:
                answers.append(given)
        questions[name] = (kind, answers)
    return questions


first, second = survey(sys.argv[1]), survey(sys.argv[2])
compared = []
for name, (kind, answers) in sorted(second.items()):
    if name not in first:
        continue
    theirs = first[name][1]
    if len(theirs) != len(answers):
        print("%s: %d interviews against %d" % (name, len(theirs), len(answers)))
        sys.exit(1)
    for k, (a, b) in enumerate(zip(theirs, answers)):
        if a != b:
            print("%s, interview %d: %r against %r" % (name, k + 1, a, b))
            sys.exit(1)
    compared.append(name)
print(" ".join(compared))
