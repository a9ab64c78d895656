"""Tests of scripts/check-layering on small source trees made for each case."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layering"

# One header in each folder, for the cases to include.
HEADERS = ["base/B.h", "platform/P.h", "items/I.h", "layout/L.h", "sim/S.h", "live/V.h", "cli/C.h"]


def run_checker(files):
    """Runs the checker over a tree holding HEADERS and `files` (path → text)."""
    with tempfile.TemporaryDirectory() as directory:
        root = pathlib.Path(directory)
        for path, text in {**{h: "#pragma once\n" for h in HEADERS}, **files}.items():
            target = root / "src" / path
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(text)
        (root / "outside.h").write_text("#pragma once\n")
        result = subprocess.run([sys.executable, str(CHECKER), "--root", str(root)],
                                capture_output=True, text=True, check=False)
        return result.returncode, result.stdout + result.stderr


class CheckLayeringTest(unittest.TestCase):
    def test_includes_against_the_direction_fail(self):
        cases = [
            ("base/X.cpp", '#include "platform/P.h"\n', "base/ must not include platform/"),
            ("platform/X.h", '#include "items/I.h"\n', "platform/ must not include items/"),
            ("items/X.cpp", '#include "sim/S.h"\n', "items/ must not include sim/"),
            ("items/X.cpp", '#include "cli/C.h"\n', "items/ must not include cli/"),
            ("layout/X.cpp", '#include <sim/S.h>\n', "layout/ must not include sim/"),
            ("items/X.cpp", '#include "../sim/S.h"\n', "items/ must not include sim/"),
            ("sim/X.cpp", '#include "items/I.h"\n', "sim/ must not include items/"),
            ("sim/world/X.cpp", '  #  include "layout/L.h"\n', "sim/ must not include layout/"),
            ("menubar/X.cpp", '#include "sim/S.h"\n', "menubar/ must not include sim/"),
            ("sim/X.cpp", '#include "live/V.h"\n', "sim/ must not include live/"),
            ("app/X.cpp", '#include "live/V.h"\n', "app/ must not include live/"),
            ("live/X.cpp", '#include "items/I.h"\n', "live/ must not include items/"),
            ("live/X.cpp", '#include "cli/C.h"\n', "live/ must not include cli/"),
            ("items/X.cpp", '#include "../../outside.h"\n', "lies outside src/"),
            ("items/X.cpp", '#include "../nowhere/N.h"\n', "does not exist"),
            ("flows/X.cpp", '#include "base/B.h"\n', "src/flows: not a known folder"),
        ]
        for path, text, message in cases:
            with self.subTest(path=path, text=text):
                code, output = run_checker({path: text})
                self.assertEqual(code, 1, output)
                self.assertIn(message, output)
                self.assertIn(f"src/{path}:1" if "known folder" not in message else "", output)

    def test_includes_in_the_direction_pass(self):
        cases = [
            ("platform/X.h", '#include "base/B.h"\n'),
            ("items/X.cpp", '#include "platform/P.h"\n#include "base/B.h"\n'),
            ("layout/X.cpp", '#include "items/I.h"\n'),
            ("shelf/X.cpp", '#include "layout/L.h"\n#include "items/I.h"\n'),
            ("sim/X.cpp", '#include "platform/P.h"\n#include "S.h"\n'),
            ("cli/X.cpp", '#include "sim/S.h"\n#include "layout/L.h"\n'),
            ("live/X.cpp", '#include "sim/S.h"\n#include "base/B.h"\n#include "V.h"\n'),
            ("cli/X.cpp", '#include "live/V.h"\n'),
            ("items/X.cpp", '#include <vector>\n#include "gtest/gtest.h"\n'),
            ("items/X.cpp", '// #include "sim/S.h"\n'),
        ]
        for path, text in cases:
            with self.subTest(path=path, text=text):
                code, output = run_checker({path: text})
                self.assertEqual(code, 0, output)

    def test_a_cycle_of_system_folders_fails(self):
        code, output = run_checker({
            "items/X.cpp": '#include "layout/L.h"\n',
            "layout/Y.cpp": '#include "editor/E.h"\n',
            "editor/E.h": '#include "items/I.h"\n',
        })
        self.assertEqual(code, 1, output)
        self.assertIn("cycle: editor → items (src/editor/E.h:1); items → layout "
                      "(src/items/X.cpp:1); layout → editor (src/layout/Y.cpp:1)", output)


if __name__ == "__main__":
    unittest.main()
