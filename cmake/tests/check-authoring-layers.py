#!/usr/bin/env python3
"""Duvodi's folders in layers: no include of authoring/ runs from a folder to
one above it, between two folders of one layer (or two subfolders of one
folder) only the includes that authoring/README.md allows, neither the
allowed includes nor the includes written form a cycle of folders, and the
folders the README keeps without windows include no window header.

    check-authoring-layers.py <authoring folder>

The layers and the allowed includes are read from the README's "Layers"
section, so they are written once. Test folders are left out: a test program
builds the whole program around what it tests."""

import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]authoring/([^">]+)[">]')
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
ROW = re.compile(r"^\|(.*)\|\s*$")
NAME = re.compile(r"`([^`]+)`")


def read_tables(readme):
    """The layer table (list of sets of top folders, lowest first), the
    allowed table (includer folder -> set of included folders) and the
    windowless table (folder -> patterns of the headers it may not include)."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    start = text.find("\n## Layers")
    if start < 0:
        raise SystemExit(f"{readme}: no \"## Layers\" section")
    end = text.find("\n## ", start + 1)
    section = text[start : end if end >= 0 else len(text)]
    layers, allowed, windowless, table = [], {}, {}, None
    for line in section.splitlines():
        row = ROW.match(line.strip())
        if not row:
            table = None
            continue
        cells = [c.strip() for c in row.group(1).split("|")]
        if cells[0] == "Layer":
            table = "layers"
            continue
        if cells[0] == "Folder":
            table = "allowed"
            continue
        if cells[0] == "Without windows":
            table = "windowless"
            continue
        if set(cells[0]) <= set("-: "):
            continue
        if table == "layers":
            layers.append(set(NAME.findall(cells[1])))
        elif table == "allowed":
            for includer in NAME.findall(cells[0]):
                allowed.setdefault(includer, set()).update(NAME.findall(cells[1]))
        elif table == "windowless":
            for folder in NAME.findall(cells[0]):
                windowless.setdefault(folder, []).extend(NAME.findall(cells[1]))
    if not layers:
        raise SystemExit(f"{readme}: the Layers section has no layer table")
    return layers, allowed, windowless


def folder_of(path):
    """authoring-relative folder of a file, '' for the top."""
    return os.path.dirname(path)


def is_test(path):
    return "tests" in path.split("/")


def is_within(folder, parent):
    """Whether `parent` is a parent folder of `folder`."""
    return folder.startswith(parent + "/")


def cycles(graph):
    """One cycle (a list of folders, the first repeated at the end) for each
    group of folders that reach each other, in a stable order."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(start):
        # Tarjan's strongly connected components, without recursion.
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, targets = work[-1]
            advanced = False
            for target in targets:
                if target not in index:
                    index[target] = low[target] = len(index)
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(graph.get(target, ())))))
                    advanced = True
                    break
                if target in on_stack:
                    low[node] = min(low[node], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.add(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(group)

    for node in sorted(graph):
        if node not in index:
            visit(node)
    found = []
    for group in groups:
        # A shortest way round from the group's first folder back to it.
        first = min(group)
        paths = {first: [first]}
        queue = [first]
        cycle = None
        while queue and cycle is None:
            node = queue.pop(0)
            for target in sorted(graph.get(node, ())):
                if target == first:
                    cycle = paths[node] + [first]
                    break
                if target in group and target not in paths:
                    paths[target] = paths[node] + [target]
                    queue.append(target)
        found.append(cycle or sorted(group))
    return sorted(found)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    root = os.path.abspath(sys.argv[1])
    layers, allowed, windowless = read_tables(os.path.join(root, "README.md"))
    layer_of = {}
    for level, names in enumerate(layers):
        for name in names:
            if name in layer_of:
                raise SystemExit(f"README.md places {name} in two layers")
            layer_of[name] = level
    problems = []
    sources = []
    for directory, subdirs, files in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if not d.startswith("."))
        for name in sorted(files):
            if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                sources.append(os.path.relpath(os.path.join(directory, name), root))
    folders = {folder_of(p) for p in sources if not is_test(p)}
    # Every folder holding code is placed, and the tables name real folders.
    for top in sorted({f.split("/")[0] for f in folders if f}):
        if top not in layer_of:
            problems.append(f"README.md: folder {top}/ is in no layer")
    for name in sorted(layer_of):
        if not os.path.isdir(os.path.join(root, name)):
            problems.append(f"README.md: layer table names {name}, which is no folder")
    for folder in sorted(windowless):
        if folder not in folders:
            problems.append(f"README.md: the table without windows names {folder}, which holds no code")
    for includer, targets in sorted(allowed.items()):
        for name in sorted({includer} | targets):
            if name not in folders:
                problems.append(f"README.md: allowed table names {name}, which holds no code")
        for target in sorted(targets):
            a, b = includer.split("/")[0], target.split("/")[0]
            if layer_of.get(a) != layer_of.get(b) or is_within(includer, target) or is_within(target, includer):
                problems.append(f"README.md: {includer} -> {target} is not between two folders of one layer")

    def row_of(folder):
        # The nearest folder with a row of its own.
        while folder:
            if folder in allowed:
                return folder
            folder = os.path.dirname(folder)
        return None

    def refused_in(folder):
        # The folder (or its nearest parent) kept without windows.
        while folder:
            if folder in windowless:
                return folder
            folder = os.path.dirname(folder)
        return None

    def window_header(folder, line):
        # The included header when `folder` may not include it.
        kept = refused_in(folder)
        match = ANY_INCLUDE.match(line) if kept else None
        if match and any(fnmatch.fnmatchcase(match.group(1), p) for p in windowless[kept]):
            return match.group(1)
        return None

    # The allowed includes: each folder's row (its own or its nearest
    # parent's) and its parents. A cycle there lets a cycle of includes in.
    allowed_graph = {}
    for folder in sorted(folders):
        if not folder:
            continue
        row = row_of(folder)
        targets = set(allowed.get(row, set())) if row else set()
        parent = os.path.dirname(folder)
        while parent:
            targets.add(parent)
            parent = os.path.dirname(parent)
        allowed_graph[folder] = targets - {folder}
    for cycle in cycles(allowed_graph):
        problems.append("README.md: the allowed includes form a cycle: " + " -> ".join(cycle))

    written = {}
    count = 0
    for path in sources:
        if is_test(path):
            continue
        here = folder_of(path)
        top = here.split("/")[0] if here else ""
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                refused = window_header(here, line)
                if refused:
                    problems.append(f"authoring/{path}:{number}: includes {refused}, a window header, "
                                    f"from {refused_in(here)}/, which README.md keeps without windows")
                match = INCLUDE.match(line)
                if not match:
                    continue
                count += 1
                included = match.group(1)
                there = folder_of(included)
                other = there.split("/")[0]
                if top and there != here:
                    written.setdefault(here, set()).add(there)
                if not top or there == here or is_within(here, there):
                    continue  # the program's main, within one folder, or a parent of it
                where = f"authoring/{path}:{number}: includes authoring/{included}"
                if other == top:
                    row = row_of(here)
                    if row is None or there not in allowed[row]:
                        problems.append(
                            f"{where}: README.md does not allow {row or here} to include {there}")
                    continue
                if other not in layer_of:
                    problems.append(f"{where}, a folder in no layer")
                elif layer_of[other] > layer_of[top]:
                    problems.append(f"{where}, from {other}/, a layer above {top}/")
                elif layer_of[other] == layer_of[top]:
                    row = row_of(here)
                    if row is None or there not in allowed[row]:
                        problems.append(
                            f"{where}: README.md does not allow {row or here} to include {there}")
    for cycle in cycles(written):
        problems.append("authoring/: the includes form a cycle of folders: " + " -> ".join(cycle))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s); the layers are in authoring/README.md")
        return 1
    print(f"{count} includes of {len(sources)} files keep to the layers of authoring/README.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
