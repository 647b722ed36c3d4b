"""Each program's saves for saves.py: how a user reaches them, and what
Python's sqlite3 reads of them once they landed."""
import os
import shutil
import sqlite3
import time

import held
from saves import Failed, Program


def query(path, sql, *args):
    c = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return c.execute(sql, args).fetchall()
    finally:
        c.close()


class Duvodi(Program):
    """Ctrl+S: the sitting's first asks for its revision, whose OK writes;
    the next ones write at once. The change: the selected question's short
    name, typed into its box above the tree."""

    name = "Duvodi"
    main_title = "Duvodi - cafe"

    def __init__(self, *args):
        super().__init__(*args)
        self.typed = {}
        self.count = 0

    def prepare(self):
        super().prepare()
        self.opened()

    def opened(self):
        self.main_window()
        self.settle()
        self.sat = False
        # The revision asked once stays the sitting's until a save lands.
        self.asked = False

    def edit(self, save):
        _, x, y, _, _ = self.main_window(5)
        self.display.click(x + 100, y + 108)
        self.display.key("End")
        for _ in range(12):
            self.display.key("BackSpace")
        self.count += 1
        self.typed[save] = "HELD" + "ABCDEFGHIJKLMNOP"[self.count]
        self.display.type(self.typed[save])

    def before_row(self, save):
        if "revision" in save and self.sat:
            # Opened again: its first Ctrl+S asks for a revision.
            self.stop()
            self.start([self.path])
            self.opened()

    def save_first(self):
        self.edit("revision")
        self.display.key("ctrl+s")
        pressed = time.time()
        if self.asked:
            return pressed
        end = time.time() + 30
        while time.time() < end:
            titles = self.titles()
            if self.wait_title in titles:
                return pressed
            if "Révisions" in titles:
                break
            time.sleep(0.02)
        else:
            raise Failed("Duvodi: no revision dialog at the sitting's first Ctrl+S (windows: %s)" % self.titles())
        self.display.type("Held test")
        self.display.key("Return")
        self.asked = True
        return time.time()

    def save_next(self):
        if not self.sat:
            raise Failed("Duvodi: Ctrl+S after a first save, but none landed")
        self.edit("ctrl+s")
        self.display.key("ctrl+s")
        return time.time()

    def saves(self):
        return [("OK in the revision dialog", self.save_first), ("Ctrl+S", self.save_next)]

    def saved(self, save):
        name = self.typed["revision" if "revision" in save else "ctrl+s"]
        found = query(self.path, "SELECT count(*) FROM Questionnaire WHERE LibelleCourt=?", name)[0][0] == 1
        if "revision" in save:
            found = found and ("Held test",) in query(self.path, "SELECT Auteur FROM [NUV Revision]")
        self.sat = self.sat or found
        return found


class Tide(Program):
    """Ctrl+S on a campaign (of the sample's first wave, made by Tide's
    unattended run). The change: the campaign renamed in its tree. Tide
    speaks English whatever the locale."""

    name = "Tide"
    main_title = "cafe.vad"
    language = "en"
    paint_area = (260, 50, 200, 180)  # the campaign's questions

    def __init__(self, *args):
        super().__init__(*args)
        self.path = os.path.join(self.folder, "cafe.vad")
        self.count = 0
        self.typed = None

    def prepare(self):
        held.campaign(self.work, self.binary, self.sample, self.path)
        self.start([self.path])
        self.main_window()
        self.settle()

    def save(self):
        _, x, y, _, _ = self.main_window(5)
        self.display.click(x + 119, y + 67)
        self.display.key("F2")
        self.count += 1
        self.typed = "Held " + "ABCDEFGHIJKLMNOP"[self.count]
        self.display.type(self.typed)
        self.display.key("Return")
        self.display.key("ctrl+s")
        return time.time()

    def saves(self):
        return [("Ctrl+S", self.save)]

    def saved(self, save):
        return (self.typed,) in query(self.path, "SELECT Name FROM Campaigns")


