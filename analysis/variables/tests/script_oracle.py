#!/usr/bin/env python3
"""An evaluator of the sub-populations' condition script and of the computed
variables' expressions, written from their rules alone, compared with the
program's over seeded random studies and scripts.

Usage: script_oracle.py DRIVER [SEED] [ROUNDS]
       script_oracle.py --qes SURVEY.qes STRUCTURE SEED
The second form reads the answers of a survey written through the store with
sqlite3 and prints random scripts with their results, one a line.
"""
import datetime
import math
import random
import subprocess
import sys

MISSING = -999999.99
NOT_ASKED = -888888.88
OLE_ZERO = datetime.date(1899, 12, 30)


class Study:
    def __init__(self, interviews):
        self.interviews = interviews
        self.questions = []  # dicts: name kind responses values answers

    def find(self, name):
        for i, q in enumerate(self.questions):
            if q["name"] == name:
                return i
        return None


def chars(text):
    return len(text)


# ---- Dates -------------------------------------------------------------------

def parse_date(text):
    """dd/mm/yyyy (or '.' between), or yyyy-mm-dd; blanks around."""
    t = text.strip(" ")
    for sep in "/.":
        parts = t.split(sep)
        if len(parts) == 3 and all(p.isdigit() and p.isascii() for p in parts):
            d, m, y = (int(p) for p in parts)
            return day_number(y, m, d)
    parts = t.split("-")
    if len(parts) == 3 and all(p.isdigit() and p.isascii() for p in parts) and len(parts[0]) == 4:
        return day_number(int(parts[0]), int(parts[1]), int(parts[2]))
    return None


def day_number(y, m, d):
    if not (100 <= y <= 9999):
        return None
    try:
        return float((datetime.date(y, m, d) - OLE_ZERO).days)
    except ValueError:
        return None


def parse_time(text):
    t = text.strip(" ")
    parts = t.split(":")
    if len(parts) not in (2, 3) or not all(1 <= len(p) <= 2 and p.isdigit() and p.isascii() for p in parts):
        return None
    h, m = int(parts[0]), int(parts[1])
    s = int(parts[2]) if len(parts) == 3 else 0
    if h > 23 or m > 59 or s > 59:
        return None
    return (h * 3600 + m * 60 + s) / 86400.0


def split_date(v):
    days = math.floor(v)
    seconds = round((v - days) * 86400)
    if seconds >= 86400:
        days, seconds = days + 1, seconds - 86400
    d = OLE_ZERO + datetime.timedelta(days=days)
    if not (100 <= d.year <= 9999):
        return None
    return d, seconds // 3600, seconds // 60 % 60, seconds % 60


def format_date(v):
    parts = split_date(v)
    if parts is None:
        return ""
    d, h, m, s = parts
    out = "%02d/%02d/%04d" % (d.day, d.month, d.year)
    if h or m or s:
        out += " %02d:%02d:%02d" % (h, m, s)
    return out


WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December"]


# ---- Condition script ----------------------------------------------------------

NUMBER, TEXT, DATE, NONE = 0, 1, 2, 4

COND_KEYWORDS = [
    ("YEAR", 11, 8), ("WEEKDAYASSTRING", 11, 15), ("WEEKDAY", 11, 7), ("VRAI", 3, 1), ("VAL", 11, 25),
    ("UNION", 2, 0), ("TRUE", 3, 1), ("TAILLE", 11, 0), ("SUM", 11, 17), ("SOMME", 11, 17), ("SIZE", 11, 0),
    ("SECONDE", 11, 13), ("SECOND", 11, 13), ("OU", 12, 1), ("OR", 12, 1), ("ON", 11, 26), ("NOT", 11, 2),
    ("NON", 11, 2), ("MOY", 11, 18), ("MONTHASSTRING", 11, 16), ("MONTH", 11, 9), ("MOIS", 11, 9),
    ("MOD", 2, 5), ("MINUTE", 11, 12), ("LEN", 11, 21), ("JOUR", 11, 10), ("ISINCLUDEDIN", 1, 2),
    ("ISEMAIL", 11, 20), ("ISDATE", 11, 4), ("INTERSECTION", 2, 4), ("INT", 11, 5), ("IN", 1, 2),
    ("HOUR", 11, 11), ("HEURE", 11, 11), ("GETPARAMETER", 11, 24), ("FORMAT", 11, 27), ("FAUX", 3, 0),
    ("FALSE", 3, 0), ("ET", 12, 0), ("ESTINCLUSDANS", 1, 2), ("ESTEMAIL", 11, 20), ("ESTDATE", 11, 4),
    ("ENTIER", 11, 5), ("DAY", 11, 10), ("CVNRNI", 11, 19), ("CVDKNA", 11, 19), ("AVG", 11, 18),
    ("ANNEE", 11, 8), ("AND", 12, 0),
]


class Fail(Exception):
    def __init__(self, code, pos, length):
        super().__init__(code)
        self.code, self.pos, self.length = code, pos, length


class Tok:
    def __init__(self, kind, code, pos, length, text=""):
        self.kind, self.code, self.pos, self.length, self.text = kind, code, pos, length, text
        self.type, self.depth, self.args = NUMBER, 0, []


def is_long(text):
    t = text.strip(" \t")
    if t[:1] in "+-":
        t = t[1:]
    if not t or not t.isdigit() or not t.isascii():
        return None
    v = int(text.strip(" \t"))
    return v if -2**31 <= v < 2**31 else None


def read_set(content):
    out = []
    for element in content.split(";"):
        e = element.upper()
        if "TO" in e:
            a, b = is_long(e[:e.index("TO")]), is_long(e[e.index("TO") + 2:])
            if a is None or b is None or b < a or len(out) + (b - a + 1) > 65535:
                return None
            out.extend(range(a, b + 1))
        else:
            v = is_long(e)
            if v is None or v < 1 or len(out) + 1 > 65535:
                return None
            out.append(v)
    return out


