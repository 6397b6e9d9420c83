#!/usr/bin/env python3
"""scripts/check-screen-states.py against a list and goldens of its own:
each form of a page naming a screen, a state or a golden fails on one that
`--list` or the goldens' folder does not know, and a page's list of a
screen's states or goldens fails on each one it leaves out, naming the page
and the line; whole lists and known names go through."""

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

# The goldens of the tree the check reads.
GOLDENS = ["radio/player/KRPlayerViewController.full.playing.json",
           "radio/player/KRPlayerViewController.footer.playing.json"]

# (a line of a page, the complaints it makes: none when it names only known ones, and whole lists)
CASES = [
    ("build/tools/screens/kestrel-screens KRPlayerViewController footer.playing --snapshot a.png", []),
    ("kestrel-screens KRPlayerViewController full.paused", ['KRPlayerViewController has no state "full.paused"']),
    ("kestrel-screens KRGoneViewController", ['no screen "KRGoneViewController"']),
    ("kestrel-screens KRPickerViewController --snapshot picker.png", []),
    ("`kestrel-screens BCSearchViewController festival`", []),
    ("`kestrel-screens NAME STATE` opens each state; `kestrel-screens --list` prints them", []),
    ("each state: `KRPlayerViewController` (`full.playing`, `footer.playing`; the test's `standIns`)", []),
    ("each state: `KRPlayerViewController` (`full.playing`, `footer.stopped`; the test's `standIns`)",
     ['KRPlayerViewController has no state "footer.stopped"',
      "the list of KRPlayerViewController's states leaves out \"footer.playing\""]),
    ("`BCSearchViewController` (`results`: \"e\" sent; or any text)",
     ["the list of BCSearchViewController's states leaves out \"empty\""]),
    ("| `KRPlayerViewController` (full, mode 0) | x.ui.xml | `Tests.cpp` (goldens `full.playing`, `footer.playing`) |",
     []),
    ("| `KRPlayerViewController` (full, mode 0) | x.ui.xml | `Tests.cpp` (goldens `full.playing`, `full.noradio`) |",
     ['KRPlayerViewController has no golden "full.noradio"',
      "the list of KRPlayerViewController's goldens leaves out \"footer.playing\""]),
    ("| `KRPickerViewController` | `Tests.cpp` (golden `selected`) |", ['KRPickerViewController has no golden "selected"']),
]


class CheckScreenStatesTest(unittest.TestCase):
    def test_each_form_names_what_is_unknown_or_left_out(self):
        screens = check.parse_list(LISTED)
        self.assertEqual(screens["BCSearchViewController"], ({"results", "empty"}, True))
        self.assertEqual(screens["KRPickerViewController"], (set(), False))
        with tempfile.TemporaryDirectory() as root:
            for golden in GOLDENS:
                path = os.path.join(root, check.GOLDENS_FOLDER, golden)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write("{}\n")
            self.assertEqual(check.goldens_of(root), {"KRPlayerViewController": {"full.playing", "footer.playing"}})
            os.makedirs(os.path.join(root, "radio"))
            with open(os.path.join(root, "radio", "README.md"), "w", encoding="utf-8") as f:
                f.write("\n".join(line for line, _ in CASES) + "\n")
            failures = check.check(root, screens)
        expected = [f"radio/README.md:{number}: {complaint} (kestrel-screens --list)"
                    for number, (_, complaints) in enumerate(CASES, 1) for complaint in complaints]
        self.assertEqual(failures, expected)


if __name__ == "__main__":
    unittest.main()
