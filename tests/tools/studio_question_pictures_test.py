#!/usr/bin/env python3
"""The question-picture generator (tools/assets/make-question-pictures.py): which
names it draws, the list it gives for a question file, pictures that
show what their names say (the dot of a number line, a thermometer's
reading, the moon's lit side, a compass arrow, dots to count), a clear
border round every picture, and number-line ticks that can be counted.

    PYTHONPATH=tools python3 -m unittest discover -s tests/tools -p "studio_*_test.py"
"""
import contextlib
import importlib.util
import io
import math
import os
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "assets")
_spec = importlib.util.spec_from_file_location("make_question_pictures",
                                               os.path.join(TOOLS, "make-question-pictures.py"))
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)
QUESTIONS = os.path.join(TOOLS, "..", "..", "assets", "questions.xml")


def pixels(name):
    return pictures.render(pictures.drawing(name))


def where(rows, test):
    """The centre (x, y) of every pixel that passes test."""
    return [(x + 0.5, y + 0.5) for y, row in enumerate(rows) for x, p in enumerate(row) if test(p)]


def red(p):
    return p[0] > 150 and p[1] < 110 and p[2] < 110


def lit(p):
    return p[0] > 200 and p[1] > 200 and p[2] < 220


def questions(*names):
    return ("<questions>" + "".join("<question><dataField>pictures/%s</dataField></question>" % n
                                     for n in names) + "</questions>")


class Names(unittest.TestCase):
    def test_numbered_names_are_read_within_their_limits(self):
        cases = [
            ("clock_7_20", True), ("clock_12_05", True), ("clock_13_00", False), ("clock_7_5", False),
            ("clock_7_60", False), ("dots_1", True), ("dots_20", True), ("dots_0", False), ("dots_21", False),
            ("tally_30", True), ("tally_31", False), ("fraction_5_6", True), ("fraction_7_6", False),
            ("fraction_1_13", False), ("fractionbar_2_5", True), ("angle_1", True), ("angle_180", True),
            ("angle_181", False), ("grid_5x5", True), ("grid_6x2", False), ("numberline_-5_5_-2", True),
            ("numberline_0_1000_250", True), ("numberline_5_5_5", False), ("numberline_0_10_11", False),
            ("numberline_0_2000_5", False), ("thermometer_0", True), ("thermometer_120", True),
            ("thermometer_121", False), ("moon_waning_gibbous", True), ("moon_blue", False),
            ("compass_nw", True), ("compass_x", False), ("shape_pyramid", True), ("shape_blob", False),
            ("note_dotted_half", True), ("primary_colors", True), ("clock_7_20_extra", False),
        ]
        for name, drawn in cases:
            with self.subTest(name):
                self.assertEqual(pictures.drawing(name) is not None, drawn)

    def test_fixed_names_keep_their_own_drawing(self):
        # fraction_2_3 is a bar, not the pie the pattern would draw
        self.assertEqual(pixels("fraction_2_3"), pixels("fractionbar_2_3"))
        self.assertNotEqual(pixels("fraction_2_3"), pictures.render(pictures.pie(3, 2)))

    def test_the_list_is_the_fixed_pictures_and_those_the_question_file_names(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "q.xml")
            with open(path, "w") as f:
                f.write(questions("clock_7_20", "dots_13", "shape_cube"))
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                self.assertEqual(pictures.main(["x", "--questions", path, "--list"]), 0)
            names = out.getvalue().split()
            self.assertEqual(names, sorted(set(pictures.FIXED) | {"clock_7_20", "dots_13"}))

            with open(path, "w") as f:
                f.write(questions("dots_7", "clock_25_00", "owl"))
            err = io.StringIO()
            with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(pictures.main(["x", "--questions", path, "--list"]), 1)
            self.assertIn("clock_25_00, owl", err.getvalue())


def runs(row, test):
    """(first, last) column of each run of pixels in row that pass test."""
    found, start = [], None
    for x, p in enumerate(row + [None]):
        if p is not None and test(p):
            start = x if start is None else start
        elif start is not None:
            found.append((start, x - 1))
            start = None
    return found


def inked(p):
    return max(abs(a - b) for a, b in zip(p, pictures.CARD)) > 24


# The question file's number lines and two more: the ticks each shows (the
# questions count on them: "one mark for each number", "the marks go up by
# 10", "three steps past 10") and the tick the dot is on.
NUMBER_LINES = [("numberline_0_10_6", 11, 6), ("numberline_0_20_13", 21, 13), ("numberline_0_100_70", 11, 7),
                ("numberline_-5_5_-2", 11, 3), ("numberline_0_1000_300", 11, 3)]

# Numbered names at the ends of what they allow, besides those the question
# file names.
LIMITS = ["clock_12_55", "dots_20", "tally_30", "fraction_12_12", "fractionbar_1_12", "angle_1", "angle_179",
          "angle_180", "grid_5x5", "numberline_-1000_0_-1000", "numberline_-999_1_1", "numberline_0_1000_1000",
          "thermometer_120"] + [name for name, _, _ in NUMBER_LINES]


