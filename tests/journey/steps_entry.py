"""Step 2: Duvodi generates wave 1's screens; NuvraEntry keys new interviews
into it through its fast-entry form and through the screens, and changes
one stored interview, all with real keys and clicks.
Python's sqlite3 finds each keyed answer in the .qes (and the changed
interview's other answers as they were); NuvraTools exports the new
interviews and PSPP reads their answers back."""
import datetime
import sqlite3
import time

# What the interviewer keys, question by question, in the short version
# ("Courte"): entry codes, numbers, texts and ISO dates. The form's chapter
# headings are passed with Enter as they come; "PGDN" goes on from a loop
# whose answer lists its iterations. Four non-drinkers (no habits, brands
# nor purchases are asked) and a coffee drinker who names Lavazza at BUES,
# has it as PREFEREE (the question linked to BUES) and agrees to be
# recontacted at an e-mail address.
NON_DRINKER = ["SEXE", "AGE", "REGION", "PROFESSION", "FOYER", "DIPLOME", "FREQ", "MACHINE", "MOULIN",
               "AMELIORER", "NOTEENQUETE", "DISPONIBLE", "RECONTACT", "COMMENTAIRE", "MERCI"]
NON_DRINKERS = [
    ["2", "41", "3", "1", "3", "4", "4", "2", "3", "Plus de bio", "7", "2025-06-15", "2", "Rien", "1"],
    ["1", "63", "1", "5", "2", "2", "4", "2", "1", "Moins long", "8", "2025-09-01", "2", "Aucun", "1"],
    ["2", "27", "5", "4", "1", "5", "4", "2", "2", "Rien du tout", "5", "2026-01-20", "2", "Non", "1"],
    ["1", "52", "2", "3", "4", "3", "4", "2", "3", "Des prix", "9", "2025-11-30", "2", "Merci", "1"],
]
RECIPIENT = "lea.journey@example.org"
DRINKER = [("SEXE", "2"), ("AGE", "35"), ("REGION", "1"), ("PROFESSION", "1"), ("FOYER", "2"),
           ("DIPLOME", "3"), ("FREQ", "1"), ("TASSES", "2"), ("PREMIERE", "1"), ("TYPES", "1"),
           ("LIEUX", "1"), ("SUCRE", "1"), ("LAIT", "2"), ("DEBUT", "18"), ("POURQUOI", "Le gout"),
           ("BOISSONS", "1"), ("ARRET", "3")]
for _ in range(4):  # the table loop of the times of day
    DRINKER += [("TASMOM", "1"), ("AVECQUI", "1"), ("OUMOM", "1")]
# CLASSEMENT and DERNIERACHAT are marked for the full version: the short
# one passes them by.
DRINKER += [("DECA", "2"), ("NOTOR", "12"), ("BUES", "2"), ("BOUCLEMARQUE", "PGDN"), ("SATIS", "1"),
            ("PRIXMARQUE", "5.5"), ("AIME", "Arome"), ("DEPUIS", "2020-01-15"), ("PREFEREE", "2"),
            ("MACHINE", "2"), ("MOULIN", "3"), ("MAGASIN", "1"), ("BUDGET", "20"),
            ("BIO", "3"), ("FIDELITE", "1"), ("SURCOUT", "5"), ("FORME", "2"),
            ("PROMO", "2"), ("RECO", "8"),
            ("AMELIORER", "Rien"), ("NOTEENQUETE", "9"), ("DISPONIBLE", "2026-03-02"), ("RECONTACT", "1"),
            ("EMAIL", RECIPIENT), ("COMMENTAIRE", "Merci"), ("MERCI", "1")]
INTERVIEWS = [list(zip(NON_DRINKER, answers)) for answers in NON_DRINKERS[:2]] + [DRINKER] + \
             [list(zip(NON_DRINKER, answers)) for answers in NON_DRINKERS[2:]]
