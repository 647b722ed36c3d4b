"""Reads a Triple-S 2.0 XML file and its fixed-column data the way an outside
package would: every variable from its position, closed values by their
labels. Prints one line per answer: record, variable name, value (tab, new
line and backslash escaped); the serial variable's value as "#serial".
Fails on a record shorter than the positions or a value the XML does not
declare."""
import sys
import xml.etree.ElementTree as ET


def esc(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main(meta, data, encoding):
    root = ET.parse(meta).getroot()
    variables = []
    for v in root.iter("variable"):
        pos = v.find("position")
        spread = v.find("spread")
        values = v.find("values")
        labels = {}
        low = high = None
        if values is not None:
            for value in values.findall("value"):
                labels[value.get("code")] = value.text or ""
            rng = values.find("range")
            if rng is not None:
                low, high = float(rng.get("from")), float(rng.get("to"))
        size = v.find("size")
        variables.append({
            "name": v.find("name").text, "type": v.get("type"), "use": v.get("use"),
            "start": int(pos.get("start")), "finish": int(pos.get("finish")),
            "subfields": int(spread.get("subfields")) if spread is not None else 0,
            "width": int(spread.get("width")) if spread is not None else 0,
            "labels": labels, "order": [x.get("code") for x in values.findall("value")] if values is not None else [],
            "low": low, "high": high, "size": int(size.text) if size is not None else 0,
        })
    longest = max(v["finish"] for v in variables)
    out = sys.stdout
    with open(data, encoding=encoding, newline="") as f:
        records = [line for line in f.read().split("\r\n") if line]
    for n, record in enumerate(records, 1):
        if len(record) < longest:
            sys.exit("record %d: %d characters, the positions need %d" % (n, len(record), longest))
        for v in variables:
            field = record[v["start"] - 1:v["finish"]]
            name = v["name"]
            if v["use"] == "serial":
                out.write("%d\t%s\t#%d\n" % (n, name, int(field)))
                continue
            if not field.strip():
                continue
            kind = v["type"]
            if kind == "single":
                code = field.strip()
                if code not in v["labels"]:
                    sys.exit("record %d, %s: %r is no declared value" % (n, name, code))
                out.write("%d\t%s\t%s|\n" % (n, name, esc(v["labels"][code])))
            elif kind == "multiple":
                chosen = []
                if v["subfields"]:
                    for k in range(v["subfields"]):
                        code = field[k * v["width"]:(k + 1) * v["width"]].strip()
                        if not code:
                            continue
                        if code not in v["labels"]:
                            sys.exit("record %d, %s: %r is no declared value" % (n, name, code))
                        chosen.append(v["labels"][code])
                else:
                    for k, code in enumerate(v["order"]):
                        if field[k] == "1":
                            chosen.append(v["labels"][code])
                        elif field[k] not in "0 ":
                            sys.exit("record %d, %s: %r in a column of 0 and 1" % (n, name, field[k]))
                if chosen:
                    out.write("%d\t%s\t%s\n" % (n, name, esc("".join(c + "|" for c in sorted(chosen)))))
            elif kind == "quantity":
                if field.strip() in v["labels"]:
                    out.write("%d\t%s\t%s\n" % (n, name, esc(v["labels"][field.strip()])))
                    continue
                value = float(field)
                if value < v["low"] or value > v["high"]:
                    sys.exit("record %d, %s: %s outside %s..%s" % (n, name, field, v["low"], v["high"]))
                out.write("%d\t%s\t%.10g\n" % (n, name, value))
            else:
                text = field.rstrip(" ")
                if v["size"] and len(text) > v["size"]:
                    sys.exit("record %d, %s: longer than its size" % (n, name))
                out.write("%d\t%s\t%s\n" % (n, name, esc(text)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
