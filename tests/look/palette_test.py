#!/usr/bin/env python3
"""The creature palette's colour-blindness check: it finds the pairs that collapse, passes
the art's palette, and stops the art build on a bad one.

    palette_test.py TOOLS_ART_DIR
"""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else
                os.path.join(os.path.dirname(__file__), "..", "..", "tools", "art"))

import creatures  # noqa: E402
import palette  # noqa: E402

# A palette in which blue and purple, red and green, orange and yellow look alike to
# colour-blind players.
COLLAPSING = {1: "#ff5467", 2: "#ff9a24", 3: "#ffd42e", 4: "#58cf52", 5: "#3f8cff",
              6: "#a66cf2", 7: "#ff86cc"}


class PaletteCheck(unittest.TestCase):
    def test_greys_look_the_same_to_everyone_and_equal_colours_do_not_differ(self):
        for grey in ("#000000", "#7f7f7f", "#ffffff"):
            for vision in palette.VISIONS:
                self.assertAlmostEqual(palette.delta_e(grey, grey, vision), 0.0)
                self.assertLess(palette.delta_e(grey, "#ffffff" if grey != "#ffffff" else "#000000",
                                                vision), 101)
            lin = palette.hex_to_linear(grey)
            for vision in ("deuteranopia", "protanopia"):
                for a, b in zip(palette.simulate(lin, vision), lin):
                    self.assertAlmostEqual(a, b, places=3)

    def test_red_and_green_collapse_only_for_the_colour_blind(self):
        red, green = "#c86400", "#64a000"
        self.assertGreater(palette.delta_e(red, green, "normal"), 40)
        for vision in ("deuteranopia", "protanopia"):
            self.assertLess(palette.delta_e(red, green, vision), 20, vision)

    def test_a_collapsing_palette_is_refused_with_the_pairs_named(self):
        problems = "\n".join(palette.shortfalls(COLLAPSING))
        for pair, vision in (("5 and 6", "deuteranopia"), ("5 and 6", "protanopia"),
                             ("1 and 4", "deuteranopia"), ("2 and 3", "deuteranopia"),
                             ("2 and 4", "protanopia")):
            self.assertIn(f"kinds {pair}: delta E", problems)
            self.assertRegex(problems, f"kinds {pair}: delta E [0-9.]+ under {vision}")

    def test_the_arts_palette_keeps_every_pair_apart(self):
        colors, _ = palette.kind_colors()
        self.assertEqual(len(colors), 7)
        self.assertEqual(palette.shortfalls(colors), [])
        for _, _, d in palette.pair_table(colors):
            self.assertGreaterEqual(d["normal"], palette.MIN_NORMAL)
            self.assertGreaterEqual(d["deuteranopia"], palette.MIN_SIMULATED)
            self.assertGreaterEqual(d["protanopia"], palette.MIN_SIMULATED)

    def test_the_art_build_stops_on_a_collapsing_palette(self):
        import build_art
        saved = {k: dict(v) for k, v in creatures.KINDS.items()}
        try:
            for k, c in COLLAPSING.items():
                creatures.KINDS[k]["base"] = c
            with tempfile.TemporaryDirectory() as out:
                argv = sys.argv
                sys.argv = ["build_art.py", "--src", out, "--out", out, "--work", out]
                err = io.StringIO()
                try:
                    with redirect_stdout(io.StringIO()), redirect_stderr(err):
                        status = build_art.main()
                finally:
                    sys.argv = argv
                self.assertEqual(status, 1)
                self.assertIn("creature colours too close", err.getvalue())
                self.assertEqual(os.listdir(out), [], "nothing is rendered")
        finally:
            for k, v in saved.items():
                creatures.KINDS[k] = v


if __name__ == "__main__":
    unittest.main()
