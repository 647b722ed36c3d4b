#!/usr/bin/env python3
"""The layer check of authoring/ on small trees: each case writes one file
into a tree of three layers and says whether the check passes and what its
refusal names.

    test-authoring-layers.py <check-authoring-layers.py>"""

import os
import subprocess
import sys
import tempfile

README = """# authoring

## Layers

| Layer | Folders |
|---|---|
| 1 | `document` |
| 2 | `views` |
| 3 | `pages`, `routing` |

| Folder | May include |
|---|---|
| `pages` | `routing` |
{rows}
| Without windows | Refused headers |
|---|---|
| `document` | `wx/*`, `platform/ui/MessageBox.h` |

## Next
"""

# Every folder holds a file with no include, so each is code.
BASE = {
    "document/Document.cpp": "",
    "document/model/Model.cpp": "",
    "views/Tree.cpp": "",
    "pages/Page.cpp": "",
    "routing/Routing.cpp": "",
}

# (file, its text, passes, words of the refusal[, rows added to the allowed table])
CASES = [
    ("document/Messages.cpp", '#include <wx/msgdlg.h>\n', False, "wx/msgdlg.h, a window header"),
    ("document/Tree.h", '#  include <wx/treectrl.h>\n', False, "wx/treectrl.h, a window header"),
    ("document/model/Ask.cpp", '#include "platform/ui/MessageBox.h"\n', False,
     "from document/, which README.md keeps without windows"),
    ("document/Ask.cpp", '#include "platform/ui/Prompter.h"\n#include <string>\n', True, ""),
    ("document/tests/WindowTest.cpp", '#include <wx/frame.h>\n', True, ""),
    ("views/Tree.h", '#include <wx/treectrl.h>\n#include "authoring/document/Document.h"\n', True, ""),
    ("document/Up.cpp", '#include "authoring/views/Tree.h"\n', False, "a layer above document/"),
    ("routing/Back.cpp", '#include "authoring/pages/Page.h"\n', False, "does not allow routing to include pages"),
    ("routing/Back.cpp", '#include "authoring/pages/Page.h"\n', False,
     "the allowed includes form a cycle: pages -> routing -> pages", "| `routing` | `pages` |\n"),
]


def run(check, files, rows=""):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {"README.md": README.format(rows=rows), **files}.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def main():
    check = sys.argv[1]
    failures = []
    code, said = run(check, BASE)
    if code != 0:
        failures.append(f"the base tree fails: {said}")
    for path, text, passes, words, *rows in CASES:
        code, said = run(check, {**BASE, path: text}, *rows)
        if (code == 0) != passes or (words and words not in said):
            failures.append(f"{path}: expected {'a pass' if passes else 'a refusal naming ' + repr(words)}, "
                            f"got {code}: {said}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