class NuvraTools(Program):
    """Edition > Compacter et réparer le questionnaire, from the keys; once
    it lands, its report box. What it keeps: every interview."""

    name = "NuvraTools"
    main_title = "NuvraTools"

    def prepare(self):
        super().prepare()
        self.main_window()
        self.settle()
        self.interviews = query(self.path, "SELECT count(*) FROM [NUV Reponse1]")[0][0]

    def compact(self):
        self.open_menu(lambda: self.display.key("alt+e"), "NuvraTools: no Edition menu from Alt+E")
        for _ in range(8):
            self.display.key("Down")
        self.display.key("Return")
        return time.time()

    def landed(self, save):
        box = self.wait_box([], 60)
        if not box:
            raise Failed("NuvraTools: no report once the compaction ran")
        self.dismiss_box(box)

    def saves(self):
        return [("Compacter et réparer", self.compact)]

    def saved(self, save):
        return query(self.path, "SELECT count(*) FROM [NUV Reponse1]")[0][0] == self.interviews


class Zuzevi(Program):
    """Fusion > Interviews in its tools window, on the survey opened through
    Fichier > Ouvrir...: the interviews of another copy of the sample,
    chosen in the file dialog, merged into the held one."""

    name = "Zuzevi"
    main_title = "Outils"
    main_least = 400
    also = ("Nuvra Zuzevi",)
    progress = ("Fusion des interviews",)
    box_readable = False
    paint_area = (10, 25, 250, 90)  # the top of its question tree

    def prepare(self):
        shutil.copyfile(self.sample, self.path)
        shutil.copyfile(self.sample, os.path.join(self.folder, "autre.qes"))
        self.start([], cwd=self.folder)
        held.open_from_menu(self.display, "Zuzevi", self.path)
        self.main_window(30)
        self.display.wait_window(self.also[0], 30)
        self.keep_others()
        self.settle()

    def before_row(self, save):
        self.interviews = query(self.path, "SELECT count(*) FROM [NUV Reponse1]")[0][0]
        self.source = query(os.path.join(self.folder, "autre.qes"), "SELECT count(*) FROM [NUV Reponse1]")[0][0]

    def merge(self):
        _, x, y, _, _ = self.main_window(5)
        self.open_menu(lambda: self.display.click(x + 170, y + 11), "Zuzevi: no Fusion menu")
        self.display.key("Down")
        self.display.key("Return")
        # The name typed once the dialog has the keys.
        end = time.time() + 20
        while time.time() < end and self.display.active() != "Enquête à fusionner":
            time.sleep(0.05)
        if self.display.active() != "Enquête à fusionner":
            raise Failed("Zuzevi: no file dialog from Fusion > Interviews (windows: %s)" % self.titles())
        # Its location line (Ctrl+L), the whole path typed.
        self.display.key("ctrl+l")
        self.display.type(os.path.join(self.folder, "autre.qes"))
        self.display.key("Return")
        # The merge starts once the dialog is off the display.
        end = time.time() + 10
        while time.time() < end and "Enquête à fusionner" in self.titles():
            time.sleep(0.01)
        return time.time()

    def landed(self, save):
        # Its report by its title: on a busy display the file dialog may
        # still be closing, and a box taken for the report then left the
        # report itself unanswered.
        end = time.time() + 60
        while time.time() < end and self.name not in self.others():
            time.sleep(0.05)
        if self.name not in self.others():
            raise Failed("Zuzevi: nothing said once the merge ran (windows: %s)" % self.titles())
        self.dismiss_box(self.name)

    def saves(self):
        return [("Fusion > Interviews", self.merge)]

    def saved(self, save):
        return query(self.path, "SELECT count(*) FROM [NUV Reponse1]")[0][0] == self.interviews + self.source


