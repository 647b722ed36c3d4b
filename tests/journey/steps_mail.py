"""Step 7: Postrel_FR mails the respondents of wave 1 who agreed to be
recontacted, the keyed survey file as its recipients database, to a
loopback SMTP server with STARTTLS and a log-in that the journey starts.
Everything is done in Postrel's windows with real keys and clicks: the
server, its port, the trusted certificate and the log-in in Outils ›
Options, a new mail linked to the survey's table holding EMAIL, fields
merged into the subject and body, Fichier › Envoyer le mailing. Python's
email parses each mail received; each goes to the address keyed for its
interview and carries that interview's merged fields."""
import email
import email.policy
import os
import shutil
import sqlite3
import time

import smtp_loopback

USER, PASSWORD = "journey", "s3cret"
SENDER_NAME, SENDER = "Etudes", "etudes@example.org"
SUBJECT = "Cafe [Cle1]"
# AMELIORER (what should be improved) merged into the body beside the key.
BODY = "Interview [Cle1]: [%d;1]"


def survey_column(path, shortcut):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    qid, table = db.execute("SELECT CodeQuestion, NroTableReponse FROM Questionnaire "
                            "WHERE LibelleCourt = ? AND EstSupprime = 0", (shortcut,)).fetchone()
    db.close()
    return qid, "NUV Reponse%d" % table


