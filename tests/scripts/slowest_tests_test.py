#!/usr/bin/env python3
"""scripts/slowest-tests.py on JUnit files of its own: the slowest tests of
every file, slowest first, those over the limit marked, a missing file
passed over."""

import importlib.util
import io
import os
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "slowest-tests.py")
spec = importlib.util.spec_from_file_location("slowest_tests", SCRIPT)
slowest = importlib.util.module_from_spec(spec)
spec.loader.exec_module(slowest)


def junit(cases):
    rows = "".join(f'<testcase name="{name}" classname="{name}" time="{seconds}" status="run"/>'
                   for name, seconds in cases)
    return f'<?xml version="1.0" encoding="UTF-8"?><testsuite name="Untitled" tests="{len(cases)}">{rows}</testsuite>'


class SlowestTestsTest(unittest.TestCase):
    def test_the_slowest_of_every_run_slowest_first_those_over_the_limit_marked(self):
        with tempfile.TemporaryDirectory() as folder:
            first, second = os.path.join(folder, "first.xml"), os.path.join(folder, "second.xml")
            with open(first, "w", encoding="utf-8") as f:
                f.write(junit([("a.Quick", 0.5), ("a.Slow", 25.25), ("a.Middle", 3)]))
            with open(second, "w", encoding="utf-8") as f:
                f.write(junit([("b.Slower", 40), ("b.Quicker", 0.25)]))
            out = io.StringIO()
            with redirect_stdout(out):
                status = slowest.main(["--count", "3", first, second, os.path.join(folder, "missing.xml")])
            self.assertEqual(status, 0)
            self.assertEqual(out.getvalue().splitlines(), [
                "the 3 slowest of 5 tests:",
                "   40.00 s  b.Slower  (over 20 s)",
                "   25.25 s  a.Slow  (over 20 s)",
                "    3.00 s  a.Middle",
            ])

    def test_no_file_says_so(self):
        out = io.StringIO()
        with redirect_stdout(out):
            self.assertEqual(slowest.main(["/nonexistent/junit.xml"]), 0)
        self.assertEqual(out.getvalue(), "no test times (no JUnit file was written)\n")


if __name__ == "__main__":
    unittest.main()
