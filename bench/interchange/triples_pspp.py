#!/usr/bin/env python3
"""Writes PSPP syntax that reads a Triple-S data file by the positions its
XML gives (DATA LIST FIXED) and saves it as a .sav: the peer of the suite's
Triple-S import in the interchange benchmark.

    triples_pspp.py survey.xml survey.asc out.sav > read.sps
"""
import sys
import xml.etree.ElementTree as ET


def main():
    xml_path, data_path, sav_path = sys.argv[1:4]
    root = ET.parse(xml_path).getroot()
    fields = []
    for v in root.iter("variable"):
        kind = v.get("type")
        pos = v.find("position")
        if kind is None or pos is None:
            continue
        start, finish = int(pos.get("start")), int(pos.get("finish"))
        name = "V" + v.get("ident").replace(".", "_")
        spread = v.find("spread")
        if kind == "character":
            fields.append("%s %d-%d (A)" % (name, start, finish))
        elif spread is not None:
            # One numeric variable per subfield, as the import reads them.
            width = int(spread.get("width"))
            for k in range(int(spread.get("subfields"))):
                a = start + k * width
                fields.append("%s_%d %d-%d" % (name, k + 1, a, a + width - 1))
        elif kind == "logical":
            fields.append("%s %d-%d" % (name, start, finish))
        else:
            fields.append("%s %d-%d" % (name, start, finish))
    out = sys.stdout
    out.write("DATA LIST FIXED FILE='%s' RECORDS=1\n /" % data_path)
    out.write("\n  ".join(fields))
    out.write(".\nSAVE OUTFILE='%s' /COMPRESSED.\n" % sav_path)


if __name__ == "__main__":
    main()
