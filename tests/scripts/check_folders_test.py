#!/usr/bin/env python3
"""scripts/check-folders.py on a small tree of its own: each written rule
fails on an include that breaks it, naming the file, the line, the include
and the rule, and lets the includes the rule allows through."""

import importlib.util
import io
import os
import sys
import tempfile
import unittest
import unittest.mock
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-folders.py")
spec = importlib.util.spec_from_file_location("check_folders", SCRIPT)
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)

# (file, the include it makes, a word of the rule it breaks, or None when allowed)
CASES = [
    ("platform/core/A.cpp", "libs/plugins/P.h", "the platform includes nothing above it"),
    ("platform/gfx/A.cpp", "platform/ui/core/View.h", "platform/gfx uses only"),
    ("platform/ui/core/A.cpp", "platform/net/URL.h", None),
    ("platform/ui/core/B.cpp", "platform/ui/controls/Slider.h", "core/ includes none of its siblings"),
    ("platform/ui/core/C.cpp", "platform/ui/controllers/ViewController.h", None),
    ("platform/ui/controls/A.cpp", "platform/ui/core/View.h", None),
    ("libs/tablekit/A.cpp", "news/services/B.h", "the in-house libraries include no application"),
    ("news/screens/x/A.scenario.cpp", "tools/devserver/D.h", "the news never includes the radio or the tools"),
    ("news/screens/x/B.cpp", "radio/core/K.h", "the news never includes the radio"),
    ("news/screens/x/C.cpp", "news/screens/scenarios/S.h", "a screen never includes the scenarios"),
    ("news/screens/scenarios/S.cpp", "news/screens/x/C.h", None),
    ("radio/core/A.cpp", "radio/screens/base/B.h", "the radio's core lies below"),
    ("radio/screens/account/A.cpp", "radio/screens/news/N.h", "the radio's account screens include only"),
    ("radio/screens/news/A.cpp", "radio/screens/account/L.h", None),
    ("radio/screens/shell/A.cpp", "radio/screens/news/N.h", None),
    ("radio/screens/history/A.scenario.cpp", "radio/screens/shell/S.h", "the radio's history scenarios include only"),
    ("radio/screens/account/A.scenario.cpp", "radio/screens/news/N.h", "the radio's account scenarios include only"),
    ("radio/screens/news/A.scenario.cpp", "radio/screens/scenarios/S.h", None),
    ("radio/screens/scenarios/S.cpp", "radio/screens/shell/S.h", "what the radio's scenarios share includes no"),
    ("radio/screens/scenarios/T.cpp", "radio/screens/player/P.h", "what the radio's scenarios share includes no"),
    ("radio/screens/scenarios/U.cpp", "radio/screens/base/B.h", None),
    ("radio/screens/shell/A.scenario.cpp", "radio/screens/home/H.h", None),
    ("radio/screens/history/B.scenario.cpp", "radio/screens/picker/P.h", None),
    ("radio/core/model/A.cpp", "radio/core/audio/KRAudioController.h", "the radio's model includes no audio controller"),
    ("radio/core/audio/A.cpp", "radio/core/model/KRRadio.h", None),
    ("news/screens/airmenu/A.cpp", "news/screens/shell/S.h", "the news kit's airmenu screens include only base/"),
    ("news/screens/articles/A.cpp", "news/screens/article/D.h", "the news kit's articles screens include only"),
    ("news/screens/articles/B.cpp", "news/screens/search/S.h", None),
    ("news/screens/shell/A.cpp", "news/screens/profile/P.h", None),
    ("news/screens/dossier/A.scenario.cpp", "news/screens/article/D.h", None),
    ("radio/screens/home/A.cpp", "platform/uiwindow/W.h", "only the applications"),
    ("radio/app/A.cpp", "platform/uiwindow/W.h", None),
    ("tools/screens/A.cpp", "platform/uiwindow/W.h", None),
    ("tools/devserver/A.cpp", "news/screens/scenarios/S.h", None),
]


class CheckFoldersTest(unittest.TestCase):
    def test_each_rule_names_what_breaks_it(self):
        with tempfile.TemporaryDirectory() as root:
            for relative, target, _ in CASES:
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "a", encoding="utf-8") as f:
                    f.write(f'// a file\n#include <vector>\n#include "{target}"\n')
            out = io.StringIO()
            with redirect_stdout(out), unittest.mock.patch.object(sys, "argv", ["check-folders.py", root]):
                status = check.main()
            lines = out.getvalue().splitlines()
            self.assertEqual(status, 1)
            for relative, target, rule in CASES:
                found = [line for line in lines if line.startswith(f'{relative}:3: includes "{target}": ')]
                with self.subTest(file=relative, include=target):
                    if rule is None:
                        self.assertEqual(found, [])
                    else:
                        self.assertEqual(len(found), 1, lines)
                        self.assertIn(rule, found[0])
            self.assertEqual(len(lines), sum(1 for case in CASES if case[2]), lines)

    def test_a_tree_that_keeps_the_rules_passes(self):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, "radio/screens/news/A.cpp")
            os.makedirs(os.path.dirname(path))
            with open(path, "w", encoding="utf-8") as f:
                f.write('#include "radio/screens/account/KRNewsLogin.h"\n#include "platform/ui/core/View.h"\n')
            out = io.StringIO()
            with redirect_stdout(out), unittest.mock.patch.object(sys, "argv", ["check-folders.py", root]):
                self.assertEqual(check.main(), 0)
            self.assertEqual(out.getvalue(), "")


if __name__ == "__main__":
    unittest.main()
