"""A program's saves into a survey another program holds, each run in the
shipped program as a user runs it: under a window manager, the program's
process under LC_ALL=fr_FR.UTF-8, keys and pointer through the X server, on
a copy of the bundled sample.

For each save the program has (saves_programs.py names them), another
program (Python's sqlite3) holds the file, first by a write transaction, then
by an exclusive lock, each for at most 30 s and let go as soon as the row's
checks are done, and:
- the save's wait window is on the display while the save waits, its delay
  after the command (its last key, or its dialog off the display) printed:
  a speed, not a check, so a busy machine fails nothing; the program's
  window paints again while it is up (a window of ours put over it and
  taken away; the picture kept);
- Annuler gives the window back, the command ended (no wait again), the
  file byte for byte as it was;
- the same save left to wait past the store's limit ends in one box, whose
  text (read through the selection, as a user copies it) names the case in
  the program's language (French from the locale; Tide speaks English
  whatever it is), with no English sentence outside its "Détail :" line and
  no C++ name;
- once the other program let go, the same save writes the user's work, as
  Python's sqlite3 reads it, and the sqlite3 shell finds the file whole.

usage: saves.py --build BUILD --program Name=path [--keep]
"""
import argparse
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the checkout
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "journey"))
import xdrive  # noqa: E402

# The store waits ten seconds before it gives up by itself.
STORE_LIMIT = 10.0
# The wait window's title, in the program's language.
WAIT_TITLES = {"fr": "Fichier occupé", "en": "File in use"}

HOLDER = r"""
import select, sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)
if sys.argv[2] == 'write':
    c.execute('BEGIN IMMEDIATE')
    c.execute('CREATE TABLE held_by_another(x)')
else:
    c.execute('BEGIN EXCLUSIVE')
print('held', flush=True)
select.select([sys.stdin], [], [], 30)
c.execute('ROLLBACK')
c.close()
print('released', flush=True)
"""

# What no box may say: the layer's and the code's words.
CODE_NAME = re.compile(r"::|\b[A-Z][a-z]+[A-Z]\w*\(|\b(?:Write|Save|Delete|Set|Open|Read)[A-Z][A-Za-z]+\b|' dans '")
ENGLISH = re.compile(r"\b(?:the|could not|cannot|error|database|locked|file|failed|is|was)\b", re.I)
HELD = {"fr": re.compile(r"autre programme|utilisé|occupé", re.I),
        "en": re.compile(r"another program|in use", re.I)}


class Failed(Exception):
    pass