# Three more non-drinkers keyed through the survey's screens (one question
# a screen), after the designer generated them.
SCREENED = [list(zip(NON_DRINKER, answers)) for answers in [
    ["1", "38", "4", "2", "5", "1", "4", "2", "1", "Le prix", "6", "2025-10-05", "2", "Bien", "1"],
    ["2", "70", "6", "5", "1", "3", "4", "2", "3", "Rien a dire", "10", "2026-02-14", "2", "Court", "1"],
    ["1", "19", "2", "4", "3", "2", "4", "2", "2", "Plus court", "4", "2025-07-31", "2", "Non merci", "1"],
]]
KEYED = INTERVIEWS + SCREENED
# Answers checked as numbers (the rest: entry codes, or texts for the open
# questions and dates).
NUMBERS = {"AGE", "FOYER", "TASSES", "DEBUT", "TASMOM", "PRIXMARQUE", "BUDGET", "SURCOUT", "RECO",
           "NOTEENQUETE"}
# The loops' answers live in their own tables (a row per iteration), left
# to the exports' checks.
SKIPPED_CHECK = {"TASMOM", "AVECQUI", "OUMOM", "SATIS", "PRIXMARQUE", "AIME", "DEPUIS", "BOUCLEMARQUE"}

# The fast-entry form fills the screen: its question list on top, the
# current question's row shown selected; a chapter's row has an orange mark.
LIST = (0, 0, 1260, 296)


def list_picture(d):
    return d.picture(*LIST)


def selected_row(d):
    """The y of the list's selected row (the theme's blue), or None."""
    for y in range(LIST[1] + 2, LIST[3], 4):
        if d.selected_at(700, y):
            return y
    return None


def on_chapter(d):
    y = selected_row(d)
    if y is None:
        return False
    # The bookmark is orange over most of the row (a date's calendar
    # only at its top).
    orange = 0
    for dy in range(-4, 24):
        r, g, b = d.pixel(10, y + dy)
        orange += r > 180 and 90 < g < 150 and b < 60
    return orange >= 7


def radio_checked(d, x, y):
    """Whether the radio button centred at (x, y) shows its check: the
    theme's blue ring (an unchecked one is grey and white)."""
    return any(d.selected_at(x + dx, y + dy) for dy in range(-8, 9, 2) for dx in range(-8, 9, 2))


# How long the form may take to show the next question once it has the keys:
# a bound for a busy machine (two cores shared with other test runs took more
# than five seconds), not a pause; the wait ends as soon as the list changes.
FORM_PATIENCE = 30


def wait_changed(d, before, seconds=FORM_PATIENCE):
    end = time.time() + seconds
    while time.time() < end:
        if list_picture(d) != before:
            time.sleep(0.1)  # the next question's page put in place
            return True
        time.sleep(0.05)
    return False


def question_forms(path):
    """shortcut -> (type, multiple, most answers, decimals, minimum, maximum)."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    forms = {row[0]: row[1:] for row in db.execute(
        "SELECT LibelleCourt, TypeQuestion, EstMultiple, NbMaxReponse, NbreDecimal, BorneMin, BorneMax "
        "FROM Questionnaire WHERE EstSupprime = 0")}
    db.close()
    return forms


def moves_by_itself(form, keys):
    """Whether the form moves on once `keys` are typed: a single code, codes
    in every box of a multiple one, a number as long as the widest bound
    written with its decimals, a whole date; the rest wait for Enter."""
    kind, multiple, most, decimals, low, high = form
    if kind == 1:
        return not multiple or len(keys) >= most
    if kind == 5 and low is not None and high is not None:
        widest = max(len("%.*f" % (decimals or 0, high)), len("%.*f" % (decimals or 0, low)))
        return len(keys) == widest
    return kind == 3 and len(keys) == 10


def key_answer(j, shortcut, keys, handover):
    """One answer typed as the interviewer does: a chapter heading passed
    with Enter first; the answer typed, then Enter unless it moves the form
    on by itself."""
    d = j.display
    for _ in range(3):
        if not on_chapter(d):
            break
        before = list_picture(d)
        d.key("Return")
        if not wait_changed(d, before):
            j.gui_fail("NuvraEntry", handover, "the form stays on a chapter before %s" % shortcut)
    before = list_picture(d)
    if keys == "PGDN":
        d.key("Next")
    else:
        d.type(keys)
        if not moves_by_itself(j.question_forms[shortcut], keys):
            d.key("Return")
    if not wait_changed(d, before):
        j.gui_fail("NuvraEntry", handover, "the form stays on %s after %r" % (shortcut, keys))


def answer_message(j, text_title, handover, yes=True):
    """The form's question box (a GTK message dialog, No by default):
    Yes by its button's mnemonic, No by Escape."""
    d = j.display
    shown = j.until("NuvraEntry", handover, lambda: None,
                    lambda: next((w for w in d.windows() if text_title in w[0]), None), tries=1, seconds=10)
    time.sleep(0.3)
    d.key("alt+y" if yes else "Escape")
    if not d.wait_window(text_title, 10, gone=True):
        j.gui_fail("NuvraEntry", handover, "the question \"%s\" stayed open" % text_title)
    return shown