class Zizuzoz(Program):
    """Tableaux > Créer un regroupement de réponses > en intervalles... on
    AGE, by the pointer: its caption typed, four classes from Percentiles...;
    OK writes the recode. The dialog is opened before the file is held (it
    reads the answers) and stays up while a save fails, with what was typed:
    the next OK is the same dialog's."""

    name = "Zizuzoz"
    main_title = "Zizuzoz"
    dialog_title = "Regrouper en intervalles"
    also = (dialog_title,)

    def __init__(self, *args):
        super().__init__(*args)
        self.count = 0
        self.typed = None

    def prepare(self):
        super().prepare()
        self.main_window()
        self.settle()

    def others(self):
        # The dialog stays up over the failed saves: not a box.
        return [t for t in super().others() if t != self.dialog_title]

    def dialog(self):
        hits = [w for w in self.display.windows() if w[0] == self.dialog_title]
        return hits[-1] if hits else None

    def before_row(self, save):
        if self.dialog():
            return
        _, x, y, _, _ = self.main_window(5)
        # AGE, the question tree's third line, clicked until it shows as
        # selected (a first click the window may take for its focus).
        for _ in range(5):
            self.display.click(x + 81, y + 156)
            end = time.time() + 2
            while time.time() < end and not self.age_selected(x, y):
                time.sleep(0.05)
            if self.age_selected(x, y):
                break
        else:
            raise Failed("Zizuzoz: AGE not selected by a click in the tree")
        # The menu bar's Tableaux, then its recodes' submenu, each waited
        # for as a window more on the display; again from the menu bar while
        # the submenu does not come (its line still greyed as the selection
        # reaches the menus).
        for _ in range(4):
            self.popup(lambda: self.display.click(x + 157, y + 12), "Tableaux")
            if self.popup(lambda: self.display.click(x + 266, y + 440), None):
                break
            self.display.key("Escape")
            self.display.key("Escape")
        else:
            raise Failed("Zizuzoz: no submenu from Tableaux > Créer un regroupement de réponses")
        # Into the submenu: its first line the source allows, "en intervalles...".
        self.display.key("Right")
        self.display.key("Return")
        if not self.display.wait_window(self.dialog_title, 20):
            raise Failed("Zizuzoz: no intervals dialog from its menu (windows: %s)" % self.titles())
        end = time.time() + 10
        while time.time() < end and self.display.active() != self.dialog_title:
            time.sleep(0.05)
        self.count += 1
        self.typed = "Classes " + "ABCDEFGHIJKLMNOP"[self.count]
        # The caption has the keys as the dialog opens, but on a busy machine
        # its first ones may come before the field takes them: what it holds
        # is read back through the selection (all of it selected), and typed
        # again over it until it holds the caption.
        for _ in range(5):
            self.display.key("ctrl+a")
            self.display.type(self.typed)
            self.display.key("ctrl+a")
            if self.display.selection(2) == self.typed:
                break
        else:
            raise Failed("Zizuzoz: the intervals dialog's caption did not take %r" % self.typed)
        self.display.key("alt+p")
        end = time.time() + 10
        while time.time() < end and self.display.active() == self.dialog_title:
            time.sleep(0.05)
        if self.display.active() == self.dialog_title:
            raise Failed("Zizuzoz: Percentiles... asked nothing")
        self.display.key("ctrl+a")
        self.display.type("4")
        self.display.key("Return")
        end = time.time() + 10
        while time.time() < end and self.display.active() != self.dialog_title:
            time.sleep(0.05)

    def age_selected(self, x, y):
        return any(self.display.selected_at(x + dx, y + dy) for dx in range(68, 98, 4) for dy in (150, 156, 162))

    def popup(self, click, name):
        before = set(w[0] for w in self.display.toplevels())
        click()
        end = time.time() + 5
        while time.time() < end:
            if [w for w in self.display.toplevels() if w[0] not in before]:
                return True
            time.sleep(0.05)
        if name:
            raise Failed("Zizuzoz: no menu from %s" % name)
        return False

    def ok(self):
        _, x, y, width, height = self.dialog()
        self.display.click(x + width - 189, y + height - 31)
        return time.time()

    def saves(self):
        return [("OK in the intervals dialog", self.ok)]

    def saved(self, save):
        return query(self.path, "SELECT count(*) FROM [STX Recode] WHERE Libelle=?", self.typed)[0][0] == 1


