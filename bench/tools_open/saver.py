# Another program saving interviews into a survey file, as an interviewer's
# station does: one interview a second (or every PERIOD milliseconds), each
# a copy of the first under a new key in every response table, in one
# transaction, waiting 10 s for a lock as the suite's own store does. One line a save: its wait in seconds, or E and
# SQLite's reason.
import sqlite3
import sys
import time

# saver.py SURVEY SAVES FIRST_KEY [PERIOD]
path, saves, first_key = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
period = int(sys.argv[4]) / 1000.0 if len(sys.argv) > 4 else 1.0
c = sqlite3.connect(path, timeout=10, isolation_level=None)
tables = [r[0] for r in c.execute(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'NUV Reponse%' ORDER BY name")]
copies = []
for t in tables:
    columns = [r[0] for r in c.execute('SELECT name FROM pragma_table_info(?)', (t,))]
    picked = ', '.join('?' if n == 'Cle1' else '"%s"' % n for n in columns)
    copies.append('INSERT INTO "%s" SELECT %s FROM "%s" WHERE Cle1 = 1' % (t, picked, t))
start = time.monotonic()
for k in range(saves):
    time.sleep(max(0.0, start + k * period - time.monotonic()))
    began = time.monotonic()
    try:
        c.execute('BEGIN')
        for sql in copies:
            c.execute(sql, (first_key + k,))
        c.execute('COMMIT')
        print('%.4f' % (time.monotonic() - began), flush=True)
    except sqlite3.Error as e:
        if c.in_transaction:
            c.execute('ROLLBACK')
        print('E %.4f %s' % (time.monotonic() - began, e), flush=True)
