#!/usr/bin/env python3
"""Repeats the interviews a survey file holds until it holds N, each copy
under new interview numbers in every response table: the sample's quotas
stop its own fieldwork short of study sizes.

    grow_interviews.py FILE.qes N
"""
import sqlite3
import sys


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    path, wanted = argv[1], int(argv[2])
    db = sqlite3.connect(path, isolation_level=None)
    tables = [r[0] for r in db.execute("select name from sqlite_master where type='table' and name like 'NUV Reponse%'")]
    base = tables[0] if "NUV Reponse1" not in tables else "NUV Reponse1"
    have = db.execute(f'select count(*) from "{base}"').fetchone()[0]
    if have == 0:
        sys.exit(f"{path}: no interview to repeat")
    top = db.execute(f'select max(Cle1) from "{base}"').fetchone()[0]
    db.execute("begin")
    copies = 1
    while have * (copies + 1) <= wanted:
        for t in tables:
            cols = [c[1] for c in db.execute(f'pragma table_info("{t}")')]
            others = ", ".join(f'"{c}"' for c in cols if c != "Cle1")
            db.execute(f'insert into "{t}" ("Cle1", {others}) select "Cle1" + ?, {others} from "{t}" where "Cle1" <= ?',
                       (top * copies, top))
        copies += 1
    db.execute("commit")
    count = db.execute(f'select count(*) from "{base}"').fetchone()[0]
    print(f"{path}: {count} interviews")


if __name__ == "__main__":
    main(sys.argv)
