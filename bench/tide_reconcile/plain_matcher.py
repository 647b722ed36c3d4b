#!/usr/bin/env python3
"""The plain peer of Tide's reconciliation: reads two questionnaire files
with sqlite3 and matches the second's questions to the first's by shortcut,
short caption and long caption in turn, each exact first (case and outer
blanks aside), then by n-gram similarity above a threshold, best pairs
first; the responses of each matched pair by entry code, then short caption.

    plain_matcher.py CAMPAIGN.qes WAVE.qes [--language=1033] [--gram=3] [--threshold=0.95]

Prints how many questions and responses were matched and how many source
questions were left to add.
"""
import re
import sqlite3
import sys
from collections import defaultdict

CAPTION = re.compile(r'<(Short|Long)Caption Lang="(\d+)">(.*?)</\1Caption>', re.S)


def captions(xml, language):
    found = {"Short": "", "Long": ""}
    for kind, lang, text in CAPTION.findall(xml or ""):
        if lang == language:
            found[kind] = text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&amp;", "&")
    return found["Short"], found["Long"]


def read(path, language):
    db = sqlite3.connect(path)
    questions = []
    for code, shortcut, xml in db.execute(
            "select CodeQuestion, LibelleCourt, NuvDonnees from Questionnaire order by OrdreQuestion"):
        short, long_ = captions(xml, language)
        questions.append({"id": code, "shortcut": shortcut or "", "short": short, "long": long_, "responses": []})
    by_id = {q["id"]: q for q in questions}
    for question, code, entry, xml in db.execute(
            "select CodeQuestion, CodeModalite, CodeSaisie, NuvDonnees from Modalite order by CodeQuestion, OrdreModalite"):
        q = by_id.get(question)
        if q is not None:
            q["responses"].append({"id": code, "entry": entry or "", "short": captions(xml, language)[0]})
    db.close()
    return questions


def key(text):
    return text.strip().lower()


def grams(text, n):
    t = key(text)
    return {t[i:i + n] for i in range(max(len(t) - n + 1, 1))}


def pair(left, right, text, n, threshold, commit):
    """Pairs items of `left` with items of `right` whose texts are equal, then
    the rest by similarity above `threshold`, best first; each item once."""
    exact = defaultdict(list)
    for r in right:
        exact[key(text(r))].append(r)
    taken = set()
    rest = []
    for l in left:
        partners = exact.get(key(text(l)))
        while partners and id(partners[0]) in taken:
            partners.pop(0)
        if partners:
            r = partners.pop(0)
            taken.add(id(r))
            commit(l, r)
        else:
            rest.append(l)
    open_right = [r for r in right if id(r) not in taken]
    if not rest or not open_right or threshold >= 1:
        return
    # Prefix filtering: a pair above the threshold shares one of the rarest
    # few grams of either side, so only those are indexed and looked up.
    right_grams = [grams(text(r), n) for r in open_right]
    frequency = defaultdict(int)
    for g in right_grams:
        for x in g:
            frequency[x] += 1
    order = lambda g: sorted(g, key=lambda x: (frequency.get(x, 0), x))

    def prefix(g):
        need = int(threshold * len(g)) if len(g) else 0
        return order(g)[:max(len(g) - need + 1, 1)]

    index = defaultdict(list)
    for i, g in enumerate(right_grams):
        for x in prefix(g):
            index[x].append(i)
    candidates = []
    for li, l in enumerate(rest):
        g = grams(text(l), n)
        seen = set()
        for x in prefix(g):
            for i in index.get(x, ()):
                if i in seen:
                    continue
                seen.add(i)
                h = right_grams[i]
                score = 2 * len(g & h) / (len(g) + len(h))
                if score > threshold:
                    candidates.append((-score, li, i))
    candidates.sort()
    used_left, used_right = set(), set()
    for _, li, i in candidates:
        if li in used_left or i in used_right:
            continue
        used_left.add(li)
        used_right.add(i)
        commit(rest[li], open_right[i])


def main(argv):
    options = {"language": "1033", "gram": "3", "threshold": "0.95"}
    files = []
    for a in argv[1:]:
        if a.startswith("--") and "=" in a:
            name, value = a[2:].split("=", 1)
            options[name] = value
        else:
            files.append(a)
    if len(files) != 2:
        sys.exit(__doc__)
    n, threshold = int(options["gram"]), float(options["threshold"])
    campaign, wave = read(files[0], options["language"]), read(files[1], options["language"])
    matched = {}

    def take(c, s):
        matched[id(s)] = (c, s)

    for field in ("shortcut", "short", "long"):
        used = {id(c) for c, _ in matched.values()}
        left = [s for s in wave if id(s) not in matched]
        right = [c for c in campaign if id(c) not in used]
        pair(left, right, lambda q, f=field: q[f], n, threshold, lambda s, c: take(c, s))
    responses = 0
    for c, s in matched.values():
        done = set()

        def count(sr, cr):
            nonlocal responses
            responses += 1
            done.add(id(sr))

        entry = lambda r, rs: r["entry"] or str(rs.index(r) + 1)
        by_entry = {entry(r, c["responses"]): r for r in c["responses"]}
        used = set()
        for r in s["responses"]:
            partner = by_entry.get(entry(r, s["responses"]))
            if partner is not None and id(partner) not in used:
                used.add(id(partner))
                count(r, partner)
        pair([r for r in s["responses"] if id(r) not in done], [r for r in c["responses"] if id(r) not in used],
             lambda r: r["short"], n, threshold, count)
    print(f"{len(matched)} of {len(wave)} source questions matched, {len(wave) - len(matched)} to add, "
          f"{responses} responses matched")


if __name__ == "__main__":
    main(sys.argv)