def choose_version(j, handover, index):
    """The version dialog of a new interview: the row at index, OK."""
    d = j.display
    dialog = j.window("NuvraEntry", "Version of the interview", handover)
    j.until("NuvraEntry", handover + " (the version chosen)",
            lambda: d.click(dialog[1] + 103, dialog[2] + 56 + 22 * index),
            lambda: d.selected_at(dialog[1] + 300, dialog[2] + 56 + 22 * index), seconds=2)
    d.click(dialog[1] + 220, dialog[2] + 195)     # OK
    if not d.wait_window("Version of the interview", 10, gone=True):
        j.gui_fail("NuvraEntry", handover, "the version dialog stayed open")


# The screens fill the display; each is titled by its question's name.
# Responses are radio buttons down the left (a dark top and a light
# bottom at x = 29), entries and date boxes have a light border.
RADIO_EDGE = (205, 199, 194)


def screen_title(d):
    shown = [w for w in d.windows() if w[3] == 1280 and w[0] != "Fast Entry"]
    return shown[-1][0] if shown else None


def radio_rows(d):
    rows = []
    for y in range(30, 880):
        r, g, b = d.pixel(29, y)
        if r < 30 and g < 30 and b < 30 and d.pixel(29, y + 12) == RADIO_EDGE:
            rows.append(y + 6)
    return rows


def box_row(d, x):
    edges = [y for y in range(30, 880) if d.pixel(x, y) == RADIO_EDGE]
    for top in edges:
        for bottom in edges:
            if 14 <= bottom - top <= 26:
                return (top + bottom) // 2
    return None


def key_screen(j, shortcut, value, handover):
    """One screen: its question's answer given (a response clicked, a
    number or text typed into the focused entry, a date typed into its
    box in the C locale's month/day/year), then Page Down."""
    d = j.display
    end = time.time() + 15
    while time.time() < end and screen_title(d) != shortcut:
        time.sleep(0.1)
    if screen_title(d) != shortcut:
        j.gui_fail("NuvraEntry", handover, "screen %r where %s was expected" % (screen_title(d), shortcut))
    time.sleep(0.3)
    kind = j.question_kinds.get(shortcut)
    if kind == 1:
        rows = radio_rows(d)
        if len(rows) < int(value):
            j.gui_fail("NuvraEntry", handover, "%s shows %d responses, %s chosen" % (shortcut, len(rows), value))
        d.click(30, rows[int(value) - 1])
    elif kind == 3:
        at = box_row(d, 60)
        if at is None:
            j.gui_fail("NuvraEntry", handover, "%s shows no date box" % shortcut)
        d.click(60, at)
        d.key("ctrl+a")
        year, month, day = value.split("-")
        d.type("%s/%s/%s" % (month, day, year))
    else:
        d.type(value)
    time.sleep(0.3)
    d.key("Next")
    end = time.time() + 10
    while time.time() < end and screen_title(d) == shortcut:
        time.sleep(0.1)
    if screen_title(d) == shortcut:
        j.gui_fail("NuvraEntry", handover, "the screen stays on %s after %r" % (shortcut, value))


