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


def rows(layout_text):
    return [m.group(1) for m in map(ROW.match, layout_text.splitlines()) if m]


def mismatches(root):
    """(folders without a row, rows without a folder) of the tree at ROOT."""
    with open(os.path.join(root, "docs", "layout.md"), encoding="utf-8") as f:
        named = rows(f.read())
    present = folders(root)
    return ([d for d in present if d not in named],
            [r for r in named if r not in present])


def index_mismatches(root):
    """(notes the index does not link, links to notes that are gone)."""
    docs = os.path.join(root, "docs")
    with open(os.path.join(docs, "README.md"), encoding="utf-8") as f:
        linked = set(LINK.findall(f.read()))
    notes = {n for n in os.listdir(docs) if n.endswith(".md") and n != "README.md"}
    return sorted(notes - linked), sorted(linked - notes)


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class DocsTest(unittest.TestCase):
    maxDiff = None

    def test_every_source_folder_has_its_row(self):
        missing, stale = mismatches(CHECKOUT)
        self.assertEqual(missing, [], "folders under src/ with no row in docs/layout.md")
        self.assertEqual(stale, [], "rows in docs/layout.md naming no folder")

    def test_finds_a_missing_row_and_a_stale_one(self):
        layout = ("| folder | what |\n|---|---|\n"
                  "| `src` | top |\n| `src/os` | os |\n| `src/game/gone` | moved |\n"
                  "Prose naming `src/game/base` is not a row.\n"
                  "| `tools/` | not a source folder |\n")
        with tempfile.TemporaryDirectory() as root:
            for folder in ("src/os/audio", "src/game/base"):
                os.makedirs(os.path.join(root, folder))
            write(root, "docs/layout.md", layout)
            missing, stale = mismatches(root)
        self.assertEqual(missing, ["src/game", "src/game/base", "src/os/audio"])
        self.assertEqual(stale, ["src/game/gone"])

    def test_the_index_links_every_note(self):
        missing, stale = index_mismatches(CHECKOUT)
        self.assertEqual(missing, [], "notes in docs/ that docs/README.md does not link")
        self.assertEqual(stale, [], "links in docs/README.md to notes that are gone")

    def test_finds_an_unlisted_note_and_a_stale_link(self):
        index = ("| [layout.md](layout.md) | folders |\n| [gone.md](gone.md) | moved |\n"
                 "The README at the top is [elsewhere](../README.md).\n")
        with tempfile.TemporaryDirectory() as root:
            for note in ("layout.md", "saves.md"):
                write(root, "docs/" + note, "")
            write(root, "docs/README.md", index)
            missing, stale = index_mismatches(root)
        self.assertEqual(missing, ["saves.md"])
        self.assertEqual(stale, ["gone.md"])


if __name__ == "__main__":
    CHECKOUT = sys.argv.pop(1)
    unittest.main()
