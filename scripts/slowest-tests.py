#!/usr/bin/env python3
"""Prints the slowest tests of a CTest run, from the JUnit files ctest
wrote (`ctest --output-junit FILE`), so that anyone sees where the suite's
time goes. A test over the limit is marked; the run's outcome is ctest's.

    python3 scripts/slowest-tests.py [--count N] [--limit SECONDS] JUNIT...

A file that is missing (its run did not start) is passed over.
"""

import argparse
import os
import sys
import xml.etree.ElementTree as ElementTree

# No single test takes longer than this (a test waits for a condition, not
# a clock; a longer one is a piece of the suite to split or speed up).
LIMIT_SECONDS = 20.0


def test_times(paths):
    times = []
    for path in paths:
        if not os.path.exists(path):
            continue
        for case in ElementTree.parse(path).getroot().iter("testcase"):
            try:
                seconds = float(case.get("time", "0"))
            except ValueError:
                continue
            times.append((seconds, case.get("name", "?")))
    return times


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("--limit", type=float, default=LIMIT_SECONDS)
    parser.add_argument("junit", nargs="+")
    args = parser.parse_args(argv)
    times = sorted(test_times(args.junit), key=lambda entry: (-entry[0], entry[1]))
    if not times:
        print("no test times (no JUnit file was written)")
        return 0
    slowest = times[: args.count]
    print(f"the {len(slowest)} slowest of {len(times)} tests:")
    for seconds, name in slowest:
        mark = f"  (over {args.limit:g} s)" if seconds > args.limit else ""
        print(f"{seconds:8.2f} s  {name}{mark}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
