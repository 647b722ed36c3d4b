#!/usr/bin/env python3
"""The plain peer of Merge Waves' export: a SQL union of the same tables of
two survey files into a new one with Python's sqlite3. The first file's
tables are copied whole; the second's interviews follow in each response
table, renumbered after the first's, in the columns both files have; its
agents are added where their codes are new.

    plain_union.py FIRST.qes SECOND.qes OUTPUT.qes

Prints the interviews written.
"""
import os
import sqlite3
import sys


def columns(db, schema, table):
    return [c[1] for c in db.execute(f'pragma {schema}.table_info("{table}")')]


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    first, second, output = argv[1:]
    for tail in ("", "-journal", "-wal"):
        if os.path.exists(output + tail):
            os.remove(output + tail)
    db = sqlite3.connect(output, isolation_level=None)
    db.execute("pragma journal_mode=off")
    db.execute("pragma synchronous=off")
    db.execute("attach ? as a", (first,))
    db.execute("attach ? as b", (second,))
    db.execute("begin")
    tables = db.execute("select name, sql from a.sqlite_master where type='table' and sql is not null").fetchall()
    for name, sql in tables:
        db.execute(sql)
        db.execute(f'insert into main."{name}" select * from a."{name}"')
    in_second = {r[0] for r in db.execute("select name from b.sqlite_master where type='table'")}
    interviews = 0
    for name, _ in tables:
        if name not in in_second:
            continue
        if name.startswith("NUV Reponse"):
            shared = [c for c in columns(db, "main", name) if c in set(columns(db, "b", name))]
            if "Cle1" not in shared:
                continue
            offset = db.execute(f'select coalesce(max(Cle1), 0) from main."{name}"').fetchone()[0]
            others = ", ".join(f'"{c}"' for c in shared if c != "Cle1")
            db.execute(f'insert into main."{name}" ("Cle1", {others}) select "Cle1" + ?, {others} from b."{name}"',
                       (offset,))
        elif name == "Enqueteur":
            db.execute('insert into main."Enqueteur" select * from b."Enqueteur" '
                       'where CodeEnqueteur not in (select CodeEnqueteur from main."Enqueteur")')
    for name, _ in tables:
        if name.startswith("NUV Reponse"):
            interviews = max(interviews, db.execute(f'select count(*) from main."{name}"').fetchone()[0])
    for (sql,) in db.execute("select sql from a.sqlite_master where type='index' and sql is not null").fetchall():
        db.execute(sql)
    db.execute("commit")
    db.close()
    print(f"{interviews} interviews written to {output}")


if __name__ == "__main__":
    main(sys.argv)