def listed_tables(path):
    """The tables as the recipients picker lists them (by name, the
    engine's own ones left out)."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    names = [n for n, in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
    db.close()
    return sorted(n for n in names if not n.startswith(("__jet_", "sqlite_", "MSys")))


def table_columns(path, table):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    columns = [r[1] for r in db.execute('PRAGMA table_info("%s")' % table)]
    db.close()
    return columns


def valid_address(address):
    # The mailer sends to an address holding "@" and "." longer than five characters.
    return "@" in address and "." in address and len(address) > 5


def expected_mails(path):
    """Per interview whose e-mail address the mailer takes: (address,
    AMELIORER, RECONTACT's caption)."""
    email_id, table = survey_column(path, "EMAIL")
    improve_id, improve_table = survey_column(path, "AMELIORER")
    again_id, again_table = survey_column(path, "RECONTACT")
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    captions = dict(db.execute("SELECT CodeModalite, LibelleModalite FROM Modalite WHERE CodeQuestion = ?",
                               (again_id,)))
    values = {}
    for column, at, key in ((email_id, table, "email"), (improve_id, improve_table, "improve"),
                            (again_id, again_table, "again")):
        for cle, value in db.execute('SELECT Cle1, "%d;1" FROM "%s"' % (column, at)):
            values.setdefault(cle, {})[key] = value
    db.close()
    out = {}
    for cle, v in values.items():
        address = (v.get("email") or "")
        address = address.strip() if isinstance(address, str) else ""
        if valid_address(address):
            out[cle] = (address, v.get("improve") or "", captions.get(v.get("again"), v.get("again")))
    return out


def wait_picture_change(d, area, before, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if d.picture(*area) != before:
            return True
        time.sleep(0.1)
    return False


def set_up_server(j, server):
    """Outils › Options, Configuration: the port, the certificate to trust,
    the group size and Paramètres for the log-in; Appliquer, Fermer."""
    d = j.display
    # The main window by its exact title (tool tips carry the program's name too).
    main = next((w for w in d.windows() if w[0] == "Postrel"), None)
    j.check(main is not None, "Postrel_FR", "the first start", "no main window \"Postrel\"")
    options = j.until("Postrel_FR", "Outils › Options", lambda: (d.click(main[1] + 321, main[2] + 12),
                                                                  time.sleep(0.7),
                                                                  d.click(main[1] + 358, main[2] + 89)),
                      lambda: d.wait_window("Options", 0.5))
    time.sleep(0.5)
    x, y = options[1], options[2]
    page = (x + 10, y + 45, 600, 200)
    before = d.picture(*page)
    j.until("Postrel_FR", "the Configuration tab", lambda: d.click(x + 430, y + 24),
            lambda: wait_picture_change(d, page, before, 1))
    time.sleep(0.3)
    d.click(x + 504, y + 126)                     # Port SMTP
    d.key("ctrl+a")
    d.type(str(server.port))
    d.click(x + 556, y + 188)                     # Certificats de confiance (fichier PEM)
    d.key("ctrl+a")
    d.type(server.cert)
    # One group for the whole table (a group counts the rows without an
    # address too), so no wait between groups.
    d.click(x + 281, y + 242)                     # Envoyer le mailing par groupes de
    d.key("ctrl+a")
    d.type("500")
    d.click(x + 605, y + 89)                      # Paramètres
    login = j.window("Postrel_FR", "Param", "the SMTP log-in window")
    d.type(USER)
    d.key("Tab")
    d.type(PASSWORD)
    d.click(login[1] + 329, login[2] + 173)       # OK
    if not d.wait_window("Param", 10, gone=True):
        j.gui_fail("Postrel_FR", "the SMTP log-in window", "it stayed open")
    d.click(x + 613, y + 412)                     # Appliquer
    time.sleep(0.5)
    d.click(x + 623, y + 457)                     # Fermer
    if not d.wait_window("Options", 10, gone=True):
        j.gui_fail("Postrel_FR", "Outils › Options", "the options dialog stayed open")


def link_recipients(j, survey):
    """The mail's database button: the survey in the home folder, its
    table holding EMAIL and the EMAIL column, Appliquer."""
    d = j.display
    email_id, table = survey_column(survey, "EMAIL")
    tables, columns = listed_tables(survey), table_columns(survey, table)
    picker = j.until("Postrel_FR", "the recipients picker", lambda: d.click(835, 282),
                     lambda: d.wait_window("lectionnez la source", 0.5))
    time.sleep(0.7)
    x, y = picker[1], picker[2]
    tables_area = (x + 280, y + 25, 300, 190)
    before = d.picture(*tables_area)
    j.until("Postrel_FR", "the survey chosen in the picker's folders",
            lambda: (d.click(x + 107, y + 18), d.key("Right"), time.sleep(0.7), d.click(x + 124, y + 41)),
            lambda: wait_picture_change(d, tables_area, before, 1), tries=3)
    time.sleep(0.5)
    columns_area = (x + 280, y + 245, 300, 180)
    chosen_area = (x + 4, y + 455, 300, 20)       # "Champ : ..." once a column is chosen
    d.click(x + 313, y + 35)                      # the first table, then down to the one holding EMAIL
    for _ in range(tables.index(table)):
        before = d.picture(*columns_area)
        d.key("Down")
        wait_picture_change(d, columns_area, before, 2)  # its columns listed
    time.sleep(0.5)
    before = d.picture(*chosen_area)
    d.click(x + 313, y + 260)                     # the first column, then down to EMAIL's
    if not wait_picture_change(d, chosen_area, before, 5):
        j.gui_fail("Postrel_FR", "the recipients picker", "no column of %s could be chosen" % table)
    for _ in range(columns.index("%d;1" % email_id)):
        d.key("Down")
    time.sleep(0.5)
    d.click(x + 474, y + 498)                     # Appliquer
    if not d.wait_window("lectionnez la source", 10, gone=True):
        j.gui_fail("Postrel_FR", "the recipients picker", "the picker stayed open (no column chosen?)")
    return table, "%d;1" % email_id


def step_mailing(j):
    survey = j.wave1
    server = smtp_loopback.LoopbackSmtp(j.work, USER, PASSWORD)
    try:
        _mailing(j, survey, server)
    finally:
        server.close()


def _mailing(j, survey, server):
    expected = expected_mails(survey)
    # The keyed survey handed to the mailing office, in the home folder
    # the picker opens on.
    home = os.path.join(j.work, "home")
    os.makedirs(home, exist_ok=True)
    handed = os.path.join(home, os.path.basename(survey))
    shutil.copy(survey, handed)
    j.start("Postrel_FR", [])
    d = j.display
    # The first start asks for the SMTP server, then shows a tip.
    ask = j.window("Postrel_FR", "SMTP SERVER", "the first start")
    d.move(ask[1] + 250, ask[2] + 50)
    # The address, not "localhost": a machine without a hosts file (a fresh
    # chroot) resolves no name, and the certificate names both.
    d.type("127.0.0.1")
    d.key("Return")
    if not d.wait_window("SMTP SERVER", 10, gone=True):
        j.gui_fail("Postrel_FR", "the first start", "the SMTP server question stayed open")
    tip = j.window("Postrel_FR", "Astuce du jour", "the first start")
    d.click(tip[1] + 644, tip[2] + 269)           # OK
    d.wait_window("Astuce du jour", 10, gone=True)
    set_up_server(j, server)

    # Fichier › Nouveau by the tool bar; the mail's sender, subject and body.
    area = (0, 100, 1000, 300)
    before = d.picture(*area)
    j.until("Postrel_FR", "a new mail", lambda: d.click(23, 46), lambda: wait_picture_change(d, area, before, 1))
    time.sleep(1)
    table, column = link_recipients(j, handed)
    improve_id, improve_table = survey_column(survey, "AMELIORER")
    j.check(improve_table == table, "Postrel_FR", "the recipients table",
            "AMELIORER is not in %s beside EMAIL" % table)
    d.click(225, 139)                             # De
    d.type(SENDER_NAME)
    d.click(225, 177)                             # Répondre à: the sender's address
    d.type(SENDER)
    d.click(225, 215)                             # Sujet
    d.type(SUBJECT)
    d.click(400, 620)                             # the HTML text: its empty line in the body
    d.key("ctrl+Home")
    for _ in range(8):
        d.key("Down")
    d.type(BODY % improve_id)
    time.sleep(0.5)
    confirm = j.until("Postrel_FR", "Fichier › Envoyer le mailing",
                      lambda: (d.click(29, 12), time.sleep(0.7), d.click(92, 189)),
                      lambda: d.wait_window("Confirmation", 0.5))
    time.sleep(0.5)
    d.click(confirm[1] + 276, confirm[2] + 63)    # Oui
    j.window("Postrel_FR", "Envoi du mailing", "the mailing window")
    # Until every recipient's mail is in, or none came for 20 seconds.
    count, last = 0, time.time()
    while len(server.mails) < len(expected) and time.time() - last < 20:
        if len(server.mails) != count:
            count, last = len(server.mails), time.time()
        time.sleep(0.3)
    time.sleep(2)  # no mail beyond the recipients
    if len(server.mails) != len(expected):
        j.gui_fail("Postrel_FR", "the mails at the loopback server",
                   "%d mails arrived, %d recipients have an address (server: %s)"
                   % (len(server.mails), len(expected), "; ".join(server.log[-3:])))
    j.stop()
    check_mails(j, server.mails, expected)


def check_mails(j, mails, expected):
    handover = "the mails at the loopback server"
    seen = {}
    for sender, recipients, raw in mails:
        message = email.message_from_bytes(raw, policy=email.policy.default)
        subject = str(message["Subject"])
        j.check(subject.startswith("Cafe ") and subject[5:].isdigit(), "Python email", handover,
                "the subject %r carries no interview" % subject)
        cle = int(subject[5:])
        j.check(cle in expected, "Python email", handover, "a mail for interview %d, which has no address" % cle)
        j.check(cle not in seen, "Python email", handover, "interview %d mailed twice" % cle)
        address, improve, again = expected[cle]
        to = message["To"].addresses
        j.check(len(to) == 1 and to[0].addr_spec == address and recipients == [address], "Python email", handover,
                "interview %d's mail goes to %s (envelope %s), its e-mail answer is %s"
                % (cle, message["To"], recipients, address))
        j.check(message["From"].addresses[0].addr_spec == SENDER and
                message["From"].addresses[0].display_name == SENDER_NAME, "Python email", handover,
                "the sender is %s" % message["From"])
        body = message.get_body(("html", "plain")).get_content()
        j.check("Interview %d: %s" % (cle, improve) in body, "Python email", handover,
                "interview %d's body does not carry its merged fields (AMELIORER %r): %r" % (cle, improve, body[-300:]))
        j.check(again == "Oui", "Python sqlite3", "cafe-wave1.qes",
                "interview %d was mailed but answered RECONTACT %r" % (cle, again))
        seen[cle] = address
    keyed = getattr(j, "recipient_interview", None)
    if keyed is not None:
        j.check(seen.get(keyed) == expected[keyed][0], "Python email", handover,
                "the respondent keyed in step 2 (interview %d) got no mail" % keyed)
    print("  Python email read %d mails: each to its interview's e-mail address with its merged fields%s"
          % (len(seen), "" if keyed is None else ", interview %d's to %s" % (keyed, seen[keyed])))