def generate_screens(j):
    """The designer's part: Duvodi opens wave 1, screen mode (Ctrl+E),
    Ecrans › Génerer tout, Ctrl+S with a revision note. Python's sqlite3
    finds the screens and every interview as it was."""
    from journey import survey_answers
    before = survey_answers(j.wave1)
    j.step_program = "Duvodi"
    j.start("Duvodi", [j.wave1])
    d = j.display
    main = j.window("Duvodi", "Duvodi - cafe-wave1", "wave 1 opened")
    x, y = main[1], main[2]
    d.move(x + 500, y + 400)
    d.key("ctrl+e")
    time.sleep(1)

    def screens_menu():
        menus = [w for w in d.toplevels() if w[1] > x + 150 and w[2] < y + 60 and w[4] > 250]
        return menus[-1] if menus else None
    menu = j.until("Duvodi", "the Ecrans menu in screen mode", lambda: d.click(x + 226, y + 12), screens_menu)
    time.sleep(0.5)
    d.click(menu[1] + 72, menu[2] + 87)           # Génerer tout
    time.sleep(3)
    d.move(x + 500, y + 400)
    d.key("ctrl+s")
    # "Révisions", found by the part of its title without the accent.
    note = j.window("Duvodi", "visions", "the revision note of the save")
    d.type("journey")
    d.click(note[1] + 489, note[2] + 256)         # OK
    if not d.wait_window("visions", 15, gone=True):
        j.gui_fail("Duvodi", "the revision note of the save", "the dialog stayed open")
    time.sleep(2)
    j.stop()
    db = sqlite3.connect("file:%s?mode=ro" % j.wave1, uri=True)
    screens = db.execute('SELECT COUNT(*) FROM "NUV Ecran"').fetchone()[0]
    db.close()
    j.check(screens > 20, "Python sqlite3", "cafe-wave1.qes with its screens", "%d screens saved" % screens)
    j.check(survey_answers(j.wave1) == before, "Python sqlite3", "cafe-wave1.qes with its screens",
            "the interviews changed in the save")
    print("  Python sqlite3 read cafe-wave1.qes: %d screens, the interviews as they were" % screens)
    j.step_program = "NuvraEntry"


def flat_rows(path):
    """Each interview's answers by question shortcut, from the response
    tables keyed by interview alone: {Cle1: {shortcut: [values 1..N]}}."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    questions = {qid: (name, table, most) for qid, name, table, most in db.execute(
        "SELECT CodeQuestion, LibelleCourt, NroTableReponse, NbMaxReponse FROM Questionnaire WHERE EstSupprime = 0")}
    out = {}
    for name, in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'NUV Reponse%'"):
        cursor = db.execute('SELECT * FROM "%s"' % name)
        columns = [c[0] for c in cursor.description]
        if "Cle2" in columns:
            continue
        table = int(name[len("NUV Reponse"):])
        for row in cursor:
            record = dict(zip(columns, row))
            mine = out.setdefault(record["Cle1"], {})
            for qid, (shortcut, at, most) in questions.items():
                if at == table and "%d;1" % qid in record:
                    mine[shortcut] = [record.get("%d;%d" % (qid, k)) for k in range(1, max(most, 1) + 1)]
    db.close()
    return out


def entry_codes(path):
    """(shortcut, stored code) -> entry code, for every question's responses;
    a linked question stores its source's codes."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    names = dict(db.execute("SELECT CodeQuestion, LibelleCourt FROM Questionnaire"))
    codes, by_code = {}, {}
    for code, qid, entry in db.execute("SELECT CodeModalite, CodeQuestion, CodeSaisie FROM Modalite"):
        codes[(names.get(qid), code)] = str(entry)
        by_code[code] = str(entry)
    kinds = dict(db.execute("SELECT LibelleCourt, TypeQuestion FROM Questionnaire"))
    db.close()
    return codes, by_code, kinds


