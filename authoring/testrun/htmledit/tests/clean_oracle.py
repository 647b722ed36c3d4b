#!/usr/bin/env python3
"""Outside oracle of the caption editor's clean.

Reads a case file: blocks separated by a line "\x1e", each block three
fields separated by a line "\x1f": the body fragment, the program's cleaned
body HTML and the program's removed-tags text. The oracle builds the
browser's tree of the fragment with html.parser, cleans it by the editor's
rules, and compares what html.parser reads of both outputs. Prints each
mismatch; exits 1 when there is one.
"""
import sys
from html.parser import HTMLParser

KNOWN = set("""A ABBR APPLET AREA B BASE BIG BLOCKQUOTE BODY BR BUTTON CAPTION CENTER CITE CODE COL
COLGROUP DD DIV DL DT EM EMBED FONT FORM FRAMESET H1 H2 H3 H4 H5 H6 HEAD HR HTML I IFRAME IMG INPUT
LABEL LAYER LI LINK MAP META NOBR NOSCRIPT OBJECT OL OPTION P PARAM PRE S SCRIPT SELECT SMALL SPAN
STRIKE STRONG STYLE SUB SUP TABLE TBODY TD TEXTAREA TFOOT TH THEAD TITLE TR TT U UL WBR""".split())
VOID = set("AREA BASE BR COL EMBED HR IMG INPUT LINK META PARAM WBR".split())

REMOVED_WITH_CONTENT = "<COLGROUP><SCRIPT><NOSCRIPT><FRAMESET><IFRAME><LAYER><SELECT><OBJECT><APPLET><CAPTION><MAP>"
INLINE = "<A><SPAN><FONT><EM><I><STRONG><B><U><NOBR><THEAD><TFOOT><TR><TITLE>"
STRUCTURE = "<HTML><BODY><HEAD><DIV><BR><TABLE><TBODY><TR><TD><OL><UL><LI><HR><IMG><WBR><CENTER><NOSCRIPT>"
HEADINGS = {"<H1>": 6, "<H2>": 5, "<H3>": 4, "<H4>": 3, "<H5>": 2, "<H6>": 1}
DROPPED_ATTRIBUTES = {"class", "onmousedown", "onmouseover", "onmouseout", "onclick", "onload"}


def browser_name(name):
    return name.upper() if name.upper() in KNOWN else name.lower()


class Node:
    def __init__(self, tag=None, text=None):
        self.tag, self.text = tag, text
        self.attrs, self.children, self.parent, self.closed = [], [], None, False

    def elements(self):
        return [c for c in self.children if c.tag is not None]

    def detach(self):
        if self.parent is not None:
            self.parent.children.remove(self)
            self.parent = None


def escape(text, attribute):
    text = text.replace("&", "&amp;")
    if attribute:
        text = text.replace('"', "&quot;")
    else:
        text = text.replace("<", "&lt;").replace(">", "&gt;")
    return text.replace("\u00a0", "&nbsp;")


def outer(n):
    if n.tag is None:
        raw = n.parent is not None and n.parent.tag in ("SCRIPT", "STYLE")
        return n.text if raw else escape(n.text, False)
    s = "<" + n.tag + "".join(' %s="%s"' % (k, escape(v, True)) for k, v in n.attrs) + ">"
    if n.tag in VOID:
        return s
    s += inner(n)
    if n.tag == "P" and not n.closed:
        return s
    return s + "</" + n.tag + ">"


def inner(n):
    return "".join(outer(c) for c in n.children)