class Holder:
    """Python's sqlite3 holding the file in another process."""

    def __init__(self, path, mode):
        self.process = subprocess.Popen([sys.executable, "-c", HOLDER, path, mode], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "held":
            raise Failed("Python could not hold " + path)

    def release(self):
        """Let go now; false if it had let go by itself (its 30 s over) or
        could not."""
        if self.process.poll() is not None:
            return False
        try:
            self.process.stdin.write("\n")
            self.process.stdin.flush()
            self.process.stdin.close()
        except BrokenPipeError:
            return False
        said = self.process.stdout.readline().strip()
        self.process.wait(10)
        return said == "released"


class Program:
    """The shipped program, started on the survey, and the user at it.
    Subclasses (one per program) say how its saves are reached."""

    name = ""
    language = "fr"
    # An area of the main window that keeps still (no caret), away from the
    # wait window: (x, y, width, height) from the window's corner.
    paint_area = (20, 200, 160, 300)
    # The main window's least width (a box may bear its title); the
    # program's other windows that stay up; a command's progress window,
    # which is no box.
    main_least = 800
    # Whether the box's text can be selected, and so read (Zuzevi's boxes
    # keep their text from the selection: their picture is kept instead).
    box_readable = True
    also = ()
    progress = ()

    def __init__(self, display, work, binary, sample):
        self.display = display
        self.work = work
        self.binary = binary
        self.sample = sample
        self.folder = os.path.join(work, self.name)
        os.makedirs(self.folder, exist_ok=True)
        self.path = os.path.join(self.folder, "cafe.qes")
        self.process = None
        self.kept = set()

    # To be given by each program

    def saves(self):
        """The program's saves: (name, do) where do() makes the user's change
        and gives the save's last key (or click) through `trigger`."""
        raise NotImplementedError

    def saved(self, save):
        """Whether the file holds what the save wrote (Python's sqlite3)."""
        raise NotImplementedError

    def prepare(self):
        """The survey copied and the program on it, its main window up."""
        shutil.copyfile(self.sample, self.path)
        self.start([self.path])

    def before_row(self, save):
        """What a save needs before the file is held."""

    def landed(self, save):
        """What the program shows once a save landed, answered."""

    # Shared

    @property
    def wait_title(self):
        return WAIT_TITLES[self.language]

    def env(self):
        env = self.display.env()
        env.update(LC_ALL="fr_FR.UTF-8", LANG="fr_FR.UTF-8")
        env.pop("LANGUAGE", None)
        home = os.path.join(self.work, "home")
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   NUV_PROFILE_DIR=os.path.join(self.work, "profile"))
        os.makedirs(env["NUV_PROFILE_DIR"], exist_ok=True)
        return env

    def start(self, args, cwd=None):
        log = open(os.path.join(self.work, self.name + ".log"), "a")
        self.process = subprocess.Popen([self.binary] + args, cwd=cwd or self.folder, env=self.env(), stdout=log,
                                        stderr=subprocess.STDOUT)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def main_window(self, seconds=60):
        w = self.display.wait_window(self.main_title, seconds)
        if not w:
            raise Failed("%s: its window is not up (windows: %s)" % (self.name, self.titles()))
        return w

    def titles(self):
        return [w[0] for w in self.display.windows() if w[0] != "Openbox"]

    def others(self):
        """The windows up besides the main one (a box may bear its title)."""
        return [w[0] for w in self.display.windows()
                if w[0] != "Openbox" and tuple(w) not in self.kept
                and not (self.main_title in w[0] and w[3] >= self.main_least)]

    def open_menu(self, press, failure):
        """A menu opened by `press` (a key or a click), pressed again while
        none came: the first presses may reach the window before its focus
        settles."""
        for _ in range(5):
            press()
            end = time.time() + 2
            while not self.others() and time.time() < end:
                time.sleep(0.05)
            if self.others():
                return
            self.display.key("Escape")
        raise Failed(failure)

    def keep_others(self):
        """The program's other windows that stay up, as they are now (a box
        may bear their title)."""
        self.kept = set(tuple(w) for w in self.display.windows() if w[0] in self.also)

    def settle(self, seconds=20):
        """Only the main window up, and the focus in it."""
        end = time.time() + seconds
        while time.time() < end:
            active = self.display.active()
            if not self.others() and (self.main_title in active or active in self.also):
                return
            time.sleep(0.05)
        self.picture("not-given-back")
        raise Failed("%s: the window is not given back (windows: %s, focus: %s)" %
                     (self.name, self.titles(), self.display.active()))

    def wait_box(self, known, seconds=30):
        """A window more than `known` (a box), its title."""
        end = time.time() + seconds
        while time.time() < end:
            now = [t for t in self.others() if t != self.wait_title and t not in self.progress]
            for t in known:
                if t in now:
                    now.remove(t)
            if now:
                return now[0]
            time.sleep(0.05)
        return None

    def box_text(self, title):
        """The box's text, as a user selects it (the box's label takes the
        focus from the keys, which selects it) and the selection gives it."""
        for _ in range(4):
            if self.display.active() != title:
                self.click_title(title)
            self.display.key("shift+Tab")
            text = self.display.selection(2)
            if text and len(text) > 20:
                return text
        raise Failed("%s: the text of the box \"%s\" could not be read" % (self.name, title))

    def click_title(self, title):
        """The title bar of the newest box `title` clicked: the keys go to it."""
        hits = [w for w in self.display.windows() if w[0] == title and tuple(w) not in self.kept]
        if hits:
            self.display.click(hits[-1][1] + 20, hits[-1][2] - 8)

    def dismiss_box(self, title, seconds=30):
        """The box `title` answered with Return once it holds the keys, as a
        user presses it once it shows focused (on a busy machine the box is
        up before the window manager gives it the focus, and a key pressed
        then goes to the window behind); its title bar clicked when the focus
        does not come, Return pressed again while it stays."""
        end = time.time() + seconds
        unfocused = time.time()
        while time.time() < end:
            if title not in self.others():
                return
            if self.display.active() == title:
                self.display.key("Return")
                gone = time.time() + 2
                while time.time() < gone and title in self.others():
                    time.sleep(0.05)
                unfocused = time.time()
                continue
            if time.time() - unfocused > 3:
                self.click_title(title)
                unfocused = time.time()
            time.sleep(0.05)
        self.picture("box-stays")
        raise Failed("%s: the box \"%s\" stays up (windows: %s, focus: %s)" %
                     (self.name, title, self.titles(), self.display.active()))

    def picture(self, name):
        self.display.screenshot(os.path.join(self.work, "%s-%s.png" % (self.name, name)))