def cond_tokenize(text, study):
    toks, first_error, i, n = [], None, 0, len(text)
    singles = {"(": (0, 0), ")": (0, 1), "[": (9, 0), "]": (9, 1), ",": (16, 0), "*": (2, 2), "+": (2, 0),
               "/": (2, 3), "|": (2, 4), "=": (1, 0)}
    while i < n:
        c = text[i]
        if c in " \t\r\n":
            i += 1
        elif c in singles:
            toks.append(Tok(*singles[c], i + 1, 1))
            i += 1
        elif c == "<":
            nxt = text[i + 1:i + 2]
            code, ln = (3, 2) if nxt == "=" else (1, 2) if nxt == ">" else (2, 1)
            toks.append(Tok(1, code, i + 1, ln))
            i += ln
        elif c == ">":
            code, ln = (5, 2) if text[i + 1:i + 2] == "=" else (4, 1)
            toks.append(Tok(1, code, i + 1, ln))
            i += ln
        elif c == "-" and not (text[i + 1:i + 2].isdigit() and text[i + 1:i + 2].isascii()):
            toks.append(Tok(2, 1, i + 1, 1))
            i += 1
        elif c == "-" or c == "." or (c.isdigit() and c.isascii()):
            j = i + 1
            while j < n and (text[j] == "." or (text[j].isdigit() and text[j].isascii())):
                j += 1
            try:
                value = float(text[i:j])
            except ValueError:
                raise first_error or Fail(1, i + 1, j - i)
            toks.append(Tok(3, value, i + 1, j - i))
            i = j
        elif c == '"':
            j = text.find('"', i + 1)
            if j < 0:
                raise first_error or Fail(10, i + 1, 1)
            toks.append(Tok(10, 0, i + 1, j + 1 - i, text[i + 1:j]))
            i = j + 1
        elif c in "#&":
            j = text.find(c, i + 1)
            if j < 0:
                raise first_error or Fail(6 if c == "#" else 8, i + 1, 1)
            content = text[i + 1:j]
            value = parse_date(content) if c == "#" else parse_time(content)
            if value is None:
                raise first_error or Fail(7 if c == "#" else 9, i + 1, 1)
            toks.append(Tok(7, value, i + 1, j + 1 - i))
            i = j + 1
        elif c == "{":
            j = text.find("}", i + 1)
            if j < 0:
                raise first_error or Fail(11, i + 1, 1)
            elements = read_set(text[i + 1:j])
            if elements is None:
                raise first_error or Fail(12, i + 1, j + 1 - i)
            toks.append(Tok(8, 0, i + 1, j + 1 - i, ";".join(str(v) for v in elements)))
            i = j + 1
        elif c == "?":
            if text[i + 1:i + 2] != "?":
                raise first_error or Fail(2, i + 1, 1)
            j = text.find("??", i + 2)
            if j < 0:
                raise first_error or Fail(3, i + 1, 2)
            if text[j + 2:j + 3] == "?":
                j += 1
            name, end = text[i + 2:j], j + 2
            colon = name.rfind(":")
            if colon >= 0 and study.find(name[:colon]) is not None:
                q = study.find(name[:colon])
                tail = name[colon + 1:].lstrip(" \t")
                digits = ""
                sign = ""
                if tail and tail[0] in "+-":
                    sign, tail = tail[0], tail[1:]
                while tail[:1].isdigit() and tail[:1].isascii():
                    digits, tail = digits + tail[0], tail[1:]
                r = int(sign + digits) if digits else 0
                if study.questions[q]["kind"] not in ("single", "multiple"):
                    raise first_error or Fail(126, i + 1, end - i)
                if not 1 <= r <= study.questions[q]["responses"]:
                    raise first_error or Fail(127, i + 1, end - i)
                toks.append(Tok(6, q, i + 1, end - i, str(r)))
            elif study.find(name) is not None:
                toks.append(Tok(4, study.find(name), i + 1, end - i))
            else:
                raise first_error or Fail(4, i + 1, end - i)
            i = end
        else:
            for word, kind, code in COND_KEYWORDS:
                if text[i:i + len(word)].upper() == word and all(ch.isascii() for ch in text[i:i + len(word)]):
                    toks.append(Tok(kind, code, i + 1, len(word)))
                    i += len(word)
                    break
            else:
                if first_error is None:
                    first_error = Fail(13, i + 1, 1)
                i += 1
                while i < n and text[i].isascii() and text[i].isalpha():
                    i += 1
    if first_error:
        raise first_error
    return toks


def single(t, typ):
    return t.depth == 0 and t.type == typ


