"""Step 3's window part: NuvraTools exports wave 1 to .sav and Triple-S from
its dialogs, by keys alone: the menus by their mnemonics (the SPSS item,
which has none, by the arrows), the dialogs by their tab order and default
buttons, the files named in the toolkit's file dialog."""
import os
import time

import windowsteps

SAV_FILE = "wave1.sav"
TRIPLES_FILE = "wave1-triples.xml"
# Exporter's items from the top: Ascii de longueur fixe, Triple S, Interviews
# vers un répertoire, Interviews XML, ASCI délimité, SPSS dimensions, SPSS sav.
SAV_ITEM_ROW = 6
MESSAGE_TITLE = "NuvraTools"


def _file_dialog(j, handover):
    d = j.display
    end = time.time() + 20
    while time.time() < end and not [w for w in d.toplevels() if w[3] > 800]:
        time.sleep(0.2)
    if not [w for w in d.toplevels() if w[3] > 800]:
        j.gui_fail("NuvraTools", handover, "no file dialog came up")
    time.sleep(1)


def _name_file(j, name, handover):
    """The "..." button beside the file box (the next in the tab order) opens
    the save dialog, which opens in the journey's folder: the name alone."""
    d = j.display
    d.key("Tab")
    d.key("space")
    _file_dialog(j, handover)
    d.type(name)
    time.sleep(0.5)
    d.key("Return")
    end = time.time() + 10
    while time.time() < end and [w for w in d.toplevels() if w[3] > 800]:
        time.sleep(0.2)
    time.sleep(0.5)


def _end_message(j, path, handover):
    """The export's end is told in a message box; Return closes it."""
    d = j.display
    j.wait_file("NuvraTools", path, handover, seconds=60)
    shown = lambda: [w for w in d.windows() if w[0] == MESSAGE_TITLE and w[3] < 800]  # noqa: E731
    end = time.time() + 30
    while time.time() < end and not shown():
        time.sleep(0.2)
    if not shown():
        j.gui_fail("NuvraTools", handover, "no message told the export's end")
    time.sleep(0.5)
    j.until("NuvraTools", handover + " (its last message)", lambda: d.key("Return"), lambda: not shown(), tries=3)


def export_from_window(j, survey):
    """File > Open... of the survey (wave 1), Exporter > SPSS sav format... into
    wave1.sav, then Exporter > Triple S... (the column layout generated
    first, as the program asks) as Triple-S XML into wave1-triples.xml.
    Returns the two files' paths."""
    tools = j.start("NuvraTools", [])
    d = j.display
    main = j.window("NuvraTools", "NuvraTools", "NuvraTools started")
    # Without a window manager the keys go to the window under the pointer.
    d.move(main[1] + main[3] // 2, main[2] + main[4] // 2)

    def open_dialog():
        d.key("Escape")
        d.key("alt+f")
        time.sleep(0.5)
        d.key("o")                                # Ouvrir...
    j.until("NuvraTools", "Fichier > Ouvrir...", open_dialog, lambda: [w for w in d.toplevels() if w[3] > 800])
    time.sleep(1)
    d.type(os.path.basename(survey))
    time.sleep(0.5)
    d.key("Return")
    # The survey opens in a tab of the same window; the Exporter menu
    # below waits for it.
    end = time.time() + 20
    while time.time() < end and [w for w in d.toplevels() if w[3] > 800]:
        time.sleep(0.2)
    d.move(main[1] + main[3] // 2, main[2] + main[4] // 2)
    time.sleep(0.5)

    def exporter_item(keys):
        def act():
            d.key("Escape")
            d.key("alt+x")                        # Exporter
            time.sleep(0.5)
            for key in keys:
                d.key(key)
        return act

    sav = j.file(SAV_FILE)
    j.until("NuvraTools", "Exporter > SPSS sav format...",
            exporter_item(["Home"] + ["Down"] * SAV_ITEM_ROW + ["Return"]),
            lambda: d.wait_window("SPSS sav export", 0.1))
    time.sleep(0.5)
    # The file box has the keys; its answers are the dialog's own defaults
    # (entry codes, every question, every interview).
    _name_file(j, SAV_FILE, "the .sav's name")
    d.key("shift+Tab")                            # back to the file box, where Return is OK
    d.key("Return")
    _end_message(j, sav, SAV_FILE)
    if not d.wait_window("SPSS sav export", 15, gone=True):
        j.gui_fail("NuvraTools", SAV_FILE, "the export dialog stayed open")

    # Triple S... without a column layout says so and opens the simplified
    # layout's editor: Générer, then OK saves it; Triple S... again.
    sss = j.file(TRIPLES_FILE)
    j.until("NuvraTools", "Exporter > Triple S...", exporter_item(["s"]),
            lambda: [w for w in d.windows() if w[0] == MESSAGE_TITLE and w[3] < 800])
    time.sleep(0.5)
    d.key("Return")
    layout = j.window("NuvraTools", "Colonnage simplifi", "the column layout asked for")
    # The grid keeps Tab to itself, and Générer has no mnemonic: the
    # pointer on it, found in the dialog's own units (the button spans 5-65
    # of its 470 across, 240-254 of its 260 down) so a theme's sizes do not
    # move it.
    d.click(layout[1] + layout[3] * 35 // 470, layout[2] + layout[4] * 247 // 260)
    time.sleep(1)
    d.key("Tab")                                  # from Générer to OK
    d.key("space")                                # OK: the layout saved
    if not d.wait_window("Colonnage simplifi", 15, gone=True):
        j.gui_fail("NuvraTools", "the generated column layout", "the layout window stayed open")
    time.sleep(0.5)
    j.until("NuvraTools", "Exporter > Triple S...", exporter_item(["s"]),
            lambda: d.wait_window("Triple-S export", 0.1))
    time.sleep(0.5)
    d.key("Tab")
    d.key("Tab")                                  # Triple-S classique
    d.key("Right")                                # Triple-S XML 2.0
    d.key("shift+Tab")
    d.key("shift+Tab")                            # the file box again
    _name_file(j, TRIPLES_FILE, "the Triple-S file's name")
    d.key("shift+Tab")
    d.key("Return")
    _end_message(j, sss, TRIPLES_FILE)
    if not d.wait_window("Triple-S export", 15, gone=True):
        j.gui_fail("NuvraTools", TRIPLES_FILE, "the export dialog stayed open")
    windowsteps.quit_program(j, "NuvraTools", tools, ["alt+f", "q"], (main[1] + 300, main[2] + 300))
    return sav, sss