class Pictures(unittest.TestCase):
    def test_nothing_is_drawn_in_the_border(self):
        # The frame the game shows a picture in lies over the card's edge: a
        # line or label there touches it. The border is the background's
        # colour (the card, or the night sky) all round.
        border = [(x, y) for y in range(pictures.SIZE) for x in range(pictures.SIZE)
                  if min(x, y, pictures.SIZE - 1 - x, pictures.SIZE - 1 - y) < pictures.MARGIN]
        names = sorted(set(pictures.FIXED) | pictures.named_pictures(QUESTIONS) | set(LIMITS))
        for name in names:
            with self.subTest(name):
                shapes = pictures.drawing(name)
                background = pictures.pixel(shapes, 0, 0)
                touching = [(x, y) for x, y in border if pictures.pixel(shapes, x, y) != background]
                self.assertEqual(touching[:5], [])

    def test_a_number_lines_ticks_can_be_counted_and_its_dot_is_on_the_mark(self):
        for name, ticks, on in NUMBER_LINES:
            with self.subTest(name):
                rows = pixels(name)
                line = max(range(pictures.SIZE), key=lambda y: sum(1 for p in rows[y] if inked(p)))
                # Above the line, through the small ticks: one run of ink a
                # tick, the dot's joined to its own tick only.
                found = runs(rows[line - 4], inked)
                self.assertEqual(len(found), ticks, found)
                centres = [(a + b) / 2.0 for a, b in found]
                self.assertGreaterEqual(min(b - a for a, b in zip(centres, centres[1:])), pictures.TICK_SPACING - 0.5)
                self.assertGreaterEqual(min(c - b - 1 for (_, b), (c, _) in zip(found, found[1:])), 3)
                dot = where(rows, red)
                self.assertTrue(dot)
                self.assertAlmostEqual(sum(p[0] for p in dot) / len(dot), centres[on] + 0.5, delta=1.0)

    def test_a_thermometer_is_filled_to_its_reading(self):
        tops = {}
        for degrees in (0, 20, 70, 120):
            column = [y for x, y in where(pixels("thermometer_%d" % degrees), red) if x == 76.5]
            tops[degrees] = min(column)
        # 104 pixels for 120 degrees, from 122 up
        for degrees, top in tops.items():
            with self.subTest(degrees):
                self.assertAlmostEqual(top, 122 - 104 * degrees / 120.0, delta=5)
        self.assertLess(tops[120], tops[70])
        self.assertLess(tops[70], tops[20])

    def test_the_waxing_moon_is_lit_on_the_right_and_the_waning_on_the_left(self):
        # the share of each half of the disc that is lit: dark, all, or a
        # part (a crescent's lit side, a gibbous moon's dark side)
        dark, whole, part = (0.0, 0.05), (0.95, 1.05), (0.2, 0.8)
        cases = [("full", whole, whole), ("new", dark, dark), ("first_quarter", dark, whole),
                 ("last_quarter", whole, dark), ("waxing_crescent", dark, part), ("waning_crescent", part, dark),
                 ("waxing_gibbous", part, whole), ("waning_gibbous", whole, part)]
        half = math.pi * 56 * 56 / 2
        for phase, left, right in cases:
            with self.subTest(phase):
                bright = where(pixels("moon_" + phase), lit)
                shares = (sum(1 for x, y in bright if x < 80) / half, sum(1 for x, y in bright if x >= 80) / half)
                for share, (low, high) in zip(shares, (left, right)):
                    self.assertTrue(low <= share <= high, share)

    def test_a_compass_arrow_points_its_way(self):
        for i, point in enumerate(pictures.COMPASS_POINTS):
            with self.subTest(point):
                arrow = where(pixels("compass_" + point), red)
                x = sum(p[0] for p in arrow) / len(arrow) - 80
                y = 86 - sum(p[1] for p in arrow) / len(arrow)
                # clockwise from north, as a compass reads
                heading = math.degrees(math.atan2(x, y)) % 360
                self.assertAlmostEqual((heading - 45 * i + 180) % 360 - 180, 0, delta=3)

    def test_dots_are_there_to_count(self):
        for count in (1, 7, 14, 20):
            with self.subTest(count):
                spots = set(where(pixels("dots_%d" % count), red))
                blobs = 0
                while spots:
                    blobs += 1
                    todo = [spots.pop()]
                    while todo:
                        x, y = todo.pop()
                        for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                            if n in spots:
                                spots.remove(n)
                                todo.append(n)
                self.assertEqual(blobs, count)

    def test_the_same_name_gives_the_same_bytes(self):
        first = pictures.png_bytes(pixels("moon_waxing_gibbous"))
        self.assertEqual(first, pictures.png_bytes(pixels("moon_waxing_gibbous")))


if __name__ == "__main__":
    unittest.main()