class CondParser:
    OPS = {0: 113, 1: 114, 2: 116, 3: 117, 4: 115, 5: 118}

    def __init__(self, toks, study):
        self.toks, self.study, self.code = toks, study, []

    def emit(self, t, stack):
        t.index = len(self.code)
        self.code.append(t)
        stack.append(t)

    def op_type(self, op, l, r):
        if op.kind == 1:
            if l.depth <= 1 and r.depth <= 1:
                if l.depth == 1 or r.depth == 1:
                    if l.type == NUMBER and r.type == NUMBER:
                        return NUMBER, 0
                elif l.type == r.type:
                    return NUMBER, 0
            raise Fail(119, op.pos, op.length)
        if op.kind == 12:
            if single(l, NUMBER) and single(r, NUMBER):
                return NUMBER, 0
            raise Fail(120, op.pos, op.length)
        code, err = op.code, Fail(self.OPS[op.code], op.pos, op.length)
        if single(l, TEXT) or single(r, TEXT):
            return TEXT, 0
        if l.depth >= 2 or r.depth >= 2:
            raise err
        is_set = l.depth == 1 or r.depth == 1
        nums = l.type == NUMBER and r.type == NUMBER
        if is_set:
            if code in (0, 1, 4) and nums:
                return NUMBER, 1
            raise err
        if code == 0:
            if nums:
                return NUMBER, 0
            if (l.type == DATE and r.type == NUMBER) or (l.type == NUMBER and r.type == DATE):
                return DATE, 0
        elif code == 1:
            if nums or (l.type == DATE and r.type == DATE):
                return NUMBER, 0
            if l.type == DATE and r.type == NUMBER:
                return DATE, 0
            if l.type == NUMBER and r.type == DATE:
                return NUMBER, 0  # compiles, no value when run
        elif code in (2, 3, 5) and nums:
            return NUMBER, 0
        raise err

    def reduce(self, slots, s, stack):
        op = slots[s]
        if op is None:
            return
        slots[s] = None
        if len(stack) < 2:
            raise Fail(109, op.pos, op.length)
        r, l = stack.pop(), stack.pop()
        op.args = [l, r]
        op.type, op.depth = self.op_type(op, l, r)
        self.emit(op, stack)

    def reduce_to(self, slots, last, stack):
        for s in range(last + 1):
            self.reduce(slots, s, stack)

    def apply(self, fn, stack):
        if fn is None:
            return
        if not stack:
            raise Fail(109, fn.pos, fn.length)
        code = fn.code
        if code in (24, 26, 27):
            e = list(stack)
            del stack[:]
            sep = lambda x: x.kind == 16
            if len(e) < 2:
                raise Fail(124, fn.pos, fn.length)
            if code == 26:
                if len(e) < 3:
                    raise Fail(124, fn.pos, fn.length)
                last = e[-1]
                k = len(e) - 1
                while k >= 2:
                    if not sep(e[k - 1]):
                        raise Fail(124, e[k - 1].pos, e[k - 1].length)
                    entry = e[k - 2]
                    if sep(entry):
                        raise Fail(124, entry.pos, entry.length)
                    if k - 2 == 0:
                        if entry.type != NUMBER:
                            raise Fail(110, entry.pos, entry.length)
                    elif entry.type != last.type or entry.depth != last.depth:
                        raise Fail(125, entry.pos, entry.length)
                    k -= 2
                if len(e) % 2 == 0:
                    raise Fail(124, fn.pos, fn.length)
                fn.args = e[0::2]
                fn.type, fn.depth = last.type, last.depth
            else:
                second = e[-1]
                if second.type != NUMBER or sep(second):
                    raise Fail(110, second.pos, second.length)
                if not sep(e[-2]):
                    raise Fail(124, e[-2].pos, e[-2].length)
                if len(e) != 3:
                    raise Fail(124, fn.pos, fn.length)
                first = e[0]
                if code == 24 and first.type != TEXT:
                    raise Fail(111, first.pos, first.length)
                if code == 27 and first.type != NUMBER:
                    raise Fail(110, first.pos, first.length)
                fn.args = [first, second]
                fn.type, fn.depth = (NUMBER if code == 24 else TEXT), 0
            self.emit(fn, stack)
            return
        a = stack.pop()
        fn.args = [a]
        err = lambda c: Fail(c, fn.pos, fn.length)
        if code == 0:
            fn.type = NUMBER
        elif code in (2, 5, 19):
            if not single(a, NUMBER):
                raise err(110)
            fn.type = NUMBER
        elif code in (4, 20, 21, 25):
            if not single(a, TEXT):
                raise err(111)
            fn.type = NUMBER
        elif code in (15, 16):
            if not single(a, DATE):
                raise err(112)
            fn.type = TEXT
        elif code in (17, 18):
            if a.type != NUMBER:
                raise err(110)
            fn.type = NUMBER
        else:
            if not single(a, DATE):
                raise err(112)
            fn.type = NUMBER
        fn.depth = 0
        self.emit(fn, stack)

    def match(self, k, end, kind):
        depth = 0
        for j in range(k, end):
            t = self.toks[j]
            if t.kind == kind:
                depth += 1 if t.code == 0 else -1
                if depth == 0:
                    return j
        return None

    def group(self, k, close, fn_holder, stack, depth):
        t = self.toks[k]
        if depth + 1 > 256:
            raise Fail(128, t.pos, t.length)
        inner = []
        self.parse(k + 1, close, inner, depth + 1)
        if fn_holder is not None and fn_holder[0] is not None:
            fn, fn_holder[0] = fn_holder[0], None
            self.apply(fn, inner)
        if len(inner) != 1:
            raise Fail(104, t.pos, t.length)
        stack.append(inner[0])

    def parse(self, first, end, stack, depth):
        slots = [None] * 4
        fn = [None]
        operand = True
        k = first
        while k < end:
            t = self.toks[k]
            if operand:
                if t.kind == 0:
                    if t.code != 0:
                        raise Fail(102, t.pos, t.length)
                    close = self.match(k, end, 0)
                    if close is None:
                        raise Fail(103, t.pos, t.length)
                    self.group(k, close, fn, stack, depth)
                    k = close
                    operand = False
                elif t.kind in (1, 2, 12, 9):
                    raise Fail(101, t.pos, t.length)
                elif t.kind == 16:
                    raise Fail(106, t.pos, t.length)
                elif t.kind in (3, 6, 7, 10, 8, 4):
                    if t.kind in (3, 6):
                        t.type, t.depth = NUMBER, 0
                    elif t.kind == 7:
                        t.type, t.depth = DATE, 0
                    elif t.kind == 10:
                        t.type, t.depth = TEXT, 0
                    elif t.kind == 8:
                        t.type, t.depth = NUMBER, 1
                    else:
                        kind = self.study.questions[int(t.code)]["kind"]
                        typ = {"numeric": (NUMBER, 0), "single": (NUMBER, 0), "multiple": (NUMBER, 1),
                               "date": (DATE, 0), "text": (TEXT, 0)}.get(kind)
                        if typ is None:
                            raise Fail(126, t.pos, t.length)
                        t.type, t.depth = typ
                    self.emit(t, stack)
                    operand = False
                    f, fn[0] = fn[0], None
                    self.apply(f, stack)
                elif t.kind == 11:
                    if fn[0] is not None:
                        raise Fail(105, t.pos, t.length)
                    fn[0] = t
            else:
                if t.kind == 0:
                    raise Fail(102, t.pos, t.length)
                elif t.kind == 1:
                    self.reduce_to(slots, 2, stack)
                    slots[2] = t
                    operand = True
                elif t.kind == 2:
                    s = 0 if t.code in (2, 3, 5) else 1
                    self.reduce_to(slots, s, stack)
                    slots[s] = t
                    operand = True
                elif t.kind == 12:
                    self.reduce_to(slots, 3, stack)
                    slots[3] = t
                    operand = True
                elif t.kind == 16:
                    self.reduce_to(slots, 3, stack)
                    t.type, t.depth = NONE, 1
                    self.emit(t, stack)
                    operand = True
                elif t.kind == 3:
                    if not t.code < 0:
                        raise Fail(106, t.pos, t.length)
                    self.reduce_to(slots, 1, stack)
                    minus = Tok(2, 1, t.pos, t.length)
                    slots[1] = minus
                    t.code = -t.code
                    t.type, t.depth = NUMBER, 0
                    self.emit(t, stack)
                elif t.kind in (4, 6, 7, 8, 10, 11):
                    raise Fail(106, t.pos, t.length)
                elif t.kind == 9:
                    if t.code != 0:
                        raise Fail(107, t.pos, t.length)
                    close = self.match(k, end, 9)
                    if close is None:
                        raise Fail(108, t.pos, t.length)
                    self.group(k, close, None, stack, depth)
                    index = stack.pop()
                    if not stack:
                        raise Fail(109, t.pos, t.length)
                    value = stack.pop()
                    if not single(index, NUMBER):
                        raise Fail(121, t.pos, t.length)
                    if value.depth < 1:
                        raise Fail(122, t.pos, t.length)
                    t.args = [value, index]
                    t.type, t.depth = value.type, value.depth - 1
                    self.emit(t, stack)
                    k = close
            k += 1
        self.reduce_to(slots, 3, stack)


def g(v):
    return "%g" % v


def value_text(v):
    typ, depth, x = v
    if typ == NONE:
        return ""
    if depth == 1:
        return "{" + "".join(g(e) + " " for e in x) + "}"
    if typ == NUMBER:
        return g(x)
    if typ == TEXT:
        return x
    return format_date(x)


NOVALUE = (NONE, 0, None)


def elements(v):
    return list(v[2]) if v[1] == 1 else [v[2]]


def included(a, b):
    return all(x in b for x in a)


def to_double(text):
    """The leading number of a text, '.' as mark."""
    t = text.lstrip(" \t\n\r\f\v")
    best = 0.0
    for j in range(len(t), 0, -1):
        piece = t[:j]
        if piece.strip() != piece or "_" in piece:
            continue
        if any(ch.isalpha() and ch not in "eE" for ch in piece):
            continue
        try:
            return float(piece)
        except ValueError:
            pass
    return best


def tokens_long(text):
    out = []
    for piece in text.split(","):
        v = is_long(piece)
        if v is not None:
            out.append(v)
    return out


def whole(x):
    t = math.trunc(x) if math.isfinite(x) else (x if not math.isnan(x) else -2**31)
    return float(max(-2**31, min(2**31 - 1, t)))


def cond_run(code, study):
    results = []
    for j in range(study.interviews):
        vals = {}
        for it in code:
            vals[id(it)] = cond_step(it, vals, study, j)
        results.append(value_text(vals[id(code[-1])]))
    return results


def has(v):
    return v[0] != NONE


def cond_equal(l, r):
    if not has(l) or not has(r) or l[0] != r[0]:
        return False
    if l[1] == 1 or r[1] == 1:
        if l[0] != NUMBER:
            return False
        a, b = elements(l), elements(r)
        return included(a, b) and included(b, a)
    return l[2] == r[2]


def cond_less(l, r, or_equal):
    if not has(l) or not has(r) or l[0] != r[0]:
        return False
    if l[1] == 1 or r[1] == 1:
        if l[0] != NUMBER:
            return False
        return included(elements(l), elements(r))
    if l[0] == TEXT:
        a, b = l[2].encode(), r[2].encode()
        return a <= b if or_equal else a < b
    return l[2] <= r[2] if or_equal else l[2] < r[2]


