"""Step 6: Zuzevi codes one interview's open answer and writes its
fixed-width file, from its windows, by keys alone: menus by their mnemonics,
the question tree by its arrows, the coding window's buttons by its tab
order (the list, then |<, <, the position, >, >|)."""
import os
import sqlite3
import time

import windowsteps

OPEN_QUESTION = "POURQUOI"
CODING_QUESTION = "POURQUOI_C"
RESPONSES = ("Gout", "Habitude")
CHOSEN = 2                       # the entry number typed: Habitude
# The interview coded, by its key (Cle1). Interview 3 of the sample answers
# POURQUOI; a keyed interview's key may stand here instead.
CODED_INTERVIEW = 3
FIXED_FILE = "wave1-fixe.txt"
MESSAGE_TITLE = "Nuvra"


def _question(db, name):
    return db.execute("SELECT CodeQuestion, NroTableReponse, TypeQuestion, NbMaxReponse, ExpDebut, ExpLongueur "
                      "FROM Questionnaire WHERE LibelleCourt = ? AND EstSupprime = 0", (name,)).fetchone()


def _outline_row(db, name):
    """The question's row in the tools window's tree: its rank in the outline."""
    names = [n for n, in db.execute("SELECT LibelleCourt FROM Questionnaire WHERE EstSupprime = 0 "
                                    "ORDER BY OrdreQuestion")]
    return names.index(name)


