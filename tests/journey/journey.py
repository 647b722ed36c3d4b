"""One survey carried through the suite's shipped programs, as an agency does.

Each step starts a built program as a user or a script would (a batch verb
where the program has one) and checks its hand-over twice: by the next
program of the suite and by an outside reader (Python's sqlite3 on the
.qes, PSPP and R haven on the .sav, Python's csv and XML readers on the
text exports). A failure names the program, the step and the hand-over.

The data are the sample's seeded interviews, so every run is the same.

usage: journey.py --build BUILD --program Name=path ... [--keep]
"""
import argparse
import csv
import html.parser
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import traceback
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # nothing written into the checkout
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdrive  # noqa: E402

# The steps kept in modules of their own reach the helpers below as
# "journey", also when this file runs as the program.
sys.modules.setdefault("journey", sys.modules[__name__])
import steps_entry  # noqa: E402
import steps_export  # noqa: E402
import steps_mail  # noqa: E402
import steps_merge  # noqa: E402
import steps_zuzevi  # noqa: E402


class StepFailed(Exception):
    pass


class Journey:
    def __init__(self, build, work):
        self.build = build
        self.work = work
        self.step = None
        self.step_program = None
        self.display = None
        self.running = []

    def program(self, name):
        path = self.programs.get(name, "")
        if not os.access(path, os.X_OK):
            self.fail(name, "the program", "no built program at " + path)
        return path

    def fail(self, who, handover, detail):
        """who: the program that failed, or the reader that found the hand-over wrong."""
        by = "" if who == self.step_program else ", read by " + who
        raise StepFailed("journey step %s (%s): hand-over %s%s: %s" %
                         (self.step, self.step_program, handover, by, detail))

    def check(self, ok, program, handover, detail):
        if not ok:
            self.fail(program, handover, detail)

    def run(self, program, args, handover, display=False):
        """Runs a shipped program with the environment a script gives it;
        without a display unless asked."""
        env = dict(os.environ)
        if not display:
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
        env["LC_ALL"] = "C.UTF-8"
        env["NUV_PROFILE_DIR"] = os.path.join(self.work, "profile")
        os.makedirs(env["NUV_PROFILE_DIR"], exist_ok=True)
        try:
            done = subprocess.run([self.program(program)] + args, cwd=self.work, env=env,
                                  capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            self.fail(program, handover, "%s did not end within two minutes" % " ".join(args))
        self.check(done.returncode == 0, program, handover,
                   "%s ended with %d: %s%s" % (" ".join(args), done.returncode, done.stdout, done.stderr))
        return done.stdout + done.stderr

    def start(self, program, args):
        """Starts a window program on the journey's display, as a user's desktop does."""
        if self.display is None:
            self.display = xdrive.Display(self.work)
        env = self.display.env()
        # The toolkit's settings, recent files and caches stay in the
        # journey's folder, away from the caller's own.
        home = os.path.join(self.work, "home")
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        os.makedirs(home, exist_ok=True)
        env["NUV_PROFILE_DIR"] = os.path.join(self.work, "profile")
        os.makedirs(env["NUV_PROFILE_DIR"], exist_ok=True)
        log = open(self.file(program + ".log"), "w")
        process = subprocess.Popen([self.program(program)] + args, cwd=self.work, env=env,
                                   stdout=log, stderr=subprocess.STDOUT)
        self.running.append(process)
        return process

    def window(self, program, title, handover, seconds=30, least=(0, 0)):
        found = self.display.wait_window(title, seconds, least=least)
        if not found:
            self.gui_fail(program, handover, "no window \"%s\" came up" % title)
        time.sleep(0.5)
        return found

    def until(self, program, handover, act, done, tries=6, seconds=5):
        """Acts as a user would again when the program did not answer
        (a window shown before it takes input): act, then wait for done.
        Each wait is twice the last (a minute at most): a busy program that
        takes the first act late must not be given a second one that undoes
        it, as a second click on a menu's title closes the menu."""
        for attempt in range(tries):
            act()
            end = time.time() + min(seconds * 2 ** attempt, 60)
            while time.time() < end:
                found = done()
                if found:
                    return found
                time.sleep(0.2)
        self.gui_fail(program, handover, "the program did not answer")

    def gui_fail(self, program, handover, detail):
        picture = self.file("step%s-%s.png" % (self.step, program))
        self.display.screenshot(picture)
        self.fail(program, handover, detail + " (the screen: %s)" % picture)

    def wait_file(self, program, path, handover, seconds=15):
        end = time.time() + seconds
        while time.time() < end:
            if os.path.exists(path) and os.path.getsize(path) > 0:
                time.sleep(0.5)
                return
            time.sleep(0.2)
        self.gui_fail(program, handover, "%s was not written" % os.path.basename(path))

    def stop(self):
        for process in self.running:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.running = []
        if self.display is not None:
            self.display.close()
            self.display = None

    def outside(self, reader, command, handover):
        done = subprocess.run(command, cwd=self.work, capture_output=True, text=True, timeout=120,
                              env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.check(done.returncode == 0, reader, handover,
                   "%s ended with %d: %s" % (command[0], done.returncode, done.stderr))
        return done.stdout

    def file(self, name):
        return os.path.join(self.work, name)


# The survey as Python's sqlite3 reads it: per interview (in key order) the
# answer of each single closed question (its entry code) and each numeric one.

CLOSED, NUMERIC = 1, 5


def survey_answers(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    questions = {}
    # Outside loops (the response tables keyed by interview alone), one
    # answer each (a loop's own question holds the loop's answers and is no
    # variable of the exports).
    flat = {}
    for name, in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'NUV Reponse%'"):
        columns = [r[1] for r in db.execute('PRAGMA table_info("%s")' % name)]
        if "Cle2" not in columns:
            flat[int(name[len("NUV Reponse"):])] = columns
    for qid, name, kind, multiple, table, most in db.execute(
            'SELECT CodeQuestion, LibelleCourt, TypeQuestion, EstMultiple, NroTableReponse, NbMaxReponse '
            'FROM Questionnaire WHERE EstSupprime = 0'):
        if table in flat and multiple == 0 and most == 1 and kind in (CLOSED, NUMERIC):
            questions[qid] = (name, kind, table)
    codes = {}
    for code, qid, entry in db.execute("SELECT CodeModalite, CodeQuestion, CodeSaisie FROM Modalite"):
        codes[(qid, code)] = entry
    records = {}
    for table, columns in flat.items():
        for row in db.execute('SELECT * FROM "NUV Reponse%d" ORDER BY Cle1' % table):
            records.setdefault(row[0], {}).update({(table, c): v for c, v in zip(columns, row)})
    answers = []
    for key in sorted(records):
        record = records[key]
        one = {}
        for qid, (name, kind, table) in questions.items():
            value = record.get((table, "%d;1" % qid))
            if value is None:
                continue
            if kind == CLOSED:
                if (qid, value) in codes:
                    one[name.lower()] = float(codes[(qid, value)])
            else:
                one[name.lower()] = float(value)
        answers.append(one)
    db.close()
    return answers


def read_csv_cases(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = csv.reader(f)
        names = [n.strip().lower() for n in next(rows)]
        cases = []
        for row in rows:
            case = {}
            for name, cell in zip(names, row):
                cell = cell.strip()
                if cell and cell != "NA":
                    try:
                        case[name] = float(cell)
                    except ValueError:
                        case[name] = cell
            cases.append(case)
    return cases


def compare_cases(journey, expected, got, reader, handover, every_question=True, minimum=5):
    journey.check(len(got) == len(expected), reader, handover,
                  "%d cases, the survey has %d interviews" % (len(got), len(expected)))
    if every_question:
        missing = set().union(*expected) - set().union(*got)
        journey.check(not missing, reader, handover,
                      "no variable for " + ", ".join(sorted(m.upper() for m in missing)))
    compared = 0
    for n, (want, have) in enumerate(zip(expected, got), 1):
        for name, value in want.items():
            if name not in have:
                continue
            compared += 1
            journey.check(abs(have[name] - value) < 1e-6, reader, handover,
                          "case %d, %s: %r where the survey holds %r" % (n, name.upper(), have[name], value))
    journey.check(compared >= len(expected) * minimum, reader, handover,
                  "only %d answers found to compare" % compared)
    print("  %s read %s: %d answers of %d cases as the survey holds them" % (reader, handover, compared, len(got)))
    return compared


def question_row(path, name):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    row = db.execute("SELECT CodeQuestion FROM Questionnaire WHERE LibelleCourt = ? AND EstSupprime = 0",
                     (name,)).fetchone()
    db.close()
    return row[0] if row else None


RENAMED, RENAMED_TO = "REGION", "REGIONW2"


def step_rename_for_wave2(j):
    """Duvodi opens the second wave (a copy of the first), REGION selected in its tree gets the
    name REGIONW2 in the name box above it, Ctrl+S with a revision note
    by "journey". Python's sqlite3 finds the new name on the same
    question with every interview's answer kept, wave 1 as it was; NuvraTools
    exports the renamed question and PSPP reads it under its new name."""
    before = survey_answers(j.wave2)
    question = question_row(j.wave2, RENAMED)
    j.start("Duvodi", [j.wave2])
    d = j.display
    main = j.window("Duvodi", "Duvodi - cafe-wave2", "wave 2 opened")
    # REGION in the tree, again until the tree shows it selected (the
    # window may come up before it takes input).
    j.until("Duvodi", "REGION selected in the tree", lambda: d.click(main[1] + 95, main[2] + 361),
            lambda: d.selected_at(main[1] + 110, main[2] + 350))
    time.sleep(0.5)
    d.click(main[1] + 100, main[2] + 108)         # the name box
    d.key("End")
    d.type(RENAMED_TO[len(RENAMED):])
    time.sleep(1)
    d.key("ctrl+s")
    # "Révisions", found by the part of its title without the accent.
    note = j.window("Duvodi", "visions", "the revision note of the save")
    d.type("journey")                             # Auteur
    d.click(note[1] + 489, note[2] + 256)         # OK
    if not d.wait_window("visions", 15, gone=True):
        j.gui_fail("Duvodi", "the revision note of the save", "the dialog stayed open")
    time.sleep(2)
    j.stop()  # the survey is whole once the program has closed it
    handover = "cafe-wave2.qes"
    j.check(question_row(j.wave2, RENAMED_TO) == question, "Python sqlite3", handover,
            "%s is not question %s renamed" % (RENAMED_TO, question))
    j.check(question_row(j.wave2, RENAMED) is None, "Python sqlite3", handover, "%s is still there" % RENAMED)
    j.check(question_row(j.wave1, RENAMED) == question, "Python sqlite3", "cafe-wave1.qes",
            "wave 1 lost %s" % RENAMED)
    after = survey_answers(j.wave2)
    renamed = [{(RENAMED_TO.lower() if k == RENAMED.lower() else k): v for k, v in case.items()} for case in before]
    j.check(after == renamed, "Python sqlite3", handover, "the interviews' answers changed in the save")
    db = sqlite3.connect("file:%s?mode=ro" % j.wave2, uri=True)
    authors = [r[0] for r in db.execute('SELECT Auteur FROM "NUV Revision"')]
    db.close()
    j.check("journey" in authors, "Python sqlite3", handover, "no revision by journey: %s" % authors)
    sav = j.file("wave2-renamed.sav")
    j.run("NuvraTools", [j.wave2, "exportsav", "completes", "incompletes", "questions:" + RENAMED_TO,
                         "datafile:" + sav], "the renamed question of wave 2")
    back = j.file("wave2-renamed.csv")
    j.outside("PSPP", ["pspp-convert", "-O", "csv", sav, back], "wave2-renamed.sav")
    cases = read_csv_cases(back)
    compare_cases(j, [{RENAMED_TO.lower(): c[RENAMED_TO.lower()]} if RENAMED_TO.lower() in c else {}
                      for c in after], cases, "PSPP", "wave2-renamed.sav (NuvraTools)", minimum=0.85)


def step_export_wave1(j):
    """NuvraTools' window opens wave 1 and exports it from its Exporter menu
    to .sav and Triple-S (steps_export.py); PSPP and R haven read every
    answer of the .sav back, Python reads the Triple-S by its positions, and
    NuvraTools' batch imports make new surveys of both files."""
    wave1 = j.wave1
    expected = survey_answers(wave1)
    # NuvraTools saves the column layout the Triple-S export needs into wave
    # 1 itself: Zuzevi (step 6) then lays out a wave holding that layout.
    sav, sss = steps_export.export_from_window(j, wave1)
    for written in (sav, sss):
        j.check(os.path.exists(written) and os.path.getsize(written) > 0, "NuvraTools",
                os.path.basename(written), "the export wrote no file")
    pspp_csv, haven_csv = j.file("wave1-pspp.csv"), j.file("wave1-haven.csv")
    j.outside("PSPP", ["pspp-convert", "-O", "csv", sav, pspp_csv], "wave1.sav")
    compare_cases(j, expected, read_csv_cases(pspp_csv), "PSPP", "wave1.sav")
    j.outside("R haven", ["Rscript", "-e",
                          "d <- haven::zap_labels(haven::read_sav(commandArgs(TRUE)[1])); "
                          "write.csv(as.data.frame(d), commandArgs(TRUE)[2], row.names = FALSE)",
                          sav, haven_csv], "wave1.sav")
    compare_cases(j, expected, read_csv_cases(haven_csv), "R haven", "wave1.sav")
    compare_cases(j, expected, read_triples(j, sss), "Python (Triple-S)", "wave1-triples.xml")
    # The suite's own reader: each file imported into a new survey holds
    # every interview again.
    for source, verb in ((sav, "importsav"), (sss, "importtriples")):
        back = j.file("from-" + os.path.basename(source) + ".qes")
        j.run("NuvraTools", [back, verb, "datafile:" + source], os.path.basename(source) + " imported")
        compare_cases(j, expected, survey_answers(back), "NuvraTools " + verb, os.path.basename(source))


def read_triples(j, meta):
    root = ET.parse(meta).getroot()
    href = root.find(".//record").get("href") if root.find(".//record") is not None else None
    data = None
    for candidate in filter(None, [href, os.path.splitext(meta)[0] + ".asc", os.path.splitext(meta)[0] + ".dat"]):
        path = candidate if os.path.isabs(candidate) else os.path.join(os.path.dirname(meta), candidate)
        if os.path.exists(path):
            data = path
            break
    j.check(data is not None, "Python (Triple-S)", os.path.basename(meta), "no data file beside it")
    where = []
    for v in root.iter("variable"):
        pos = v.find("position")
        kind = v.get("type")
        if pos is None or kind not in ("single", "quantity"):
            continue
        finish = pos.get("finish") or pos.get("start")
        where.append((v.find("name").text.lower(), int(pos.get("start")), int(finish)))
    with open(data, encoding="utf-8", newline="") as f:
        records = [line for line in f.read().splitlines() if line]
    cases = []
    for record in records:
        case = {}
        for name, start, finish in where:
            field = record[start - 1:finish].strip()
            if field:
                try:
                    case[name] = float(field)
                except ValueError:
                    pass
        cases.append(case)
    return cases


def cross_counts(path, row_question, column_question):
    """FREQ x DIPLOME as Python counts it in the response table: the
    interviews asked both, by the captions of their answers ("Non réponse"
    for the one not given)."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    ids = dict(db.execute("SELECT LibelleCourt, CodeQuestion FROM Questionnaire WHERE LibelleCourt IN (?, ?)",
                          (row_question, column_question)).fetchall())
    captions = {code: text for code, text in db.execute("SELECT CodeModalite, LibelleModalite FROM Modalite")}
    captions[-1] = "Non réponse"
    counts = {}
    for r, c in db.execute('SELECT "%d;1", "%d;1" FROM "NUV Reponse1"' % (ids[row_question], ids[column_question])):
        if r is None or c is None or r == -2 or c == -2:
            continue
        key = (captions[r], captions[c])
        counts[key] = counts.get(key, 0) + 1
    db.close()
    return counts


def read_text_export(path):
    with open(path, encoding="utf-8", newline="") as f:
        return [row for row in csv.reader(f, delimiter="\t")]


def enabled_item_at(d, x, y):
    """Whether the menu item whose label starts near (x, y) is drawn as one
    that can be chosen: dark text, where a greyed one is mid-grey."""
    return any(max(d.pixel(x + dx, y + dy)) < 90 for dx in range(-10, 60, 2) for dy in (-3, 0, 3))


def choose_item(j, program, label, x, y):
    """Clicks the menu item at (x, y) once the menu draws it as one that can
    be chosen (a menu just mapped may not have drawn it yet, and a greyed one
    takes no click)."""
    d = j.display
    end = time.time() + 30
    while not enabled_item_at(d, x, y):
        if time.time() > end:
            j.gui_fail(program, "the menu item \"%s\"" % label, "it is never drawn as one to choose")
        time.sleep(0.1)
    d.click(x, y)


def export_table_as_text(j, x, y, name, handover):
    """The table's popup at (x, y), "Exporter en texte...", and the file
    dialog given the name in the journey's folder (where it opens)."""
    d = j.display
    popup = j.until("Zizuzoz", handover + " (the table's popup)", lambda: d.click(x, y, button=3),
                    lambda: next((w for w in d.toplevels() if (w[1], w[2]) == (x, y)), None))
    shown = {w[0] for w in d.toplevels()}
    choose_item(j, "Zizuzoz", "Exporter en texte...", popup[1] + 91, popup[2] + 217)
    # The file dialog: the new large window (GTK's has no title of its own).
    end = time.time() + 20
    while time.time() < end and not [w for w in d.toplevels() if w[0] not in shown and w[3] > 800]:
        time.sleep(0.2)
    time.sleep(1)
    d.click(300, 26)                              # the file dialog's name
    d.type(name)
    time.sleep(0.5)
    d.click(1046, 798)                            # Save
    path = j.file(name)
    j.wait_file("Zizuzoz", path, handover)
    return path


def chi_square(counts):
    """Pearson's statistic and each cell's signed share of it, in percent."""
    rows = sorted({r for r, _ in counts})
    columns = sorted({c for _, c in counts})
    total = sum(counts.values())
    row_sum = {r: sum(counts.get((r, c), 0) for c in columns) for r in rows}
    column_sum = {c: sum(counts.get((r, c), 0) for r in rows) for c in columns}
    parts = {}
    for r in rows:
        for c in columns:
            expected = row_sum[r] * column_sum[c] / total
            observed = counts.get((r, c), 0)
            parts[(r, c)] = (observed - expected) ** 2 / expected * (1 if observed >= expected else -1)
    statistic = sum(abs(v) for v in parts.values())
    return statistic, {k: 100 * v / statistic for k, v in parts.items()}, (len(rows) - 1) * (len(columns) - 1)


def table_cells(j, rows, handover):
    """The cells of a text export under its "Base : N" header, by row and
    column caption, totals left out."""
    header = next((r for r in rows if r and r[0].startswith("Base")), None)
    j.check(header is not None, "Python csv", handover, "no header row")
    cells = {}
    for row in rows[rows.index(header) + 1:]:
        if not row or not row[0] or row[0] == "Total":
            continue
        for column, cell in zip(header[1:], row[1:]):
            if column != "Total":
                cells[(row[0], column)] = cell
    return header[0], cells


def step_cross_table(j):
    """Zizuzoz opens wave 1; FREQ selected in its tree, Tableaux > Tri
    croisé, DIPLOME chosen, counts alone, then the table's popup "Exporter
    en texte..." into the journey's folder; Python's csv reads the export
    and its cells equal what Python's sqlite3 counts in the .qes."""
    j.start("Zizuzoz", [j.wave1])
    d = j.display
    # Its splash, titled "Zizuzoz" too, floats over the frame for a second.
    main = j.window("Zizuzoz", "Zizuzoz", "wave 1 opened", least=(600, 400))

    # FREQ in the question tree, again until the tree shows it selected (the
    # window may come up before its tree takes input); the menu's crosses
    # are greyed until a question is.
    freq = (main[1] + 87, main[2] + 294)
    j.until("Zizuzoz", "FREQ selected in the question tree", lambda: d.click(*freq),
            lambda: any(d.selected_at(freq[0] + dx, freq[1] + dy) for dx in range(-20, 21, 5) for dy in (-4, 0, 4)))

    def tables_menu():
        menus = [w for w in d.toplevels() if w[1] > main[1] + 50 and w[4] > 200]
        return menus[-1] if menus else None
    menu = j.until("Zizuzoz", "the Tableaux menu", lambda: d.click(main[1] + 157, main[2] + 12), tables_menu)
    choose_item(j, "Zizuzoz", "Tri croisé", menu[1] + 60, menu[2] + 214)
    choose = j.window("Zizuzoz", "lection d", "the question to cross")
    d.click(choose[1] + 111, choose[2] + 166)     # DIPLOME
    d.click(choose[1] + 262, choose[2] + 499)     # OK
    define = j.window("Zizuzoz", "Tri crois", "the cross's definition")
    d.click(define[1] + 20, define[2] + 553)      # Pourcentage ligne off: counts alone
    d.click(define[1] + 519, define[2] + 731)     # OK
    if not d.wait_window("Tri crois", 15, gone=True):
        j.gui_fail("Zizuzoz", "the cross's definition", "the dialog stayed open")
    time.sleep(1.5)
    exported = export_table_as_text(j, 600, 400, "cross.txt", "FREQ x DIPLOME exported as text")
    rows = read_text_export(exported)
    handover = "cross.txt"
    d = j.display
    j.check(rows and rows[0] and rows[0][0] == "FREQ x DIPLOME", "Python csv", handover,
            "the export's title is %r" % (rows[0] if rows else None))
    expected = cross_counts(j.wave1, "FREQ", "DIPLOME")
    base, cells = table_cells(j, rows, handover)
    j.check(base == "Base : %d" % sum(expected.values()), "Python csv", handover,
            "%r where the .qes has %d interviews asked both" % (base, sum(expected.values())))
    wanted = {(r, c) for r in {r for r, _ in expected} for c in {c for _, c in expected}}
    j.check(set(cells) == wanted, "Python csv", handover,
            "cells %s, the .qes gives %s" % (sorted(cells), sorted(wanted)))
    for key, cell in cells.items():
        j.check(float(cell) == expected.get(key, 0), "Python csv", handover,
                "%s x %s is %s, Python counts %d in the .qes" % (key[0], key[1], cell, expected.get(key, 0)))
    print("  Python read cross.txt: %d cells as Python's sqlite3 counts them in the .qes" % len(cells))

    # Test > Test d'indépendance on the table, DIPLOME again; its page
    # "Contribution au khi 2" exported: each cell's signed share of the χ².
    menu = j.until("Zizuzoz", "the Test menu", lambda: d.click(main[1] + 214, main[2] + 12),
                   lambda: next((w for w in d.toplevels() if w[1] > main[1] + 150 and w[2] < 50), None))
    choose_item(j, "Zizuzoz", "Test d'indépendance", menu[1] + 80, menu[2] + 12)
    choose = j.window("Zizuzoz", "lection d", "the question of the independence test")
    d.click(choose[1] + 111, choose[2] + 166)     # DIPLOME
    d.click(choose[1] + 262, choose[2] + 499)     # OK
    if not d.wait_window("lection d", 15, gone=True):
        j.gui_fail("Zizuzoz", "the question of the independence test", "the dialog stayed open")
    time.sleep(1.5)
    d.click(main[1] + 556, main[2] + 215)         # the page "Contribution au khi 2"
    time.sleep(1)
    exported = export_table_as_text(j, 600, 450, "khi2.txt", "the χ² contributions exported as text")
    handover = "khi2.txt"
    statistic, shares, freedom = chi_square(expected)
    _, cells = table_cells(j, read_text_export(exported), handover)
    j.check(set(cells) == wanted, "Python csv", handover,
            "cells %s, the .qes gives %s" % (sorted(cells), sorted(wanted)))
    for key, cell in cells.items():
        got = float(cell.replace("%", "").replace(",", ".").strip())
        j.check(abs(got - shares[key]) <= 0.051, "Python csv", handover,
                "%s x %s: %s of the χ², Python's χ² of the .qes counts (%.5f, %d df) gives %.2f %%"
                % (key[0], key[1], cell, statistic, freedom, shares[key]))
    print("  Python read khi2.txt: %d shares of a χ² of %.5f (%d df) as Python computes it" %
          (len(cells), statistic, freedom))
    j.stop()


def step_campaign(j):
    """Tide builds a campaign by its unattended run: wave 1 first, then
    wave 2 matched by internal code then shortcut, the inherited matching
    of REGION broken as its shortcut changed (/X:Q). Python's sqlite3 on the
    .vad finds both waves, REGION matched to REGIONW2 in the second and
    every other question to the same source question as in the first; the
    report page, read by Python's html parser, names the new matching; and
    Tide reads the campaign back in a report-only run that saves nothing."""
    vad = j.file("journey.vad")
    j.run("Tide", ["/source:" + j.wave1, "/target:" + vad, "/output:" + j.file("wave1-report.html"), "/A:QR"],
          "wave 1 into a new campaign")
    report = j.file("wave2-report.html")
    j.run("Tide", ["/source:" + j.wave2, "/target:" + vad, "/output:" + report, "/X:Q", "/M:IS"],
          "wave 2 reconciled with the campaign")
    handover = "journey.vad"
    db = sqlite3.connect("file:%s?mode=ro" % vad, uri=True)
    waves = db.execute("SELECT COUNT(*) FROM Waves").fetchone()[0]
    volumes = [r[0] for r in db.execute("SELECT VolumeID FROM Volumes ORDER BY WaveID")]
    # A matching holds from its start volume to its end one (inherited
    # by the waves after it until it is broken).
    matched = {volume: {} for volume in volumes}
    for shortcut, start, end, source in db.execute(
            "SELECT q.Shortcut, m.StartVolumeID, m.EndVolumeID, m.SourceID FROM Questions q "
            "JOIN QuestionMatchings m ON m.QuestionID = q.QuestionID WHERE q.IsDeleted = 0"):
        for volume in volumes:
            if start <= volume <= end:
                matched[volume][shortcut] = source
    db.close()
    j.check(waves == 2 and len(volumes) == 2, "Python sqlite3", handover,
            "%d waves, %d volumes where the campaign has two of each" % (waves, len(volumes)))
    first, second = matched.get(volumes[0], {}), matched.get(volumes[1], {})
    region = question_row(j.wave2, RENAMED_TO)
    j.check(second.get(RENAMED) == str(region), "Python sqlite3", handover,
            "%s is matched to %r in wave 2, not to %s (question %s)"
            % (RENAMED, second.get(RENAMED), RENAMED_TO, region))
    differ = sorted(k for k in first if k != RENAMED and second.get(k) != first[k])
    j.check(not differ and len(first) > 50, "Python sqlite3", handover,
            "questions matched otherwise in wave 2: %s" % ", ".join(differ))
    page = ReportText()
    with open(report, encoding="utf-8", errors="replace") as f:
        page.feed(f.read())
    text = " ".join(" ".join(page.parts).split())
    j.check(re.search(r"New question matchings.*?%s \d+ %s %d internal code" % (RENAMED, RENAMED_TO, region),
                      text) is not None, "Python html", "wave2-report.html",
            "the report does not name the new matching of %s to %s" % (RENAMED, RENAMED_TO))
    # Tide reads the campaign it wrote: a report-only run, nothing saved.
    before = os.path.getmtime(vad), os.path.getsize(vad)
    j.run("Tide", ["/source:" + j.wave2, "/target:" + vad, "/output:" + j.file("again-report.html"),
                   "/M:IS", "/R"], "journey.vad read back")
    j.check((os.path.getmtime(vad), os.path.getsize(vad)) == before, "Tide", "journey.vad read back",
            "the report-only run changed the campaign")
    print("  Python read journey.vad: %d questions matched in both waves, %s to %s" %
          (len(second), RENAMED, RENAMED_TO))


class ReportText(html.parser.HTMLParser):
    """The visible text of the reconciliation page (its scripts left out)."""

    def __init__(self):
        super().__init__()
        self.parts, self.skip = [], 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.skip += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style") and self.skip:
            self.skip -= 1

    def handle_data(self, data):
        if not self.skip:
            self.parts.append(data)


STEPS = [
    ("1", "Duvodi", "renames REGION for wave 2 and saves it", step_rename_for_wave2),
    ("2", "NuvraEntry", "keys eight interviews into wave 1 (fast entry and screens) and changes a stored one",
     steps_entry.step_key_interviews),
    ("3", "NuvraTools", "exports wave 1 to .sav and Triple-S from its dialogs", step_export_wave1),
    ("4", "Zizuzoz", "crosses FREQ by DIPLOME and exports the table as text", step_cross_table),
    ("5", "Tide", "builds a campaign of the two waves", step_campaign),
    ("5b", "Tide", "merges the two waves from its window", steps_merge.step_merge_waves),
    ("6", "Zuzevi", "codes an open answer and writes its fixed-width file", steps_zuzevi.step_code_open_answer),
    ("7", "Postrel_FR", "mails the respondents of wave 1 who agreed to be recontacted", steps_mail.step_mailing),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--program", action="append", default=[], help="Name=path of a built program")
    parser.add_argument("--keep", action="store_true", help="keep the journey's folder")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="journey-")
    j = Journey(os.path.abspath(args.build), work)
    j.programs = {n: os.path.abspath(p) for n, p in (a.split("=", 1) for a in args.program)}
    samples = os.path.join(j.build, "samples")
    j.wave1 = j.file("cafe-wave1.qes")
    j.wave2 = j.file("cafe-wave2.qes")
    shutil.copy(os.path.join(samples, "cafe-wave1.qes"), j.wave1)
    # The second wave starts as a copy of the first; Duvodi renames a
    # question in it (step 1).
    shutil.copy(os.path.join(samples, "cafe-wave1.qes"), j.wave2)
    status = 0
    try:
        for number, program, title, step in STEPS:
            j.step, j.step_program = number, program
            step(j)
            j.stop()
            print("journey step %s: %s %s: ok" % (number, program, title))
    except StepFailed as e:
        print(e, file=sys.stderr)
        status = 1
    except Exception:  # the journey's own fault still names its step
        traceback.print_exc()
        print("journey step %s (%s): the journey itself failed (above)" % (j.step, j.step_program),
              file=sys.stderr)
        status = 1
    finally:
        j.stop()
        if args.keep or status:
            print("journey folder: " + work, file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