def cond_step(it, vals, study, j):
    arg = lambda k: vals[id(it.args[k])]
    k = it.kind
    if k == 3:
        return (NUMBER, 0, it.code)
    if k == 10:
        return (TEXT, 0, it.text)
    if k == 7:
        return (DATE, 0, it.code)
    if k == 8:
        return (NUMBER, 1, [float(x) for x in it.text.split(";")])
    if k == 16:
        return NOVALUE
    if k in (4, 6):
        q = study.questions[int(it.code)]
        if q["kind"] in ("single", "multiple"):
            rows = q["answers"]
            if j >= len(rows):
                return NOVALUE
            width = 1 if q["kind"] == "single" else max([1] + [len(r) for r in rows])
            row = (rows[j] + [-5] * width)[:width]
            if k == 6:
                return (NUMBER, 0, 1.0 if any(c + 1 == int(it.text) for c in row) else 0.0)
            if width == 1:
                return (NUMBER, 0, float(row[0] + 1))
            return (NUMBER, 1, [float(c + 1) for c in row if c != -5])
        if k == 4 and q["kind"] == "numeric" and j < len(q["values"]):
            return (NUMBER, 0, q["values"][j])
        return NOVALUE
    if k == 2:
        l, r = arg(0), arg(1)
        if not has(l) or not has(r):
            return NOVALUE
        code = it.code
        if (l[0] == TEXT and l[1] == 0) or (r[0] == TEXT and r[1] == 0):
            return (TEXT, 0, value_text(l) + value_text(r)) if code == 0 else NOVALUE
        nums = l[0] == NUMBER and r[0] == NUMBER
        if l[1] == 1 or r[1] == 1 or code == 4:
            if not nums or code in (2, 3, 5):
                return NOVALUE
            a, b = elements(l), elements(r)
            if code == 0:
                out = list(a)
                for x in b:
                    if x not in out:
                        out.append(x)
            elif code == 1:
                out = list(a)
                for x in b:
                    if x in out:
                        out.remove(x)
            else:
                out = [x for x in a if x in b]
            return (NUMBER, 1, out)
        a, b = l[2], r[2]
        if code == 0:
            if nums:
                return (NUMBER, 0, a + b)
            if (l[0] == DATE) != (r[0] == DATE):
                return (DATE, 0, a + b)
        elif code == 1:
            if nums or (l[0] == DATE and r[0] == DATE):
                return (NUMBER, 0, a - b)
            if l[0] == DATE and r[0] == NUMBER:
                return (DATE, 0, a - b)
        elif code == 2 and nums:
            return (NUMBER, 0, a * b)
        elif code == 3 and nums and b != 0:
            return (NUMBER, 0, a / b)
        elif code == 5 and nums and math.trunc(b) != 0:
            x, y = math.trunc(a), math.trunc(b)
            rest = abs(x) % abs(y)
            return (NUMBER, 0, float(-rest if x < 0 else rest))
        return NOVALUE
    if k == 1:
        l, r = arg(0), arg(1)
        c = it.code
        b = (cond_equal(l, r) if c == 0 else not cond_equal(l, r) if c == 1 else cond_less(l, r, False) if c == 2
             else cond_less(l, r, True) if c == 3 else cond_less(r, l, False) if c == 4 else cond_less(r, l, True))
        return (NUMBER, 0, 1.0 if b else 0.0)
    if k == 12:
        l, r = arg(0), arg(1)
        if not (l[0] == NUMBER and l[1] == 0 and r[0] == NUMBER and r[1] == 0):
            return NOVALUE
        b = (l[2] != 0 and r[2] != 0) if it.code == 0 else (l[2] != 0 or r[2] != 0)
        return (NUMBER, 0, 1.0 if b else 0.0)
    if k == 9:
        s, i = arg(0), arg(1)
        if not (i[0] == NUMBER and i[1] == 0) or s[1] != 1 or s[0] == NONE:
            return NOVALUE
        at = math.trunc(i[2])
        return (NUMBER, 0, s[2][at - 1]) if 1 <= at <= len(s[2]) else NOVALUE
    # Functions.
    code = it.code
    if code == 26:
        n = arg(0)
        choices = len(it.args) - 1
        pick = choices
        if n[0] == NUMBER and n[1] == 0 and 1 <= math.trunc(n[2]) <= choices:
            pick = math.trunc(n[2])
        return arg(pick)
    a = arg(0)
    sn = a[0] == NUMBER and a[1] == 0
    st = a[0] == TEXT and a[1] == 0
    sd = a[0] == DATE and a[1] == 0
    if code == 0:
        return (NUMBER, 0, float(len(a[2])) if a[1] == 1 else 0.0)
    if code == 2:
        return (NUMBER, 0, 1.0 if a[2] == 0 else 0.0) if sn else NOVALUE
    if code == 4:
        return (NUMBER, 0, 1.0 if parse_date_time(a[2]) is not None else 0.0) if st else NOVALUE
    if code == 5:
        return (NUMBER, 0, whole(a[2])) if sn else NOVALUE
    if code in (7, 8, 9, 10, 11, 12, 13, 15, 16):
        parts = split_date(a[2]) if sd else None
        if parts is None:
            return NOVALUE
        d, h, m, s = parts
        weekday = (d.weekday() + 1) % 7 + 1
        table = {7: weekday, 8: d.year, 9: d.month, 10: d.day, 11: h, 12: m, 13: s}
        if code in table:
            return (NUMBER, 0, float(table[code]))
        return (TEXT, 0, WEEKDAYS[d.weekday()] if code == 15 else MONTHS[d.month - 1])
    if code in (17, 18):
        xs = [x for x in elements(a) if x != MISSING] if a[0] == NUMBER else []
        total = sum(xs) if xs else 0.0
        return (NUMBER, 0, total if code == 17 else (total / len(xs) if xs else 0.0))
    if code == 19:
        return (NUMBER, 0, 0.0 if a[2] == MISSING else a[2]) if sn else NOVALUE
    if code == 20:
        if not st:
            return NOVALUE
        parts = a[2].split("@")
        return (NUMBER, 0, 1.0 if len(parts) == 2 and "." in parts[1] else 0.0)
    if code == 21:
        return (NUMBER, 0, float(len(a[2].encode()))) if st else NOVALUE
    if code == 25:
        return (NUMBER, 0, to_double(value_text(a)))
    if code == 24:
        n = arg(1)
        value = 0.0
        if st and n[0] == NUMBER and n[1] == 0:
            numbers = tokens_long(a[2])
            at = math.trunc(n[2])
            if 1 <= at <= len(numbers):
                value = float(numbers[at - 1])
        return (NUMBER, 0, value)
    if code == 27:
        d = arg(1)
        if not sn:
            return NOVALUE
        decimals = int(max(-1.0, min(100.0, whole(d[2])))) if (d[0] == NUMBER and d[1] == 0) else 0
        if decimals < 0:
            decimals = 6
        return (TEXT, 0, "%.*f" % (decimals, a[2]))
    return NOVALUE


def parse_date_time(text):
    t = text.strip(" ")
    if " " in t:
        head, _, tail = t.partition(" ")
        day = parse_date(head)
        time = parse_time(tail.strip(" "))
        return None if day is None or time is None else day + time
    return parse_date(t)


def cond_compile_and_run(text, study):
    try:
        toks = cond_tokenize(text, study)
        parser = CondParser(toks, study)
        stack = []
        parser.parse(0, len(toks), stack, 0)
    except Fail as f:
        return ("err", f.code, f.pos, f.length)
    if len(stack) != 1:
        return ("err", 0 if not stack else 123, 0, chars(text))
    return ("ok", cond_run(parser.code, study))


