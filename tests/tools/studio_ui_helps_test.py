#!/usr/bin/env python3
"""The helps' pictures in the answer windows' tray (tools/assets/ui_answer_textures.py):
Peek and Copy look like buttons to press; the Save, which the show applies
by itself, looks like a status light, never like a button.

    PYTHONPATH=tools/assets python3 -m unittest discover -s tests/tools -p "studio_*_test.py"
"""
import colorsys
import unittest

from ui_answer_textures import answer_textures


def brightness(rows, y0, y1):
    """Mean brightness (0..255) of the opaque pixels of rows y0..y1 about
    the picture's middle column."""
    values = [sum(p[:3]) / 3.0 for row in rows[y0:y1 + 1] for p in row[32:45] if p[3] > 200]
    return sum(values) / len(values)


def saturation(pixel):
    return colorsys.rgb_to_hls(*(c / 255.0 for c in pixel[:3]))[2]


class HelpPicturesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.textures = answer_textures()

    def test_the_buttons_stand_out_and_the_saves_status_is_set_in(self):
        # A face to press is lit from above and shaded below; the Save's
        # light is shaded from above, as a socket set into the tray is.
        for kind in ("peek", "copy"):
            face = self.textures["help_%s_normal.png" % kind]
            self.assertGreater(brightness(face, 2, 8), brightness(face, 67, 73) + 20, kind)
        status = self.textures["help_save_status.png"]
        self.assertLess(brightness(status, 2, 8) + 20, brightness(status, 67, 73))
        # And it has no face of a button to press or roll over.
        for face in ("normal", "pressed", "rollover"):
            self.assertNotIn("help_save_%s.png" % face, self.textures)

    def test_the_saves_light_is_lit_while_it_is_left_and_grey_once_used(self):
        # A point on the life ring, right of its middle.
        lit = self.textures["help_save_status.png"][38][56]
        used = self.textures["help_save_used.png"][38][56]
        self.assertGreater(saturation(lit), 0.3)
        self.assertGreater(lit[1], lit[0])
        self.assertLess(saturation(used), 0.05)
        self.assertLess(sum(used[:3]), sum(lit[:3]))


if __name__ == "__main__":
    unittest.main()
