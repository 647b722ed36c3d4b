"""Step 5b: Tide merges the campaign's two waves from its window.

Edit > Merge Waves... writes one questionnaire file of both waves' interviews
(Tide writes it itself, keyed by the campaign's questions) and puts one wave
reading it in place of the two. Driven by keys alone: the menu by its
mnemonic and End, the wave list by Space and Down, the pages by Return on
their default button."""
import os
import sqlite3
import time

import journey
import windowsteps

MERGED_NAME = "Waves 1 and 2"
MERGED_FILE = "Wave Merged from 1-2.qes"


def open_answers(path):
    """Per interview in key order: the text of each open question outside loops."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    flat = set()
    for name, in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'NUV Reponse%'"):
        if "Cle2" not in [r[1] for r in db.execute('PRAGMA table_info("%s")' % name)]:
            flat.add(int(name[len("NUV Reponse"):]))
    questions = [(q, n, t) for q, n, t in db.execute(
        "SELECT CodeQuestion, LibelleCourt, NroTableReponse FROM Questionnaire "
        "WHERE EstSupprime = 0 AND TypeQuestion = 4") if t in flat]
    records = {}
    for qid, name, table in questions:
        for key, text in db.execute('SELECT Cle1, "%d;1" FROM "NUV Reponse%d"' % (qid, table)):
            if text:
                records.setdefault(key, {})[name.lower()] = text
        records.update({k: records.get(k, {}) for k, in db.execute('SELECT Cle1 FROM "NUV Reponse1"')})
    db.close()
    return [records[k] for k in sorted(records)]


def renamed_back(cases):
    """Wave 2's cases under the campaign's names (its REGIONW2 is the campaign's REGION)."""
    old, new = journey.RENAMED.lower(), journey.RENAMED_TO.lower()
    return [{(old if k == new else k): v for k, v in case.items()} for case in cases]


def step_merge_waves(j):
    """Tide opens the campaign of step 5; Edit > Merge Waves..., both waves
    ticked, the merged wave named, Merge, Finish, Ctrl+S. Python's sqlite3
    finds one wave left in the .vad reading the merged file, and in that file
    wave 1's interviews then wave 2's with every answer; NuvraTools exports
    the merged file to .sav and PSPP reads the same answers back."""
    vad = j.file("journey.vad")
    merged = j.file(MERGED_FILE)
    tide = j.start("Tide", [vad])
    d = j.display
    j.window("Tide", "journey.vad - ", "journey.vad opened")

    def open_merge():
        d.key("alt+e")
        time.sleep(0.5)
        d.key("End")                              # Merge Waves..., the menu's last item
        d.key("Return")
    j.until("Tide", "Edit > Merge Waves...", open_merge,
            lambda: d.wait_window("Merge Waves - Wave Selection", 0.1))
    time.sleep(0.5)
    # The wave list has the keys, its first row focused.
    d.key("space")
    d.key("Down")
    d.key("space")
    time.sleep(0.5)
    d.key("alt+n")                                # Next
    if not d.wait_window("Merge Waves - Options", 10):
        j.gui_fail("Tide", "both waves ticked", "the wizard did not go to its options")
    time.sleep(0.5)
    d.type(MERGED_NAME)                           # the name box has the keys
    d.key("Return")                               # Next
    if not d.wait_window("Merge Waves - Confirmation", 10):
        j.gui_fail("Tide", "the merged wave's name", "the wizard did not go to its confirmation")
    time.sleep(0.5)
    d.key("Return")                               # Merge
    j.wait_file("Tide", merged, MERGED_FILE, seconds=120)
    # Finish is the default button once the merge is done; it is off before.
    j.until("Tide", "the merge's end", lambda: d.key("Return"),
            lambda: d.wait_window("Merge Waves", 0.1, gone=True), tries=24)
    before = os.path.getmtime(vad)
    j.until("Tide", "journey.vad saved", lambda: d.key("ctrl+s"), lambda: os.path.getmtime(vad) != before,
            tries=3)
    windowsteps.quit_program(j, "Tide", tide, ["alt+f", "x"], (300, 300))   # File > Exit

    # The campaign: one wave, its one volume reading the merged file.
    db = sqlite3.connect("file:%s?mode=ro" % vad, uri=True)
    waves = db.execute("SELECT WaveID, Name FROM Waves").fetchall()
    volumes = db.execute("SELECT WaveID, CaseData FROM Volumes").fetchall()
    db.close()
    handover = "journey.vad"
    j.check([w[1] for w in waves] == [MERGED_NAME], "Python sqlite3", handover,
            "the waves are %s, not the one merged wave" % [w[1] for w in waves])
    j.check(len(volumes) == 1 and volumes[0][0] == waves[0][0] and MERGED_FILE in volumes[0][1],
            "Python sqlite3", handover, "the merged wave's volume does not read %s: %s" % (MERGED_FILE, volumes))

    # The merged file: wave 1's interviews, then wave 2's, each answer kept.
    expected = journey.survey_answers(j.wave1) + renamed_back(journey.survey_answers(j.wave2))
    got = journey.survey_answers(merged)
    journey.compare_cases(j, expected, got, "Python sqlite3", MERGED_FILE)
    texts = open_answers(j.wave1) + open_answers(j.wave2)
    got_texts = open_answers(merged)
    j.check(got_texts == texts, "Python sqlite3", MERGED_FILE,
            "the open answers differ from the waves' from interview %d"
            % next((n for n, (a, b) in enumerate(zip(got_texts, texts), 1) if a != b), len(texts)))
    print("  Python read %s: %d open answers as the waves hold them" %
          (MERGED_FILE, sum(len(t) for t in texts)))

    # The next program: NuvraTools exports the merged file; PSPP reads it.
    sav = j.file("merged.sav")
    j.run("NuvraTools", [merged, "exportsav", "completes", "incompletes", "datafile:" + sav],
          "the merged file to .sav")
    back = j.file("merged-pspp.csv")
    j.outside("PSPP", ["pspp-convert", "-O", "csv", sav, back], "merged.sav")
    journey.compare_cases(j, expected, journey.read_csv_cases(back), "PSPP", "merged.sav (NuvraTools)")