# ---- Expressions ---------------------------------------------------------------

EX_KEYWORDS = [
    ("VRAI", 6, 1), ("TRUE", 6, 1), ("THEN", 17, 0), ("TAILLE", 15, 7), ("SQR", 15, 5), ("SIZE", 15, 7),
    ("SINONSI", 19, 0), ("SINON", 18, 0), ("SIN", 15, 6), ("SI", 16, 0), ("RAC", 15, 5), ("OU", 11, 2),
    ("OTHER", 6, -3), ("OR", 11, 2), ("NR", 6, MISSING), ("NI", 6, NOT_ASKED), ("NA", 6, NOT_ASKED),
    ("LOG", 15, 3), ("LN", 15, 4), ("INT", 15, 9), ("IF", 16, 0), ("FINSI", 20, 0), ("FAUX", 6, 0),
    ("FALSE", 6, 0), ("EXP", 15, 2), ("ET", 11, 1), ("ENTIER", 15, 9), ("ENDIF", 20, 0), ("ELSEIF", 19, 0),
    ("ELSE", 18, 0), ("DK", 6, MISSING), ("CVNRNI", 15, 8), ("CVDKNA", 15, 8), ("COS", 15, 1),
    ("AUTRE", 6, -3), ("AND", 11, 1), ("ALORS", 17, 0),
]


class ExFail(Exception):
    def __init__(self, message, pos, length):
        super().__init__(message)
        self.message, self.pos, self.length = message, pos, length


def ex_tokenize(text, study):
    if not text:
        raise ExFail(63209, 0, 0)
    toks, i, n = [], 0, len(text)
    simple = {"(": (1, 0), ")": (2, 0), "*": (10, 9), "+": (10, 7), "/": (10, 10), "=": (9, 1)}
    digit = lambda ch: ch.isdigit() and ch.isascii()
    while i < n:
        c = text[i]
        if c in " \t\r\n":
            i += 1
        elif c in simple:
            toks.append((*simple[c], i, 1))
            i += 1
        elif c == "<":
            nxt = text[i + 1:i + 2]
            v, ln = (3, 2) if nxt == "=" else (2, 2) if nxt == ">" else (4, 1)
            toks.append((9, v, i, ln))
            i += ln
        elif c == ">":
            v, ln = (6, 2) if text[i + 1:i + 2] == "=" else (5, 1)
            toks.append((9, v, i, ln))
            i += ln
        elif c == "-" and not digit(text[i + 1:i + 2] or "x"):
            toks.append((10, 8, i, 1))
            i += 1
        elif c in "-.," or digit(c):
            j = i + 1
            while j < n and (text[j] in ".," or digit(text[j])):
                j += 1
            piece = text[i:j]
            try:
                if piece.count(",") + piece.count(".") > 1:
                    raise ValueError
                value = float(piece.replace(",", "."))
            except ValueError:
                raise ExFail(63186, i + 1, j - i)
            toks.append((6, value, i, j - i))
            i = j
        elif c == "?":
            if text[i + 1:i + 2] != "?":
                raise ExFail(63187, i + 1, 1)
            j = text.find("??", i + 2)
            if j < 0:
                raise ExFail(63188, i + 1, 2)
            if text[j + 2:j + 3] == "?":
                j += 1
            name, end = text[i + 2:j], j + 2
            q = study.find(name)
            if q is None:
                raise ExFail(63189, i + 1, end - i)
            kind = study.questions[q]["kind"]
            if kind == "numeric":
                toks.append((21, q, i, end - i))
            elif kind == "single":
                toks.append((22, q, i, end - i))
            elif kind == "multiple":
                toks.append((23, q, i, end - i))
            else:
                raise ExFail(63190, i + 1, end - i)
            i = end
        else:
            for word, kind, value in EX_KEYWORDS:
                if text[i:i + len(word)].upper() == word and text[i:i + len(word)].isascii():
                    toks.append((kind, value, i, len(word)))
                    i += len(word)
                    break
            else:
                raise ExFail(63187, i + 1, 1)
    return toks


class ExCheck:
    def __init__(self, toks):
        self.t = toks

    def fail(self, message, k):
        raise ExFail(message, self.t[k][2] + 1, self.t[k][3])

    def match(self, k, end, open_kind, close_kind):
        depth = 0
        for j in range(k, end):
            if self.t[j][0] == open_kind:
                depth += 1
            elif self.t[j][0] == close_kind:
                depth -= 1
                if depth == 0:
                    return j
        return None

    def markers(self, at, end_if):
        out, k = [], at + 1
        while k < end_if:
            kind = self.t[k][0]
            if kind == 16:
                k = self.match(k, end_if, 16, 20)
            elif kind == 1:
                m = self.match(k, end_if, 1, 2)
                if m is not None:
                    k = m
            elif kind in (17, 18, 19):
                out.append(k)
            k += 1
        return out

    def range(self, first, end, if_allowed, depth, anchor):
        if first >= end:
            self.fail(63187, anchor)
        operand = True
        function = None
        pending_op = None
        chain = 0
        pending_cmp = None
        logic_used = 0
        pending_logic = None
        arith = cmp_left = logic_left = 0
        k = first
        while k < end:
            kind, value = self.t[k][0], self.t[k][1]
            if operand:
                got = None
                if kind == 1:
                    if depth + 1 > 200:
                        self.fail(63191, k)
                    close = self.match(k, end, 1, 2)
                    if close is None:
                        self.fail(63192, k)
                    got = self.range(k + 1, close, True, depth + 1, k)
                    k = close
                elif kind == 2:
                    self.fail(63193, k)
                elif kind == 9:
                    self.fail(63200, k)
                elif kind == 10:
                    self.fail(63201, k)
                elif kind == 11:
                    self.fail(63202, k)
                elif kind in (17, 18, 19, 20):
                    self.fail(63198, k)
                elif kind in (6, 21, 22):
                    got = 6
                elif kind == 23:
                    got = 106
                elif kind == 15:
                    if function is not None:
                        self.fail(63199, k)
                    function = k
                elif kind == 16:
                    if k != first or not if_allowed:
                        self.fail(63194, k)
                    if depth + 1 > 200:
                        self.fail(63191, k)
                    close = self.match(k, end, 16, 20)
                    if close is None:
                        self.fail(63195, k)
                    got = self.if_block(k, close, depth + 1)
                    k = close
                if got is not None:
                    if function is not None:
                        got, function = 6, None
                    if pending_op is not None:
                        op = self.t[pending_op][1]
                        if op in (7, 8):
                            arith = 6 if arith == 6 and got == 6 else 106
                        else:
                            if not (arith == 6 and got == 6):
                                self.fail(63205 if op == 9 else 63206, pending_op)
                            arith = 6
                    else:
                        arith = got
                    operand = False
            else:
                if kind in (1, 2):
                    self.fail(63193, k)
                elif kind == 10:
                    if chain and chain != value:
                        self.fail(63199, k)
                    chain, pending_op, operand = value, k, True
                elif kind == 9:
                    if pending_cmp is not None:
                        self.fail(63199, k)
                    cmp_left, chain, pending_op = arith, 0, None
                    pending_cmp, operand = k, True
                elif kind == 11:
                    if logic_used and logic_used != value:
                        self.fail(63199, k)
                    y = 6 if pending_cmp is not None else arith
                    if pending_logic is not None and not (logic_left == 6 and y == 6):
                        self.fail(63208, pending_logic)
                    logic_left = 6 if pending_logic is not None else y
                    chain, pending_op, pending_cmp = 0, None, None
                    logic_used, pending_logic, operand = value, k, True
                else:
                    self.fail(63198, k)
            k += 1
        if operand:
            self.fail(63201, end - 1)
        y = 6 if pending_cmp is not None else arith
        if pending_logic is not None:
            if not (logic_left == 6 and y == 6):
                self.fail(63208, pending_logic)
            return 6
        return y

    def if_block(self, at, end_if, depth):
        ms = self.markers(at, end_if)
        m, start, owner, typ = 0, at + 1, at, None
        while True:
            if m >= len(ms) or self.t[ms[m]][0] != 17:
                self.fail(63196, owner)
            self.range(start, ms[m], False, depth, owner)
            then = ms[m]
            m += 1
            stop = ms[m] if m < len(ms) else end_if
            t = self.range(then + 1, stop, True, depth, then)
            typ = t if typ is None else typ
            if m >= len(ms):
                return typ
            nxt = ms[m]
            m += 1
            if self.t[nxt][0] == 19:
                owner, start = nxt, nxt + 1
                continue
            if self.t[nxt][0] != 18:
                self.fail(63198, nxt)
            stop = ms[m] if m < len(ms) else end_if
            self.range(nxt + 1, stop, True, depth, nxt)
            if m < len(ms):
                self.fail(63197 if self.t[ms[m]][0] == 18 else 63198, ms[m])
            return typ


