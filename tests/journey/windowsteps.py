"""What the window steps kept in modules of their own share."""
import subprocess
import time


def quit_program(j, program, process, keys, where):
    """The program's own Quit from its menu; the survey is whole once it has ended."""
    d = j.display
    d.move(*where)
    time.sleep(0.3)
    for key in keys:
        d.key(key)
        time.sleep(0.4)
    try:
        process.wait(20)
    except subprocess.TimeoutExpired:
        j.gui_fail(program, "its Quit", "the program did not end")