class NuvraEntry(Program):
    """Interviews > Modify on Claire Martin's last interview, in Fast Entry:
    SEXE's answer typed over, then OK and Yes to its question whether to
    save; then the form's Completed box clicked; then its Delete and Yes to
    its question. The form is opened before the file is held (it reads the
    interview) and stays up while a save fails, with the clerk's change:
    the next try is the same form's. NuvraEntry speaks English whatever the
    locale."""

    name = "NuvraEntry"
    main_title = "Nuvra Entry"
    language = "en"
    main_least = 600
    form_title = "Fast Entry"
    also = (form_title,)
    # The form lies over the main window: an empty stretch of its answers'
    # list, below the wait window. (Its question list paints again too, but
    # not as it showed when the wait began: its look changes as the form is
    # greyed, so no picture of it to compare with.)
    paint_area = (79, 357, 300, 150)

    def __init__(self, *args):
        super().__init__(*args)
        self.answer = 2
        self.on_interviews = False

    def prepare(self):
        super().prepare()
        self.main_window()
        self.settle()
        self.women = self.count_women()

    def count_women(self):
        return query(self.path, "SELECT count(*) FROM [NUV Reponse1] WHERE [2;1]=2")[0][0]

    def others(self):
        # The form stays up over the failed saves (its title saying so while
        # it waits): not a box.
        return [t for t in super().others() if not t.startswith(self.form_title)]

    def form(self):
        hits = [w for w in self.display.windows() if w[0].startswith(self.form_title)]
        return hits[-1] if hits else None

    def before_row(self, save):
        # What the save starts from, read before the file is held.
        self.flags = self.claire()
        if self.form():
            return
        _, x, y, _, _ = self.main_window(5)
        if not self.on_interviews:
            # Claire Martin's line among the agents, then the Interviews tab.
            self.display.click(x + 60, y + 171)
            self.display.click(x + 145, y + 81)
            self.on_interviews = True
        end = time.time() + 20
        while time.time() < end and not self.form():
            # Modify, again while no form came (a click the window took for its focus).
            self.display.click(x + 376, y + 205)
            until = time.time() + 3
            while time.time() < until and not self.form():
                time.sleep(0.05)
        if not self.form():
            raise Failed("NuvraEntry: no Fast Entry form from Interviews > Modify (windows: %s)" % self.titles())
        end = time.time() + 10
        while time.time() < end and self.display.active() != self.form_title:
            time.sleep(0.05)
        if save != "OK in Fast Entry":
            return
        # SEXE's answer, selected in its box as the form opens, typed over.
        self.answer = 1 if self.answer == 2 else 2
        self.display.type(str(self.answer))
        self.display.key("Return")

    def ok(self):
        _, x, y, width, height = self.form()
        self.display.click(x + width - 53, y + height - 57)
        # "... modified. Do you want to save it?": Yes.
        if not self.wait_box([], 20):
            raise Failed("NuvraEntry: OK did not ask whether to save the interview")
        self.display.key("Return")
        return time.time()

    def claire(self):
        """Claire Martin's interviews (she is agent 1), their flags by id."""
        return dict(query(self.path, "SELECT Cle1, Completed FROM [NUV Reponse1] WHERE CodeEnqueteur=1"))

    def click_and_time(self, dx, dy_from_bottom):
        _, x, y, _, height = self.form()
        self.display.click(x + dx, y + height - dy_from_bottom)
        return time.time()

    def completed(self):
        # The box of Completed, right of Delete in the row of |< < n / count > >|.
        return self.click_and_time(668, 49)

    def delete(self):
        self.click_and_time(599, 57)
        # "Do you want to delete this interview?": Yes.
        if not self.wait_box([], 20):
            raise Failed("NuvraEntry: Delete did not ask whether to delete the interview")
        self.display.key("Return")
        return time.time()

    def saves(self):
        return [("OK in Fast Entry", self.ok), ("Completed in Fast Entry", self.completed),
                ("Delete in Fast Entry", self.delete)]

    def saved(self, save):
        if save == "OK in Fast Entry":
            # Claire Martin's last interview is a woman's in the sample.
            return self.count_women() == self.women - (1 if self.answer == 1 else 0)
        now = self.claire()
        last = max(self.flags)
        if save == "Completed in Fast Entry":
            # Her last interview's flag turned over, no other touched.
            return bool(now[last]) != bool(self.flags[last]) and \
                {k: v for k, v in now.items() if k != last} == {k: v for k, v in self.flags.items() if k != last}
        # Her last interview gone, from every table that holds it, the others kept.
        gone = [t for t in ("NUV Reponse2", "NUV Reponse3", "NUV Reponse4")
                if query(self.path, "SELECT count(*) FROM [%s] WHERE Cle1=?" % t, last)[0][0]]
        return not gone and set(now) == set(self.flags) - {last}


PROGRAMS = {p.name: p for p in (Duvodi, Tide, NuvraTools, Zuzevi, Zizuzoz, NuvraEntry)}