def ex_missing(x):
    return x == MISSING or x == NOT_ASKED


# Values: None (no value), float, or list (a set).
def ex_arith(op, l, r):
    if l is None or r is None:
        return None
    if (not isinstance(l, list) and ex_missing(l)) or (not isinstance(r, list) and ex_missing(r)):
        return MISSING
    if isinstance(l, list) or isinstance(r, list):
        a = l if isinstance(l, list) else [l]
        b = r if isinstance(r, list) else [r]
        if op == 7:
            out = list(a)
            for x in b:
                if x not in out:
                    out.append(x)
            return out
        if op == 8:
            out = list(a)
            for x in b:
                if x in out:
                    out.remove(x)
            return out
        return None
    if op == 7:
        return l + r
    if op == 8:
        return l - r
    if op == 9:
        return l * r
    return None if r == 0 else l / r


def ex_compare(op, l, r):
    def eq(a, b):
        if a is None or b is None:
            return False
        if isinstance(a, list) or isinstance(b, list):
            a = a if isinstance(a, list) else [a]
            b = b if isinstance(b, list) else [b]
            return included(a, b) and included(b, a)
        return a == b

    def less(a, b, or_equal):
        if a is None or b is None:
            return False
        if isinstance(a, list) or isinstance(b, list):
            return included(a if isinstance(a, list) else [a], b if isinstance(b, list) else [b])
        return a <= b if or_equal else a < b

    b = {1: lambda: eq(l, r), 2: lambda: not eq(l, r), 3: lambda: less(l, r, True), 4: lambda: less(l, r, False),
         5: lambda: less(r, l, False), 6: lambda: less(r, l, True)}[op]()
    return 1.0 if b else 0.0


def ex_logic(op, l, r):
    if l is None or r is None or isinstance(l, list) or isinstance(r, list):
        return None
    return 1.0 if ((l != 0 and r != 0) if op == 1 else (l != 0 or r != 0)) else 0.0


def ex_function(f, v):
    if v is None:
        return None
    if f == 7:
        return float(len(v)) if isinstance(v, list) else 0.0
    if isinstance(v, list):
        return None
    if ex_missing(v):
        return 0.0 if f == 8 else MISSING
    try:
        if f == 1:
            return math.cos(v)
        if f == 6:
            return math.sin(v)
        if f == 2:
            return math.exp(v)
    except OverflowError:
        return math.inf
    if f == 3:
        return math.log10(v) if v > 0 else MISSING
    if f == 4:
        return math.log(v) if v > 0 else MISSING
    if f == 5:
        return MISSING if v < 0 else math.sqrt(v)
    if f == 8:
        return v
    return whole(v)


class ExEval:
    def __init__(self, toks, study, checker):
        self.t, self.study, self.c = toks, study, checker

    def question(self, k, j):
        kind, q = self.t[k][0], self.study.questions[int(self.t[k][1])]
        if kind == 21:
            return q["values"][j] if j < len(q["values"]) else None
        rows = q["answers"]
        if j >= len(rows):
            return None
        width = 1 if q["kind"] == "single" else max([1] + [len(r) for r in rows])
        row = (rows[j] + [-5] * width)[:width]
        if kind == 22:
            return float(row[0] + 1)
        return [float(c + 1) for c in row if c not in (-5, -2) and 0 <= c < q["responses"]]

    def if_block(self, at, end_if, j):
        ms = self.c.markers(at, end_if)
        start = at + 1
        for m, marker in enumerate(ms):
            stop = ms[m + 1] if m + 1 < len(ms) else end_if
            if self.t[marker][0] == 17:
                cond = self.range(start, marker, j)
                if cond is not None and not isinstance(cond, list) and cond != 0:
                    return self.range(marker + 1, stop, j)
            elif self.t[marker][0] == 18:
                return self.range(marker + 1, stop, j)
            else:
                start = marker + 1
        return None

    def range(self, first, end, j):
        arith = cmp_left = logic = None
        op = cmp = lop = function = 0
        k = first
        while k < end:
            kind, value = self.t[k][0], self.t[k][1]
            v = "skip"
            if kind == 15:
                function = value
            elif kind == 10:
                op = value
            elif kind == 9:
                cmp_left, arith, op, cmp = arith, None, 0, value
            elif kind == 11:
                y = ex_compare(cmp, cmp_left, arith) if cmp else arith
                logic = ex_logic(lop, logic, y) if lop else y
                arith, op, cmp, lop = None, 0, 0, value
            elif kind == 1:
                close = self.c.match(k, end, 1, 2)
                v = self.range(k + 1, close, j)
                k = close
            elif kind == 16:
                close = self.c.match(k, end, 16, 20)
                v = self.if_block(k, close, j)
                k = close
            elif kind == 6:
                v = value
            elif kind in (21, 22, 23):
                v = self.question(k, j)
            if v != "skip":
                if function:
                    v, function = ex_function(function, v), 0
                arith = ex_arith(op, arith, v) if op else v
            k += 1
        y = ex_compare(cmp, cmp_left, arith) if cmp else arith
        return ex_logic(lop, logic, y) if lop else y


def ex_compute(text, study):
    try:
        toks = ex_tokenize(text, study)
        if not toks:
            raise ExFail(63209, 0, 0)
        checker = ExCheck(toks)
        checker.range(0, len(toks), True, 0, 0)
    except ExFail as f:
        return ("err", f.message, f.pos, f.length)
    ev = ExEval(toks, study, checker)
    out = []
    for j in range(study.interviews):
        v = ev.range(0, len(toks), j)
        out.append(MISSING if v is None or isinstance(v, list) or not math.isfinite(v) else v)
    return ("ok", out)


# ---- Random studies and scripts --------------------------------------------

NAMES = ["AGE", "S", "M", "N2", "D", "T", "O", "A:B", "Q?"]