def all_rows(path):
    """Every response-table row, by table and keys, for the comparison of a
    changed interview."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    out = {}
    for name, in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'NUV Reponse%'"):
        cursor = db.execute('SELECT * FROM "%s"' % name)
        columns = [c[0] for c in cursor.description]
        for row in cursor:
            record = dict(zip(columns, row))
            keys = tuple(v for c, v in record.items() if c.startswith("Cle"))
            out[(name, keys)] = record
    db.close()
    return out


def check_keyed(j, stored, keyed, codes, by_code, kinds, number):
    handover = "cafe-wave1.qes, new interview %d" % number
    for shortcut, typed in keyed:
        if shortcut in SKIPPED_CHECK or shortcut == "MERCI":
            continue
        values = [v for v in stored.get(shortcut, []) if v is not None and v != -2]
        j.check(values, "Python sqlite3", handover, "%s keyed as %r is not stored" % (shortcut, typed))
        if kinds.get(shortcut) == 1:  # closed: the entry codes of the stored responses
            got = "".join(codes.get((shortcut, v)) or by_code.get(v, "?") for v in values)
            j.check(got == typed, "Python sqlite3", handover,
                    "%s keyed %r, stored %r (entry codes %r)" % (shortcut, typed, values, got))
        elif shortcut in NUMBERS:
            j.check(abs(float(values[0]) - float(typed)) < 1e-9, "Python sqlite3", handover,
                    "%s keyed %r, stored %r" % (shortcut, typed, values[0]))
        elif kinds.get(shortcut) == 3:  # a date: an OLE day number
            y, m, dd = (int(p) for p in typed.split("-"))
            day = (datetime.date(y, m, dd) - datetime.date(1899, 12, 30)).days
            j.check(int(float(values[0])) == day, "Python sqlite3", handover,
                    "%s keyed %r, stored %r (day %d)" % (shortcut, typed, values[0], day))
        else:
            j.check(str(values[0]) == typed, "Python sqlite3", handover,
                    "%s keyed %r, stored %r" % (shortcut, typed, values[0]))


def step_key_interviews(j):
    """Duvodi generates wave 1's screens; NuvraEntry opens it, the agent
    Martin chosen on the Agents page, New on the Interviews page opens the
    fast-entry form; five interviews are keyed in the short version, one
    after the other; three more with "Use Screens"; then the first stored
    interview of the agent is opened by Modify and its SEXE changed."""
    wave1 = j.wave1
    generate_screens(j)
    before_rows = flat_rows(wave1)
    before_all = all_rows(wave1)
    j.question_kinds = entry_codes(wave1)[2]
    j.question_forms = question_forms(wave1)
    j.start("NuvraEntry", [wave1])
    d = j.display
    main = j.window("NuvraEntry", "Nuvra Entry", "wave 1 opened")
    x, y = main[1], main[2]
    j.until("NuvraEntry", "the agent Martin chosen", lambda: d.click(x + 51, y + 166),
            lambda: d.selected_at(x + 200, y + 166), seconds=2)
    # The page, then the mode, awaited as the screen shows them: on a busy
    # machine a click sent before the page is up is lost.
    fast, screens = (x + 146, y + 254), (x + 146, y + 288)
    j.until("NuvraEntry", "the Interviews page shown", lambda: d.click(x + 145, y + 73),
            lambda: radio_checked(d, *fast) or radio_checked(d, *screens), seconds=2)
    # Use Fast Data Entry (screens are the default now)
    j.until("NuvraEntry", "Use Fast Data Entry chosen", lambda: d.click(*fast),
            lambda: radio_checked(d, *fast), seconds=2)
    d.click(x + 203, y + 205)                     # New
    for number, keyed in enumerate(INTERVIEWS, 1):
        handover = "new interview %d keyed in the fast-entry form" % number
        choose_version(j, handover, 1)      # "Version courte"
        if number == 1:
            j.window("NuvraEntry", "Fast Entry", handover)
        d.move(640, 700)
        for shortcut, keys in keyed[:-1]:
            key_answer(j, shortcut, keys, handover)
        d.type(keyed[-1][1])                      # MERCI: the form asks for a new one
        answer_message(j, "NuvraEntry", handover + " (the question of a new interview)", yes=True)
    # The next interview begun: no version chosen closes it unkeyed, then
    # the form is left.
    dialog = j.window("NuvraEntry", "Version of the interview", "the form left")
    d.click(dialog[1] + 330, dialog[2] + 195)     # Cancel
    d.wait_window("Version of the interview", 10, gone=True)
    d.move(640, 700)
    d.key("Escape")
    if not d.wait_window("Fast Entry", 15, gone=True):
        j.gui_fail("NuvraEntry", "the form left", "the fast-entry form stayed open")

    # "Use Screens": three interviews screen by screen.
    d.click(x + 146, y + 284)                     # Use Screens
    for number, keyed in enumerate(SCREENED, len(INTERVIEWS) + 1):
        handover = "new interview %d keyed through the screens" % number
        d.click(x + 203, y + 205)                 # New
        choose_version(j, handover, 1)            # "Version courte"
        for shortcut, value in keyed:
            key_screen(j, shortcut, value, handover)
        if not d.wait_window("Nuvra Entry", 10) or screen_title(d):
            j.gui_fail("NuvraEntry", handover, "the screens stayed open after MERCI")
    d.click(x + 146, y + 254)                     # Use Fast Data Entry

    # Modify: the agent's first stored interview, SEXE keyed anew (the
    # other of its two codes); the form opens standing on SEXE.
    first = first_interview_of(wave1, "Martin")
    codes, _, _ = entry_codes(wave1)
    held = codes.get(("SEXE", before_rows[first]["SEXE"][0]))
    other = "1" if held == "2" else "2"
    d.click(x + 118, y + 154)                     # |<
    time.sleep(0.5)
    d.click(x + 376, y + 205)                     # Modify
    handover = "interview %d changed by Modify" % first
    j.window("NuvraEntry", "Fast Entry", handover)
    d.move(640, 700)
    before = list_picture(d)
    d.type(other)
    if not wait_changed(d, before):
        j.gui_fail("NuvraEntry", handover, "the form stays on SEXE after %r" % other)
    d.key("Escape")
    answer_message(j, "NuvraEntry", handover + " (the question to save it)", yes=True)
    if not d.wait_window("Fast Entry", 15, gone=True):
        j.gui_fail("NuvraEntry", handover, "the fast-entry form stayed open")
    j.stop()  # the survey is whole once the program has closed it
    check_step(j, before_rows, before_all, first, other)


def first_interview_of(path, surname):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    agent = db.execute("SELECT CodeEnqueteur FROM Enqueteur WHERE Nom = ?", (surname,)).fetchone()
    key = db.execute('SELECT MIN(Cle1) FROM "NUV Reponse1" WHERE CodeEnqueteur = ?', (agent[0],)).fetchone()
    db.close()
    return key[0]


def check_step(j, before_rows, before_all, changed, sex):
    wave1 = j.wave1
    after_rows = flat_rows(wave1)
    codes, by_code, kinds = entry_codes(wave1)
    new = sorted(set(after_rows) - set(before_rows))
    j.check(len(new) == len(KEYED), "Python sqlite3", "cafe-wave1.qes",
            "%d new interviews stored, %d were keyed" % (len(new), len(KEYED)))
    for number, (key, keyed) in enumerate(zip(new, KEYED), 1):
        check_keyed(j, after_rows[key], keyed, codes, by_code, kinds, number)
    j.recipient_interview = new[INTERVIEWS.index(DRINKER)]
    print("  Python sqlite3 read cafe-wave1.qes: %d new interviews with every keyed answer" % len(new))
    # The changed interview: SEXE holds the new code, every other field of
    # every response table as it was; no other stored interview changed.
    handover = "cafe-wave1.qes, interview %d changed" % changed
    j.check(codes.get(("SEXE", after_rows[changed]["SEXE"][0])) == sex, "Python sqlite3", handover,
            "SEXE holds %r, %r was keyed" % (after_rows[changed]["SEXE"][0], sex))
    sex_id = question_id(wave1, "SEXE")
    after_all = all_rows(wave1)
    for where, row in before_all.items():
        now = after_all.get(where)
        j.check(now is not None, "Python sqlite3", handover, "the row %s %s is gone" % where)
        for column, value in row.items():
            if where[1][0] == changed and column.startswith("%d;" % sex_id):
                continue
            if where[1][0] == changed and column in ("FinInterview", "DebutInterview"):
                continue
            j.check(now.get(column) == value, "Python sqlite3", handover,
                    "%s %s %s was %r, is %r" % (where[0], where[1], column, value, now.get(column)))
    print("  Python sqlite3 read cafe-wave1.qes: interview %d changed in SEXE alone" % changed)
    read_back_by_pspp(j, new, changed, sex)


def read_back_by_pspp(j, new, changed, sex):
    """The next program reads the keyed file: NuvraTools exports wave 1 to
    .sav, and PSPP finds every interview as the .qes holds it, the keyed
    answers (PREFEREE and the e-mail address among them) and the change."""
    from journey import compare_cases, read_csv_cases, survey_answers
    sav, back = j.file("wave1-keyed.sav"), j.file("wave1-keyed.csv")
    j.run("NuvraTools", [j.wave1, "exportsav", "completes", "incompletes", "datafile:" + sav],
          "the keyed wave 1 to .sav")
    j.outside("PSPP", ["pspp-convert", "-O", "csv", sav, back], "wave1-keyed.sav")
    cases = read_csv_cases(back)
    compare_cases(j, survey_answers(j.wave1), cases, "PSPP", "wave1-keyed.sav (NuvraTools)")
    keys = sorted(flat_rows(j.wave1))
    handover = "wave1-keyed.sav (NuvraTools)"
    for number, (key, keyed) in enumerate(zip(new, KEYED), 1):
        case = cases[keys.index(key)]
        for shortcut, typed in keyed:
            name = shortcut.lower()
            if shortcut in SKIPPED_CHECK or shortcut == "MERCI" or name not in case:
                continue
            if shortcut != "EMAIL" and not (isinstance(case[name], float) and typed.replace(".", "").isdigit()):
                continue  # texts and dates are checked in the .qes; multiples have a variable each
            want = typed if shortcut == "EMAIL" else float(typed)
            j.check(case[name] == want, "PSPP", handover,
                    "new interview %d, %s: %r where %r was keyed" % (number, shortcut, case[name], typed))
    drinker = cases[keys.index(new[INTERVIEWS.index(DRINKER)])]
    j.check(drinker.get("preferee") == 2.0 and drinker.get("email") == RECIPIENT, "PSPP", handover,
            "the coffee drinker's PREFEREE %r and EMAIL %r" % (drinker.get("preferee"), drinker.get("email")))
    held = cases[keys.index(changed)].get("sexe")
    j.check(held == float(sex), "PSPP", handover,
            "interview %d's SEXE is %r, %s was keyed by Modify" % (changed, held, sex))
    print("  PSPP read wave1-keyed.sav: the keyed interviews, PREFEREE, the e-mail address and the change")


def question_id(path, shortcut):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    row = db.execute("SELECT CodeQuestion FROM Questionnaire WHERE LibelleCourt = ? AND EstSupprime = 0",
                     (shortcut,)).fetchone()
    db.close()
    return row[0]
