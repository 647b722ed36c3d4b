"""The yardstick of the designer's open of a .qes: Python's sqlite3 reading
every row of the questionnaire's own tables (questions, responses,
routings, properties, semi-open answers, languages, versions, screens),
nothing built; prints the number of rows read."""
import sqlite3
import sys

TABLES = ["Questionnaire", "Modalite", "Filtre", "Propriete", "NUV SemiOuverte", "NUV Langue",
          "NUV Version", "NUV Ecran", "NUV GroupeEcran"]


def main(path):
    connection = sqlite3.connect(path)
    present = {row[0] for row in connection.execute("SELECT name FROM sqlite_master WHERE type='table'")}
    rows = 0
    for table in TABLES:
        if table in present:
            for _ in connection.execute('SELECT * FROM "%s"' % table):
                rows += 1
    print(rows)


if __name__ == "__main__":
    main(sys.argv[1])