def random_study(rng):
    s = Study(rng.randint(0, 12))
    kinds = ["numeric", "single", "multiple", "numeric", "date", "text", "open", "numeric", "single"]
    for name, kind in zip(NAMES, kinds):
        q = {"name": name, "kind": kind, "responses": rng.randint(2, 5) if kind in ("single", "multiple") else 0,
             "values": [], "answers": []}
        rows = s.interviews if rng.random() < 0.9 else max(0, s.interviews - 1)
        for _ in range(rows):
            if kind == "numeric":
                q["values"].append(rng.choice([MISSING, NOT_ASKED, 0.0, 1.0, 2.5, -3.0, 35.0,
                                               float(rng.randint(-50, 100)), rng.uniform(-10, 10)]))
            elif kind == "single":
                q["answers"].append([rng.choice([-5] + list(range(q["responses"])))])
            elif kind == "multiple":
                q["answers"].append(rng.sample(range(q["responses"]), rng.randint(0, q["responses"])) +
                                    ([-2] if rng.random() < 0.1 else []))
        s.questions.append(q)
    return s


def kw(rng, english, french=None):
    word = french if french and rng.random() < 0.4 else english
    return "".join(ch.lower() if rng.random() < 0.2 else ch for ch in word)


def rand_date(rng):
    return "#%d/%d/%d#" % (rng.randint(1, 28), rng.randint(1, 12), rng.randint(1990, 2030))


class CondGen:
    def __init__(self, rng):
        self.rng = rng

    def num(self, d):
        r = self.rng
        if d <= 0 or r.random() < 0.3:
            return r.choice([str(r.randint(0, 60)), "%.2f" % r.uniform(0, 9), "??AGE??", "??S??", "??N2??",
                             "??A:B??", "??S:%d??" % r.randint(1, 2), "??M:%d??" % r.randint(1, 2),
                             kw(r, "TRUE", "VRAI"), kw(r, "FALSE", "FAUX"), "-%d" % r.randint(1, 9), "??Q???"])
        choice = r.randint(0, 16)
        if choice < 5:
            op = r.choice(["+", "-", "*", "/", " " + kw(r, "MOD") + " "])
            sep = "" if op == "-" and r.random() < 0.3 else " "
            return self.num(d - 1) + sep + op + sep + self.num(d - 1)
        if choice == 5:
            return "(" + self.num(d - 1) + ")"
        if choice == 6:
            return self.num(d - 1) + " " + r.choice(["=", "<>", "<", "<=", ">", ">="]) + " " + self.num(d - 1)
        if choice == 7:
            return self.num(d - 1) + " " + kw(r, r.choice(["AND", "OR"])) + " " + self.num(d - 1)
        if choice == 8:
            return self.set(d - 1) + " " + r.choice(["=", "<", kw(r, "IN"), kw(r, "ISINCLUDEDIN", "ESTINCLUSDANS"),
                                                     ">=", "<>"]) + " " + self.set(d - 1)
        if choice == 9:
            return kw(r, r.choice(["SIZE", "SUM", "AVG"]), r.choice(["TAILLE", "SOMME", "MOY"])) + "(" + \
                self.set(d - 1) + ")"
        if choice == 10:
            return kw(r, r.choice(["INT", "NOT", "CVDKNA"]), r.choice(["ENTIER", "NON", "CVNRNI"])) + " (" + \
                self.num(d - 1) + ")"
        if choice == 11:
            return self.set(d - 1) + "[" + self.num(d - 1) + "]"
        if choice == 12:
            return kw(r, r.choice(["YEAR", "MONTH", "DAY", "WEEKDAY", "HOUR", "MINUTE", "SECOND"])) + " " + \
                self.date(d - 1)
        if choice == 13:
            return kw(r, r.choice(["LEN", "ISEMAIL", "ISDATE", "VAL"])) + "(" + self.text(d - 1) + ")"
        if choice == 14:
            return kw(r, "GETPARAMETER") + "(\"%d,%d,x,%d\", %s)" % (r.randint(0, 9), r.randint(0, 9),
                                                                     r.randint(0, 9), self.num(d - 1))
        if choice == 15:
            return kw(r, "ON") + "(" + ", ".join([self.num(d - 1)] + [self.num(d - 1) for _ in range(r.randint(1, 3))]) + ")"
        return self.date(d - 1) + " - " + self.date(d - 1)

    def set(self, d):
        r = self.rng
        if d <= 0 or r.random() < 0.4:
            parts = []
            for _ in range(r.randint(1, 3)):
                a = r.randint(0 if r.random() < 0.3 else 1, 6)
                parts.append("%d%s%d" % (a, r.choice([" to ", "TO", "To"]), a + r.randint(0, 3)) if r.random() < 0.3
                             else str(a))
            return r.choice(["{" + ";".join(parts) + "}", "??M??", "??M??"])
        return self.set(d - 1) + " " + r.choice(["+", "-", "|", kw(r, "UNION"), kw(r, "INTERSECTION")]) + " " + \
            r.choice([self.set(d - 1), self.num(0)])

    def text(self, d):
        r = self.rng
        if d <= 0 or r.random() < 0.4:
            return r.choice(['"a@b.c"', '"abc"', '"12.5kg"', '"31/12/2009"', '"é"', '""', '"1,2,3"'])
        if r.random() < 0.5:
            return self.text(d - 1) + " + " + r.choice([self.num(d - 1), self.text(d - 1)])
        if r.random() < 0.5:
            return kw(r, "FORMAT") + "(" + self.num(d - 1) + ", " + str(r.randint(0, 4)) + ")"
        return kw(r, r.choice(["WEEKDAYASSTRING", "MONTHASSTRING"])) + "(" + self.date(d - 1) + ")"

    def date(self, d):
        r = self.rng
        if d <= 0 or r.random() < 0.5:
            return r.choice([rand_date(r), "&%d:%02d&" % (r.randint(0, 23), r.randint(0, 59)), "??D??"])
        return "(" + self.date(d - 1) + " " + r.choice(["+", "-"]) + " " + str(r.randint(0, 40)) + ")"

    def script(self):
        r = self.rng
        gen = r.choice([self.num, self.num, self.num, self.set, self.text, self.date])
        s = gen(r.randint(0, 4))
        if r.random() < 0.25:
            s = mistake(r, s, ["x", "?", "??NOPE??", "#hello#", "{0}", "{5TO3}", "(", ")", "[", "]", ",", "&25:00&",
                               "\"", "{", "1..2", "??T??", "??O??", "ORDER", "??S:9??", "??AGE:1??", " 5 "])
        return s


def mistake(r, s, pieces):
    at = r.randint(0, len(s))
    what = r.random()
    if what < 0.4:
        return s[:at] + r.choice(pieces) + s[at:]
    if what < 0.7 and s:
        return s[:at] + s[at + 1:]
    return s + " " + r.choice(pieces)