def check_box(program, row, text):
    """The case in the program's language (French from the locale; Tide
    speaks English whatever it is); English only on the "Détail :" line; no
    code."""
    lines = [line for line in text.splitlines() if line.strip()]
    said = [line for line in lines if not line.startswith(("Détail", "Detail"))]
    if not said or not HELD[program.language].search(" ".join(said)):
        raise Failed("%s: the box does not say the file is held by another program: %r" % (row, text))
    for line in said:
        if program.language == "fr" and ENGLISH.search(line):
            raise Failed("%s: English outside the detail line: %r" % (row, line))
    for line in lines:
        if CODE_NAME.search(line):
            raise Failed("%s: the box names code: %r" % (row, line))
    if len(lines) - len(said) > 1:
        raise Failed("%s: more than one detail line: %r" % (row, text))


def wait_shown(program, row, pressed):
    """The wait window on the display before the store gives up; how long
    it took after the key is printed."""
    end = pressed + STORE_LIMIT
    while time.time() < end:
        hits = [w for w in program.display.windows() if w[0] == program.wait_title]
        if hits:
            print("%s: the wait window came %.2f s after the command" % (row, time.time() - pressed), flush=True)
            return hits[-1]
        time.sleep(0.01)
    program.picture(row + "-no-wait")
    raise Failed("%s: no wait window (windows: %s)" % (row, program.titles()))


def painted_while_waiting(program, row, wait):
    """The program's window paints again while the wait window is up: an
    area of it away from the wait window."""
    _, mx, my, mwidth, mheight = program.main_window(5)
    _, wx, wy, wwidth, wheight = program.display.wait_window(program.wait_title, 1) or wait
    ax, ay, awidth, aheight = program.paint_area
    area = (mx + ax, my + ay, awidth, aheight)
    if area[0] < wx + wwidth and area[0] + area[2] > wx and area[1] < wy + wheight and area[1] + area[3] > wy:
        raise Failed("%s: the wait window is over the area watched for paints" % row)
    if not program.display.repaints(*area):
        program.picture(row + "-not-painted")
        raise Failed("%s: the window did not paint while the wait window was up" % row)
    program.picture(row + "-wait")


def cancel(program, row, wait):
    """Annuler, the wait window's one button at its bottom right, clicked
    through the pointer (again while the wait goes on: a first click the
    window manager took to focus the window). Where the window is now: the
    toolkit sizes it to its texts once it is up, and the manager centres it."""
    for _ in range(4):
        now = program.display.wait_window(program.wait_title, 1)
        if not now:
            break
        _, x, y, width, height = now
        program.display.click(x + width - 50, y + height - 26)
        if program.display.wait_window(program.wait_title, 1.5, gone=True):
            return
    program.picture(row + "-not-left")
    raise Failed("%s: Annuler did not end the wait" % row)