class Builder(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#fragment")
        self.stack = [self.root]

    def close_open(self, targets, boundaries):
        for i in range(len(self.stack) - 1, 0, -1):
            t = self.stack[i].tag
            if t in targets:
                del self.stack[i:]
                return
            if t in boundaries:
                return

    def handle_starttag(self, name, attrs):
        tag = browser_name(name)
        if tag in ("TD", "TH"):
            self.close_open({"TD", "TH"}, {"TR", "TABLE"})
        elif tag == "TR":
            self.close_open({"TR"}, {"TABLE"})
        elif tag == "LI":
            self.close_open({"LI"}, {"UL", "OL"})
        if tag in ("P", "DIV", "TABLE", "UL", "OL", "H1", "H2", "H3", "H4", "H5", "H6", "HR"):
            self.close_open({"P"}, {"TD", "TH", "TABLE", "LI", "DIV", "BODY"})
        n = Node(tag)
        for k, v in attrs:
            if all(k != a for a, _ in n.attrs):
                n.attrs.append((k, v or ""))
        n.parent = self.stack[-1]
        self.stack[-1].children.append(n)
        if tag not in VOID:
            self.stack.append(n)

    def handle_endtag(self, name):
        tag = browser_name(name)
        for i in range(len(self.stack) - 1, 0, -1):
            if self.stack[i].tag == tag:
                self.stack[i].closed = True
                del self.stack[i:]
                return

    def handle_data(self, data):
        top = self.stack[-1]
        if top.children and top.children[-1].tag is None:
            top.children[-1].text += data
        else:
            t = Node(text=data)
            t.parent = top
            top.children.append(t)


def parse(html):
    b = Builder()
    b.feed(html)
    b.close()
    nodes = list(b.root.children)
    for n in nodes:
        n.parent = None
    return nodes


def insert_after(n, html):
    if n.parent is None:
        return False
    at = n.parent.children.index(n) + 1
    for m in parse(html):
        m.parent = n.parent
        n.parent.children.insert(at, m)
        at += 1
    return True


def is_empty(n):
    return inner(n).strip("\r\n \t") == ""


def record(removed, tag):
    if tag not in removed[0] and tag[1] != "/":
        removed[0] += " " + tag


def clean(n, removed):
    tag = "<" + n.tag + ">"
    if tag in REMOVED_WITH_CONTENT:
        n.detach()
        record(removed, tag)
        return
    if tag == "<STYLE>":
        return
    if tag == "<META>":
        if "REFRESH" in outer(n).upper()[1:]:
            n.detach()
        return
    if tag == "<TH>":
        if n.parent is not None and n.parent.tag == "TR":
            n.parent.detach()
        record(removed, tag)
        return
    n.attrs = [(k, v) for k, v in n.attrs if k not in DROPPED_ATTRIBUTES]
    for i in range(len(n.elements()) - 1, -1, -1):
        children = n.elements()
        if i < len(children):
            clean(children[i], removed)
    if tag in HEADINGS:
        html = "<DIV><FONT size=%d><B>%s</B></FONT></DIV>" % (HEADINGS[tag], inner(n))
        if insert_after(n, html):
            n.detach()
    elif tag.upper() == "<P>":
        html = "<DIV>&nbsp;</DIV><DIV>" + inner(n) + "</DIV>"
        if "</P>" in outer(n).upper()[1:]:
            html += "<DIV>&nbsp;</DIV>"
        if insert_after(n, html):
            n.detach()
    elif tag in INLINE:
        if is_empty(n):
            n.detach()
    elif tag in STRUCTURE:
        pass
    else:
        # the tag goes, its content stays in its place
        parent = n.parent
        at = parent.children.index(n)
        parent.children[at:at + 1] = n.children
        for c in n.children:
            c.parent = parent
        n.children = []
        n.parent = None
        record(removed, tag)


def oracle(fragment):
    html = Node("HTML")
    body = Node("BODY")
    head = Node("HEAD")
    for c in (head, body):
        c.parent = html
        html.children.append(c)
    for m in parse(fragment):
        m.parent = body
        body.children.append(m)
    if is_empty(body):
        body.children = []
        for m in parse("<DIV></DIV>"):
            m.parent = body
            body.children.append(m)
    removed = [""]
    clean(html, removed)
    # Read as the editor reads it: an emptied body shows one empty line.
    return ("<DIV></DIV>" if is_empty(body) else inner(body)), removed[0]


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.events = []

    def handle_starttag(self, name, attrs):
        self.events.append(("start", name, [(k, v or "") for k, v in attrs]))

    def handle_endtag(self, name):
        self.events.append(("end", name))

    def handle_data(self, data):
        if self.events and self.events[-1][0] == "data":
            self.events[-1] = ("data", self.events[-1][1] + data)
        else:
            self.events.append(("data", data))


def read(html):
    r = Reader()
    r.feed(html)
    r.close()
    return r.events


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    failures = 0
    for number, block in enumerate(b for b in text.split("\n\x1e\n") if b.strip("\n")):
        fragment, program, program_removed = block.split("\n\x1f\n")
        expected, expected_removed = oracle(fragment)
        if read(program) != read(expected) or program_removed != expected_removed:
            failures += 1
            print("case %d: %r\n  program: %r %r\n  oracle:  %r %r"
                  % (number, fragment, program, program_removed, expected, expected_removed))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
