"""The yardstick of the designer's open: Python's expat through the XML
members of a .qex (the questionnaire as bench_duvodi_open --write=PATH writes
it), nothing built; prints the number of elements read."""
import sys
import xml.parsers.expat
import zipfile


def main(path):
    elements = 0
    with zipfile.ZipFile(path) as archive:
        for name in archive.namelist():
            data = archive.read(name)
            if not data.lstrip().startswith(b"<"):
                continue
            parser = xml.parsers.expat.ParserCreate()

            def start(tag, attributes):
                nonlocal elements
                elements += 1

            parser.StartElementHandler = start
            parser.Parse(data, True)
    print(elements)


if __name__ == "__main__":
    main(sys.argv[1])
