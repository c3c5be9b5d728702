#!/usr/bin/env python3
"""The title backdrop that the main menu, the credits and the loading screen
share (tools/assets/make-ui-textures.py): it carries nothing of one screen,
so no line of it shows through another's texts and buttons; the menu's rule
is a picture of its own.

    PYTHONPATH=tools/assets python3 -m unittest discover -s tests/tools -p "studio_*_test.py"
"""
import importlib.util
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "tools", "assets", "make-ui-textures.py")


def load_generator():
    spec = importlib.util.spec_from_file_location("make_ui_textures", SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class TitleBackdropTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.textures = load_generator().title_backdrop()

    def test_the_shared_backdrop_has_no_line_across_it(self):
        rows = self.textures["title_backdrop.png"]
        self.assertEqual((len(rows[0]), len(rows)), (800, 600))
        # Down the middle, where the screens put their titles and buttons,
        # the ground changes smoothly from row to row: no rule across it.
        for x in (300, 400, 500):
            for y in range(1, 600):
                jump = max(abs(a - b) for a, b in zip(rows[y][x][:3], rows[y - 1][x][:3]))
                self.assertLessEqual(jump, 3, "row %d at x %d stands out" % (y, x))

    def test_the_menus_rule_is_a_thin_gold_picture_fading_at_its_ends(self):
        rows = self.textures["title_rule.png"]
        self.assertEqual(len(rows), 2)
        width = len(rows[0])
        middle = rows[0][width // 2]
        self.assertGreater(middle[3], 240)
        self.assertGreater(middle[0], middle[2])
        self.assertLess(rows[0][0][3], 10)
        self.assertLess(rows[0][width - 1][3], 10)


if __name__ == "__main__":
    unittest.main()
