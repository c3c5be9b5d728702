#!/usr/bin/env python3
"""Checks that the notes say what the tree is: docs/layout.md has a row for
every folder under src/ and none for a folder that is gone, and
docs/README.md links every note in docs/ and none that is gone.

    docs_test.py CHECKOUT
"""
import os
import re
import sys
import tempfile
import unittest

CHECKOUT = None

# A table row whose first cell names a folder of the sources: | `src/...` |
ROW = re.compile(r"^\|\s*`(src(?:/[^`]*)?)/?`\s*\|")
# A link to a note beside the index: [...](name.md)
LINK = re.compile(r"\]\(([^)/#]+\.md)\)")


def folders(root):
    """Every folder under ROOT/src, as "src/..." paths (src itself included)."""
    found = []
    for top, dirs, _ in os.walk(os.path.join(root, "src")):
        dirs.sort()
        found.append(os.path.relpath(top, root).replace(os.sep, "/"))
    return found


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        return f.read()


def layout_mismatches(root):
    """(folders under src/ without a row, rows without a folder)."""
    named = [m.group(1) for m in map(ROW.match, read(root, "docs/layout.md").splitlines()) if m]
    present = folders(root)
    return ([d for d in present if d not in named],
            [r for r in named if r not in present])


def index_mismatches(root):
    """(notes the index does not link, links to notes that are gone)."""
    linked = set(LINK.findall(read(root, "docs/README.md")))
    notes = {n for n in os.listdir(os.path.join(root, "docs"))
             if n.endswith(".md") and n != "README.md"}
    return sorted(notes - linked), sorted(linked - notes)


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# What each check compares: a note's entries against the tree.
CHECKS = [
    ("docs/layout.md: rows for the folders under src/", layout_mismatches),
    ("docs/README.md: links to the notes in docs/", index_mismatches),
]

# Planted trees: (their files, the check, what it must find missing, and gone).
PLANTED = [
    ({"src/os/audio/A.h": "", "src/game/base/B.h": "",
      "docs/layout.md": "| folder | what |\n|---|---|\n"
                        "| `src` | top |\n| `src/os` | os |\n| `src/game/gone` | moved |\n"
                        "Prose naming `src/game/base` is not a row.\n"
                        "| `tools/` | not a source folder |\n"},
     layout_mismatches, ["src/game", "src/game/base", "src/os/audio"], ["src/game/gone"]),
    ({"docs/layout.md": "", "docs/saves.md": "",
      "docs/README.md": "| [layout.md](layout.md) | folders |\n| [gone.md](gone.md) | moved |\n"
                        "The README at the top is [elsewhere](../README.md).\n"},
     index_mismatches, ["saves.md"], ["gone.md"]),
]


class DocsTest(unittest.TestCase):
    maxDiff = None

    def test_the_notes_match_the_tree(self):
        for what, mismatches in CHECKS:
            with self.subTest(what):
                missing, gone = mismatches(CHECKOUT)
                self.assertEqual(missing, [], f"{what}: missing")
                self.assertEqual(gone, [], f"{what}: naming what is gone")

    def test_finds_what_is_missing_and_what_is_gone(self):
        for files, mismatches, missing, gone in PLANTED:
            with self.subTest(mismatches.__name__), tempfile.TemporaryDirectory() as root:
                for rel, text in files.items():
                    write(root, rel, text)
                self.assertEqual(mismatches(root), (missing, gone))


if __name__ == "__main__":
    CHECKOUT = sys.argv.pop(1)
    unittest.main()