class ExGen:
    def __init__(self, rng):
        self.rng = rng

    def operand(self, d):
        r = self.rng
        if d <= 0 or r.random() < 0.35:
            return r.choice([str(r.randint(0, 50)), "%.2f" % r.uniform(0, 5), "1,5", "??AGE??", "??S??", "??N2??",
                             "??A:B??", "??M??" if r.random() < 0.3 else "??S??", "??Q???", kw(r, "NR", "DK"), kw(r, "NI", "NA"),
                             kw(r, "OTHER", "AUTRE"), kw(r, "TRUE", "VRAI"), kw(r, "FALSE", "FAUX"), "-2", "0"])
        c = r.randint(0, 4)
        if c == 0:
            return "(" + self.expr(d - 1) + ")"
        if c == 1:
            return kw(r, r.choice(["COS", "EXP", "LOG", "LN", "SQR", "SIN", "SIZE", "CVDKNA", "INT"]),
                      r.choice(["RAC", "TAILLE", "CVNRNI", "ENTIER"])) + "(" + self.expr(d - 1) + ")"
        if c == 2:
            return "(" + self.if_block(d - 1) + ")" if r.random() < 0.9 else self.if_block(d - 1)
        return "(" + self.expr(d - 1) + ")"

    def chain(self, d, ops):
        r = self.rng
        op = r.choice(ops)
        n = r.randint(1, 3)
        return (" " + op + " ").join(self.operand(d) for _ in range(n))

    def comparison(self, d):
        r = self.rng
        s = self.chain(d, ["+", "-", "*", "/"])
        if r.random() < 0.5:
            s += " " + r.choice(["=", "<>", "<", "<=", ">", ">="]) + " " + self.chain(d, ["+", "-", "*", "/"])
        return s

    def expr(self, d):
        r = self.rng
        n = r.randint(1, 3) if r.random() < 0.3 else 1
        op = kw(r, r.choice(["AND", "OR"]), r.choice(["ET", "OU"]))
        return (" " + op + " ").join(self.comparison(d) for _ in range(n))

    def if_block(self, d):
        r = self.rng
        s = kw(r, "IF", "SI") + " " + self.comparison(d) + " " + kw(r, "THEN", "ALORS") + " " + self.expr(d)
        for _ in range(r.randint(0, 2)):
            s += " " + kw(r, "ELSEIF", "SINONSI") + " " + self.comparison(d) + " " + kw(r, "THEN", "ALORS") + " " + \
                self.expr(d)
        if r.random() < 0.6:
            s += " " + kw(r, "ELSE", "SINON") + " " + self.expr(d)
        return s + " " + kw(r, "ENDIF", "FINSI")

    def script(self):
        r = self.rng
        s = self.expr(r.randint(0, 4)) if r.random() < 0.7 else self.if_block(r.randint(0, 3))
        if r.random() < 0.25:
            s = mistake(r, s, ["x", "?", "??NOPE??", "??T??", "(", ")", "1..2", "IF", "THEN", "ELSE", "ENDIF",
                               "+", "*", "=", "AND", "OR", "SQR", "1 2", "10-2", "é", "??Q1"])
        return s


# ---- Driver ------------------------------------------------------------------

def hexs(text):
    return text.encode().hex()


def study_lines(s):
    yield "study %d" % s.interviews
    for q in s.questions:
        yield "q %s %s %d" % (hexs(q["name"]), q["kind"], q["responses"])
        if q["kind"] == "numeric":
            yield "n " + " ".join(repr(v) for v in q["values"])
        for row in q["answers"]:
            yield "c " + (",".join(str(c) for c in row) if row else "-")


def read_qes_study(path, structure):
    """The answers of S, M and N from the survey's response table; the
    program gives only the questions' codes and their responses' codes."""
    import sqlite3
    interviews, questions = 0, []
    for line in open(structure):
        parts = line.split()
        if parts[0] == "interviews":
            interviews = int(parts[1])
        else:
            questions.append((parts[1], int(parts[2]), parts[3], [int(c) for c in parts[4:]]))
    db = sqlite3.connect(path)
    columns = [r[1] for r in db.execute("PRAGMA table_info([NUV Reponse1])")]
    rows = list(db.execute("SELECT * FROM [NUV Reponse1] ORDER BY Cle1"))
    s = Study(interviews)
    for name, code, kind, codes in questions:
        q = {"name": name, "kind": kind, "responses": len(codes), "values": [], "answers": []}
        fields = sorted((int(c.split(";")[1]), k) for k, c in enumerate(columns)
                        if c.split(";")[0] == str(code) and c.split(";")[1] != "0")
        status = columns.index("%d;0" % code)
        for row in rows:
            if kind in ("date", "text"):
                continue  # only closed and numeric answers enter the scripts
            if kind == "numeric":
                v = row[fields[0][1]]
                q["values"].append(float(v) if row[status] == 0 and v is not None else NOT_ASKED)
            else:
                # -2 fills the unused places; a record without any answer
                # holds the no-answer response (code -2 in the list).
                got = [codes.index(row[k]) for _, k in fields if row[k] not in (None, -2) and row[k] in codes]
                if not got:
                    got = [codes.index(-2) if -2 in codes else len(codes) - 1]
                q["answers"].append(got[:1] if kind == "single" else got)
        s.questions.append(q)
    return s


def qes_main(path, structure, seed):
    s = read_qes_study(path, structure)
    rng = random.Random(seed)
    names = {"??AGE??": "??N??", "??N2??": "??N??", "??A:B??": "??N??", "??Q???": "??N??"}
    out = []
    for _ in range(150):
        for lang, gen, run in (("C", CondGen(rng), cond_compile_and_run), ("E", ExGen(rng), ex_compute)):
            text = gen.script()
            for a, b in names.items():
                text = text.replace(a, b)
            want = run(text, s)
            if want[0] == "err":
                tail = "err %d %d %d" % want[1:]
            elif lang == "C":
                tail = "ok" + "".join(" x" + r.encode().hex() for r in want[1])
            else:
                tail = "ok" + "".join(" %.17g" % v for v in want[1])
            out.append("%s %s %s" % (lang, hexs(text) or "-", tail))
    print("\n".join(out))
    return 0


def main():
    if sys.argv[1] == "--qes":
        return qes_main(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    driver = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 84
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    rng = random.Random(seed)
    lines, expected = [], []
    for _ in range(rounds):
        s = random_study(rng)
        lines.extend(study_lines(s))
        cg, eg = CondGen(rng), ExGen(rng)
        for _ in range(25):
            text = cg.script()
            lines.append("C " + hexs(text))
            expected.append(("C", text, cond_compile_and_run(text, s)))
            text = eg.script()
            lines.append("E " + hexs(text))
            expected.append(("E", text, ex_compute(text, s)))
    out = subprocess.run([driver], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    got = out.stdout.splitlines()
    assert len(got) == len(expected), (len(got), len(expected))
    failures = 0
    counts = {"C ok": 0, "C err": 0, "E ok": 0, "E err": 0}
    for (lang, text, want), line in zip(expected, got):
        parts = line.split(" ")
        counts[lang + " " + want[0]] += 1
        if want[0] == "err":
            same = parts[0] == "err" and [int(x) for x in parts[1:]] == list(want[1:])
        elif parts[0] != "ok":
            same = False
        elif lang == "C":
            same = [bytes.fromhex(p[1:]).decode() for p in parts[1:]] == want[1]
        else:
            values = [float(p) for p in parts[1:]]
            same = len(values) == len(want[1]) and all(
                a == b or abs(a - b) <= 1e-12 * max(abs(a), abs(b)) for a, b in zip(values, want[1]))
        if not same:
            failures += 1
            if failures <= 20:
                print("MISMATCH %s %r\n  program: %s\n  oracle:  %r" % (lang, text, line[:300], want))
    print("compared", len(expected), "scripts:", counts)
    print("%d passed, %d failed" % (len(expected) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
