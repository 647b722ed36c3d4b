"""The sample held by another program (for Tide, a campaign of its first
wave), opened in each shipped program that opens one (at start, or Zuzevi
through Fichier > Ouvrir...), the program's process under a French locale.

Another program (Python's sqlite3) holds the copy of the sample exclusively.
Each program, started on it as a desktop starts it with LC_ALL=fr_FR.UTF-8,
shows the shared wait window in its language (the locale's French, or
NuvraEntry's and Tide's English whatever the locale); its Annuler,
clicked through the X server as a user's pointer arrives, ends the wait at
once (well before the store's own limit), and the program tells the user in
one box; the file stays byte for byte as it was. Once the other program let
go, the same start opens the survey with no wait. Pictures of the wait and of
the box stay in the work folder (--keep) for the eye.

usage: held.py --build BUILD --program Name=path ... [--keep]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the checkout
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "journey"))
import xdrive  # noqa: E402

# The store waits ten seconds before it gives up by itself.
STORE_LIMIT = 10.0
# The programs that open the survey given to them at start, with the wait
# window's title in the program's language: NuvraEntry and Tide speak
# English whatever the locale, the others the locale's French.
WAIT_TITLES = {"Zizuzoz": "Fichier occupé", "NuvraEntry": "File in use", "NuvraTools": "Fichier occupé",
               "Duvodi": "Fichier occupé", "Zuzevi": "Fichier occupé", "Tide": "File in use"}
# Zuzevi starts empty: the survey comes through Fichier > Ouvrir...
FROM_MENU = {"Zuzevi"}
PROGRAMS = os.environ.get("NUV_HELD_ONLY", " ".join(WAIT_TITLES)).split()

HOLDER = r"""
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)
c.execute('BEGIN EXCLUSIVE')
print('held', flush=True)
sys.stdin.readline()
c.execute('ROLLBACK')
c.close()
print('released', flush=True)
"""


class Failed(Exception):
    pass


def hold(path):
    holder = subprocess.Popen([sys.executable, "-c", HOLDER, path], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    if holder.stdout.readline().strip() != "held":
        raise Failed("Python could not hold " + path)
    return holder


def release(holder):
    holder.stdin.write("\n")
    holder.stdin.flush()
    said = holder.stdout.readline().strip()
    holder.wait(10)
    return said == "released"


def titles(display):
    return [w[0] for w in display.windows()]


def start(display, work, program, path, cwd=None):
    env = display.env()
    # The program's own process speaks French because its locale says so.
    env.update(LC_ALL="fr_FR.UTF-8", LANG="fr_FR.UTF-8")
    env.pop("LANGUAGE", None)
    home = os.path.join(work, "home")
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               NUV_PROFILE_DIR=os.path.join(work, "profile"))
    os.makedirs(env["NUV_PROFILE_DIR"], exist_ok=True)
    log = open(os.path.join(work, os.path.basename(program) + ".log"), "a")
    return subprocess.Popen([program] + ([path] if path else []), cwd=cwd or work, env=env, stdout=log,
                            stderr=subprocess.STDOUT)


def open_from_menu(display, name, path):
    """Fichier > Ouvrir..., the survey's name typed into the chooser, which
    opens in the survey's folder."""
    main = display.wait_window(name, 30)
    if not main:
        raise Failed("%s did not start" % name)
    # Without a window manager the keys go to the window under the pointer.
    display.move(main[1] + main[3] // 2, main[2] + main[4] // 2)
    for _ in range(6):
        display.key("Escape")
        display.key("alt+f")
        time.sleep(0.5)
        display.key("o")
        end = time.time() + 5
        while time.time() < end and not [w for w in display.toplevels() if w[3] > 800]:
            time.sleep(0.2)
        if [w for w in display.toplevels() if w[3] > 800]:
            break
    else:
        raise Failed("%s: no file chooser from Fichier > Ouvrir..." % name)
    time.sleep(1)
    display.type(os.path.basename(path))
    time.sleep(0.5)
    display.key("Return")


def launch(display, work, name, program, path):
    """The program on the survey as a user reaches it: given at start, or
    through its menu."""
    if name not in FROM_MENU:
        return start(display, work, program, path)
    process = start(display, work, program, None, cwd=os.path.dirname(path))
    open_from_menu(display, name, path)
    return process


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def campaign(work, program, sample, path):
    """Tide's campaign of the sample's first wave, made by its unattended run."""
    env = dict(os.environ, LC_ALL="C.UTF-8", NUV_PROFILE_DIR=os.path.join(work, "profile"))
    env.pop("DISPLAY", None)
    wave = os.path.join(os.path.dirname(sample), "cafe-wave1.qes")
    done = subprocess.run([program, "/source:" + wave, "/target:" + path,
                           "/output:" + os.path.join(os.path.dirname(path), "report.html"), "/A:QR"],
                          cwd=work, env=env, capture_output=True, text=True, timeout=120)
    if done.returncode != 0 or not os.path.exists(path):
        raise Failed("Tide: no campaign of wave 1 (%d): %s%s" % (done.returncode, done.stdout, done.stderr))


def one(display, work, name, program, sample):
    wait_title = WAIT_TITLES[name]
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    if name == "Tide":
        # Tide opens its campaign file: the wave's survey is read only at a merge.
        path = os.path.join(folder, "cafe.vad")
        campaign(work, program, sample, path)
    else:
        path = os.path.join(folder, "cafe.qes")
        shutil.copyfile(sample, path)
    with open(path, "rb") as f:
        before = f.read()
    holder = hold(path)
    process = None
    try:
        process = launch(display, work, name, program, path)
        wait = display.wait_window(wait_title, 60)
        if not wait:
            display.screenshot(os.path.join(work, name + "-no-wait.png"))
            raise Failed("%s: no \"%s\" window while the survey was held (windows: %s)" %
                         (name, wait_title, titles(display)))
        shown = time.time()
        already = titles(display)
        display.screenshot(os.path.join(work, name + "-wait.png"))
        # Annuler: the window's one button, at its bottom right; clicked
        # again while the wait goes on (a window that took the first click
        # to take the focus), well within the store's limit.
        _, x, y, width, height = wait
        for _ in range(4):
            display.click(x + width - 50, y + height - 26)
            if display.wait_window(wait_title, 1.5, gone=True):
                break
        else:
            display.screenshot(os.path.join(work, name + "-not-left.png"))
            raise Failed("%s: Annuler did not end the wait" % name)
        if time.time() - shown >= STORE_LIMIT - 1:
            raise Failed("%s: the wait ended by the store's limit, not by Annuler" % name)
        # The program says so, in a box of its own.
        end = time.time() + 20
        box = None
        while time.time() < end and box is None:
            # A box may bear the program's own title: a window more than before.
            now = [t for t in titles(display) if t != wait_title]
            left = list(already)
            if wait_title in left:
                left.remove(wait_title)
            for t in left:
                if t in now:
                    now.remove(t)
            box = now[0] if now else None
            if box is None:
                time.sleep(0.2)
        display.screenshot(os.path.join(work, name + "-box.png"))
        if box is None:
            raise Failed("%s: nothing said why the survey did not open (windows: %s)" % (name, titles(display)))
    finally:
        if process:
            stop(process)
        released = release(holder)
    if not released:
        raise Failed("%s: the other program could not let go" % name)
    with open(path, "rb") as f:
        if f.read() != before:
            raise Failed("%s: the survey's bytes changed" % name)
    # Let go: the same start shows no wait.
    process = launch(display, work, name, program, path)
    try:
        if display.wait_window(wait_title, 3):
            raise Failed("%s: a wait on a survey nobody holds" % name)
        if name in FROM_MENU and not display.wait_window("Outils", 20):
            raise Failed("%s: the survey did not open once let go" % name)
    finally:
        stop(process)
    print("%s: the wait shown, left by its cancel button, the survey unchanged" % name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    programs = dict(p.split("=", 1) for p in args.program)
    sample = os.path.join(args.build, "samples", "cafe.qes")
    work = tempfile.mkdtemp(prefix="nuv-held-")
    display = xdrive.Display(work)
    failures = []
    try:
        for name in PROGRAMS:
            try:
                one(display, work, name, programs[name], sample)
            except Failed as e:
                failures.append(str(e))
                print("FAILED " + str(e))
    finally:
        display.close()
        if args.keep or failures:
            print("work folder kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