def run_row(program, save, do, mode):
    row = "%s %s (%s)" % (program.name, save, mode)
    program.before_row(save)
    program.settle()
    with open(program.path, "rb") as f:
        before = f.read()
    holder = Holder(program.path, mode)
    try:
        # Annuler: the window back, nothing written.
        pressed = do()
        wait = wait_shown(program, row, pressed)
        painted_while_waiting(program, row, wait)
        started = time.time()
        cancel(program, row, wait)
        if time.time() - started > STORE_LIMIT - 1:
            raise Failed("%s: the wait ended by the store's limit, not by Annuler" % row)
        # What the program says of the cancelled save, if anything, closed.
        while program.others():
            if program.wait_title in program.others():
                raise Failed("%s: Annuler did not end the command: it waits again" % row)
            program.display.key("Return")
            time.sleep(0.2)
        program.settle()
        with open(program.path, "rb") as f:
            if f.read() != before:
                raise Failed("%s: the cancelled save wrote into the file" % row)
        # Left to the store's limit: one box.
        pressed = do()
        wait = wait_shown(program, row, pressed)
        if not program.display.wait_window(program.wait_title, STORE_LIMIT + 20, gone=True):
            raise Failed("%s: the wait did not end at the store's limit" % row)
        box = program.wait_box([], 20)
        if box is None:
            raise Failed("%s: nothing said why the save did not happen" % row)
        program.picture(row.replace(" ", "_") + "-box")
        if program.box_readable:
            text = program.box_text(box)
            print("%s: the box says: %s" % (row, text.replace("\n", " | ")), flush=True)
            check_box(program, row, text)
        program.display.key("Return")
        program.settle()
        if program.others():
            raise Failed("%s: more than one box (%s)" % (row, program.others()))
        with open(program.path, "rb") as f:
            if f.read() != before:
                raise Failed("%s: the failed save wrote into the file" % row)
    finally:
        released = holder.release()
    if not released:
        raise Failed("%s: the other program could not let go" % row)
    # Let go: the same save writes.
    do()
    program.landed(save)
    program.settle(60)
    # Read as the save lands: a read while it writes waits for the next look.
    end = time.time() + 60
    while True:
        try:
            if program.saved(save):
                break
        except sqlite3.OperationalError:
            pass
        if time.time() > end:
            raise Failed("%s: the save once let go is not in the file" % row)
        time.sleep(0.1)
    program.settle(60)
    check = subprocess.run(["sqlite3", program.path, "PRAGMA integrity_check"], capture_output=True, text=True)
    if check.stdout.strip() != "ok":
        raise Failed("%s: the sqlite3 shell finds the file damaged: %s" % (row, check.stdout + check.stderr))
    print("%s: the wait shown at once over a window that paints, left by Annuler, one box in its language at the "
          "limit, saved once let go" % row, flush=True)


def run(program):
    failures = []
    program.prepare()
    try:
        for save, do in program.saves():
            for mode in ("write", "exclusive"):
                try:
                    run_row(program, save, do, mode)
                except Failed as e:
                    failures.append(str(e))
                    print("FAILED " + str(e), flush=True)
                    program.picture("failed")
                    # The next row starts from the program's window alone.
                    while program.others():
                        program.display.key("Escape")
                        time.sleep(0.3)
                        if program.process.poll() is not None:
                            break
                    if program.process.poll() is not None:
                        return failures + ["%s ended" % program.name]
    finally:
        program.stop()
    return failures


class WindowManager:
    """openbox with the window tests' settings (platform/ui/testing), so the
    programs' windows are framed, placed and focused as on a desktop."""

    def __init__(self, display, work):
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform", "ui", "testing",
                              "TestEnvironment.cpp")
        with open(source, encoding="utf-8") as f:
            text = f.read()
        conf = text.split('kOpenboxConfig = R"(', 1)[1].split(')";', 1)[0]
        folder = os.path.join(work, "wm")
        os.makedirs(folder, exist_ok=True)
        rc = os.path.join(folder, "rc.xml")
        with open(rc, "w") as f:
            f.write(conf)
        env = display.env()
        env.update(XDG_CONFIG_HOME=folder, XDG_CACHE_HOME=folder)
        env.pop("SESSION_MANAGER", None)
        self.process = subprocess.Popen(["openbox", "--sm-disable", "--config-file", rc], env=env,
                                        stdout=open(os.path.join(folder, "wm.log"), "w"), stderr=subprocess.STDOUT)
        end = time.time() + 60
        while time.time() < end and not display.wait_window("Openbox", 0.2):
            if self.process.poll() is not None:
                raise Failed("openbox ended before it took the screen")
        if self.process.poll() is not None:
            raise Failed("openbox ended before it took the screen")

    def close(self):
        self.process.terminate()
        self.process.wait(10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    name, binary = args.program.split("=", 1)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import saves_programs  # noqa: E402
    sample = os.path.join(args.build, "samples", "cafe.qes")
    work = tempfile.mkdtemp(prefix="nuv-held-saves-")
    display = xdrive.Display(work)
    manager = None
    failures = []
    try:
        manager = WindowManager(display, work)
        program = saves_programs.PROGRAMS[name](display, work, binary, sample)
        failures = run(program)
    except Failed as e:
        failures.append(str(e))
        print("FAILED " + str(e))
    finally:
        if manager:
            manager.close()
        display.close()
        if args.keep or failures:
            print("work folder kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    # Run as the module saves_programs imports: one Failed, one Program.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import saves  # noqa: E402
    sys.exit(saves.main())