def step_code_open_answer(j):
    """Zuzevi opens wave 1 (Fichier > Ouvrir...), POURQUOI chosen in the
    tools window's tree, Zuzevi > Coder les questions ouvertes makes
    POURQUOI_C; two responses inserted, the chosen interview reached by >
    (or >| and <), Habitude typed by its number and saved; then Fichier >
    Colonnage... Générer, OK, and Fichier > Exporter > Ascii à colonnes fixes.
    Python's sqlite3 finds the code on that interview alone, and Python reads
    the file by the layout's positions: every interview's closed and numeric
    answers (and open ones, where the layout exports them) as the .qes holds
    them, and the code."""
    wave1 = j.wave1
    db = sqlite3.connect("file:%s?mode=ro" % wave1, uri=True)
    keys = [k for k, in db.execute('SELECT Cle1 FROM "NUV Reponse1" ORDER BY Cle1')]
    tree_row = _outline_row(db, OPEN_QUESTION)
    open_question = _question(db, OPEN_QUESTION)
    text = db.execute('SELECT "%d;1" FROM "NUV Reponse%d" WHERE Cle1 = ?' % open_question[:2],
                      (CODED_INTERVIEW,)).fetchone()
    db.close()
    j.check(CODED_INTERVIEW in keys, "Python sqlite3", os.path.basename(wave1),
            "no interview %d to code" % CODED_INTERVIEW)
    rank, count = keys.index(CODED_INTERVIEW) + 1, len(keys)

    zuzevi = j.start("Zuzevi", [])
    d = j.display
    main = j.window("Zuzevi", "Zuzevi", "Zuzevi started")
    # Without a window manager the keys go to the window under the pointer.
    d.move(main[1] + main[3] // 2, main[2] + main[4] // 2)

    def open_dialog():
        d.key("Escape")
        d.key("alt+f")
        time.sleep(0.5)
        d.key("o")                                # Ouvrir...
    j.until("Zuzevi", "Fichier > Ouvrir...", open_dialog,
            lambda: [w for w in d.toplevels() if w[3] > 800])
    time.sleep(1)
    # The dialog opens in the journey's folder: the name alone.
    d.type(os.path.basename(wave1))
    time.sleep(0.5)
    d.key("Return")
    tools = j.window("Zuzevi", "Outils", "wave 1 opened")
    d.move(tools[1] + tools[3] // 2, tools[2] + tools[4] // 2)
    time.sleep(0.5)

    def code_command():
        d.key("Escape")
        d.key("Home")
        for _ in range(tree_row):
            d.key("Down")
        time.sleep(0.3)
        d.key("alt+z")
        time.sleep(0.5)
        d.key("c")                                # Coder les questions ouvertes
    # The command is on for an open question alone: the dialog shows the
    # tree's row was POURQUOI.
    j.until("Zuzevi", "POURQUOI chosen, Zuzevi > Coder les questions ouvertes", code_command,
            lambda: d.wait_window("Question recod", 0.1))
    time.sleep(0.5)
    d.type(CODING_QUESTION)                       # Raccourci, which has the keys
    d.key("alt+o")                                # Ok
    coding = j.window("Zuzevi", "Codage", "the coding window of " + CODING_QUESTION)
    d.move(coding[1] + coding[3] // 2, coding[2] + coding[4] // 2)
    time.sleep(0.5)
    for label in RESPONSES:
        # Insert in the response list asks the new response's label.
        shown = {w[0] for w in d.toplevels()}
        d.key("Insert")
        asked = j.until("Zuzevi", "Insert of the response " + label, lambda: None,
                        lambda: [w for w in d.toplevels() if w[0] not in shown], tries=1, seconds=10)
        time.sleep(0.5)
        d.type(label)
        d.key("Return")
        end = time.time() + 10
        while time.time() < end and [w for w in d.toplevels() if w[0] == asked[0][0]]:
            time.sleep(0.2)
        time.sleep(0.5)

    def press(tabs):
        # From the list, which has the keys again after each move.
        for _ in range(tabs):
            d.key("Tab")
        d.key("space")
        time.sleep(0.4)
    if rank - 1 <= count - rank:
        for _ in range(rank - 1):
            press(4)                              # >
    else:
        press(5)                                  # >|
        for _ in range(count - rank):
            press(2)                              # <
    d.type(str(CHOSEN))                           # the entry's number, typed in the list
    time.sleep(0.3)
    d.key("alt+e")                                # Enregistrer
    time.sleep(0.5)
    d.key("alt+q")                                # Quitter
    if not d.wait_window("Codage", 15, gone=True):
        j.gui_fail("Zuzevi", "the coding window's Quitter", "the window stayed open")
    time.sleep(0.5)
    d.move(tools[1] + tools[3] // 2, tools[2] + tools[4] // 2)

    def layout_window():
        d.key("Escape")
        d.key("alt+f")
        time.sleep(0.5)
        d.key("n")                                # Colonnage...
    j.until("Zuzevi", "Fichier > Colonnage...", layout_window, lambda: d.wait_window("Colonnage", 0.1))
    time.sleep(0.5)
    d.key("alt+g")                                # Générer
    time.sleep(1)
    # Ok and Options... share their mnemonic: the key goes from one to the
    # other (Options first, after Générer), and Space presses Ok.
    d.key("alt+o")
    d.key("alt+o")
    d.key("space")                                # Ok: the layout saved
    if not d.wait_window("Colonnage", 15, gone=True):
        j.gui_fail("Zuzevi", "the generated column layout", "the layout window stayed open")
    time.sleep(0.5)

    def export_dialog():
        d.key("Escape")
        d.key("alt+f")
        time.sleep(0.5)
        d.key("e")                                # Exporter
        time.sleep(0.5)
        d.key("f")                                # Ascii à colonnes fixes
    j.until("Zuzevi", "Fichier > Exporter > Ascii à colonnes fixes", export_dialog,
            lambda: [w for w in d.toplevels() if w[3] > 800])
    time.sleep(1)
    d.type(FIXED_FILE)                            # the save dialog's name box
    time.sleep(0.5)
    d.key("Return")
    path = j.file(FIXED_FILE)
    j.wait_file("Zuzevi", path, FIXED_FILE, seconds=60)
    # Its end is told in a message box (under the program's short title).
    if not d.wait_window(MESSAGE_TITLE, 30):
        j.gui_fail("Zuzevi", FIXED_FILE, "no message told the export's end")
    time.sleep(0.5)
    j.until("Zuzevi", "the export's last message", lambda: d.key("Return"),
            lambda: not [w for w in d.windows() if w[0] == MESSAGE_TITLE], tries=3)
    windowsteps.quit_program(j, "Zuzevi", zuzevi, ["alt+f", "q"], (tools[1] + 100, tools[2] + 100))
    check_coding(j, rank, text[0] if text else None)
    check_fixed_file(j, path)


def check_coding(j, rank, text):
    handover = os.path.basename(j.wave1)
    db = sqlite3.connect("file:%s?mode=ro" % j.wave1, uri=True)
    coded = _question(db, CODING_QUESTION)
    j.check(coded is not None, "Python sqlite3", handover, "no question " + CODING_QUESTION)
    codes = dict(db.execute("SELECT LibelleModalite, CodeModalite FROM Modalite WHERE CodeQuestion = ?",
                            (coded[0],)))
    j.check(all(r in codes for r in RESPONSES), "Python sqlite3", handover,
            "%s's responses are %s" % (CODING_QUESTION, sorted(codes)))
    rows = db.execute('SELECT Cle1, "%d;1" FROM "NUV Reponse%d" WHERE "%d;1" IS NOT NULL'
                      % (coded[0], coded[1], coded[0])).fetchall()
    answer = _question(db, OPEN_QUESTION)
    now = db.execute('SELECT "%d;1" FROM "NUV Reponse%d" WHERE Cle1 = ?' % answer[:2],
                     (CODED_INTERVIEW,)).fetchone()[0]
    db.close()
    j.check((now or "") == (text or "").strip(), "Python sqlite3", handover,
            "interview %d's %s became %r, it was %r" % (CODED_INTERVIEW, OPEN_QUESTION, now, text))
    want = codes[RESPONSES[CHOSEN - 1]]
    j.check(rows == [(CODED_INTERVIEW, want)], "Python sqlite3", handover,
            "%s holds %s, not %s (%s) on interview %d (the %dth) alone"
            % (CODING_QUESTION, rows, want, RESPONSES[CHOSEN - 1], CODED_INTERVIEW, rank))
    print("  Python sqlite3 read %s: %s on interview %d alone" % (CODING_QUESTION, RESPONSES[CHOSEN - 1],
                                                                  CODED_INTERVIEW))


def check_fixed_file(j, path):
    """Each exported question outside loops read at its columns: a closed
    one's slot is its response's rank, a numeric one its number, an open one
    its text."""
    handover = FIXED_FILE
    db = sqlite3.connect("file:%s?mode=ro" % j.wave1, uri=True)
    flat = set()
    for name, in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'NUV Reponse%'"):
        if "Cle2" not in [r[1] for r in db.execute('PRAGMA table_info("%s")' % name)]:
            flat.add(int(name[len("NUV Reponse"):]))
    fields = []
    for qid, name, kind, table, most, start, width in db.execute(
            "SELECT CodeQuestion, LibelleCourt, TypeQuestion, NroTableReponse, NbMaxReponse, ExpDebut, ExpLongueur "
            "FROM Questionnaire WHERE EstSupprime = 0 AND ExpDebut IS NOT NULL ORDER BY ExpDebut"):
        if table in flat and kind in (1, 4, 5) and most == 1:
            fields.append((qid, name, kind, table, start, width))
    ranks = {}
    for qid, code in db.execute("SELECT CodeQuestion, CodeModalite FROM Modalite WHERE EstSupprime = 0 "
                                "ORDER BY CodeQuestion, OrdreModalite"):
        ranks.setdefault(qid, []).append(code)
    names = [f[1] for f in fields]
    j.check(CODING_QUESTION in names, "Python sqlite3", os.path.basename(j.wave1),
            "the layout exports %s" % ", ".join(names))
    keys = [k for k, in db.execute('SELECT Cle1 FROM "NUV Reponse1" ORDER BY Cle1')]
    answers = {}
    for qid, name, kind, table, start, width in fields:
        answers[name] = dict(db.execute('SELECT Cle1, "%d;1" FROM "NUV Reponse%d"' % (qid, table)))
    db.close()
    # Zuzevi writes its text exports in Windows-1252, one byte a character,
    # so the layout's columns count bytes and characters alike.
    with open(path, encoding="cp1252", errors="replace", newline="") as f:
        lines = [line.rstrip("\r\n") for line in f if line.strip()]
    j.check(len(lines) == len(keys), "Python", handover,
            "%d lines where the survey has %d interviews" % (len(lines), len(keys)))
    compared = 0
    for key, line in zip(keys, lines):
        for qid, name, kind, table, start, width in fields:
            value = answers[name].get(key)
            cell = line[start - 1:start - 1 + width]
            if value is None or value == -1 or (kind == 5 and value == -999999.99):
                continue
            if kind == 1:
                if value not in ranks.get(qid, []):
                    continue
                want = str(ranks[qid].index(value) + 1).zfill(width)
                ok = cell == want
            elif kind == 5:
                ok = cell.strip() != "" and abs(float(cell.replace(",", ".")) - value) < 1e-6
                want = value
            else:
                want = " ".join(str(value).strip().split("\r\n"))[:width]
                ok = cell.rstrip() == want.rstrip()
            j.check(ok, "Python", handover, "interview %d, %s at columns %d-%d: %r where the .qes holds %r"
                    % (key, name, start, start + width - 1, cell, want))
            compared += 1
    qid, name, kind, table, start, width = fields[names.index(CODING_QUESTION)]
    line = lines[keys.index(CODED_INTERVIEW)]
    want = str(CHOSEN).zfill(width)
    j.check(line[start - 1:start - 1 + width] == want, "Python", handover,
            "interview %d's %s at columns %d-%d is %r, not the code's %r"
            % (CODED_INTERVIEW, CODING_QUESTION, start, start + width - 1, line[start - 1:start - 1 + width], want))
    j.check(compared >= len(keys) * 5, "Python", handover, "only %d answers found to compare" % compared)
    print("  Python read %s: %d answers of %d interviews at their columns, %s's code among them"
          % (handover, compared, len(keys), CODING_QUESTION))
