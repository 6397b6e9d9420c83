#!/usr/bin/env python3
"""scripts/check-screen-states.py against a list of its own: each form of
a page naming a screen or a state fails on one `--list` does not know,
naming the page and the line, and lets the known ones through."""

import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-screen-states.py")
spec = importlib.util.spec_from_file_location("check_screen_states", SCRIPT)
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)

LISTED = """KRPlayerViewController  full.playing | footer.playing  the player
KRPickerViewController  -  the picker
BCSearchViewController  results | empty | ...  what is searched
"""

# (a line of a page, the complaint it makes, or None when it names only known ones)
CASES = [
    ("build/tools/screens/kestrel-screens KRPlayerViewController footer.playing --snapshot a.png", None),
    ("kestrel-screens KRPlayerViewController full.paused", 'KRPlayerViewController has no state "full.paused"'),
    ("kestrel-screens KRGoneViewController", 'no screen "KRGoneViewController"'),
    ("kestrel-screens KRPickerViewController --snapshot picker.png", None),
    ("`kestrel-screens BCSearchViewController festival`", None),
    ("`kestrel-screens NAME STATE` opens each state", None),
    ("each state: `KRPlayerViewController` (`full.playing`, `footer.stopped`; the test's `standIns`)",
     'KRPlayerViewController has no state "footer.stopped"'),
    ("| `KRPlayerViewController` (full, mode 0) | x.ui.xml | `Tests.cpp` (goldens `full.playing`, `full.noradio`) |",
     'KRPlayerViewController has no state "full.noradio"'),
    ("| `KRPickerViewController` | `Tests.cpp` (golden `selected`) |", 'KRPickerViewController has no state "selected"'),
]


class CheckScreenStatesTest(unittest.TestCase):
    def test_each_form_names_what_is_unknown(self):
        screens = check.parse_list(LISTED)
        self.assertEqual(screens["BCSearchViewController"], ({"results", "empty"}, True))
        self.assertEqual(screens["KRPickerViewController"], (set(), False))
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "radio"))
            with open(os.path.join(root, "radio", "README.md"), "w", encoding="utf-8") as f:
                f.write("\n".join(line for line, _ in CASES) + "\n")
            failures = check.check(root, screens)
        expected = [f"radio/README.md:{number}: {complaint} (kestrel-screens --list)"
                    for number, (_, complaint) in enumerate(CASES, 1) if complaint]
        self.assertEqual(failures, expected)


if __name__ == "__main__":
    unittest.main()
