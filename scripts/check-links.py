#!/usr/bin/env python3
"""Checks that every relative link of the project's Markdown files (the
READMEs and docs/architecture.md) leads to a file or folder that exists.

    python3 scripts/check-links.py [SOURCE_DIR]   # exit 1, naming each broken link

A link is `[text](target)`; targets with a scheme (https:, mailto:) and
anchors within the page (#...) are not followed, and a target's own anchor is
dropped before the check. Build folders and .git are skipped.
"""

import os
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def markdown_files(root):
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if not f.startswith(("build", ".")) and f != "fuzz-out")
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def broken_links(root):
    broken = []
    for path in markdown_files(root):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for match in LINK.finditer(line):
                    target = match.group(1)
                    if SCHEME.match(target) or target.startswith("#"):
                        continue
                    target = target.split("#", 1)[0]
                    if not os.path.exists(os.path.join(os.path.dirname(path), target)):
                        broken.append((os.path.relpath(path, root), number, match.group(1)))
    return broken


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    broken = broken_links(os.path.abspath(root))
    for path, number, target in broken:
        print(f"{path}:{number}: the link '{target}' leads to nothing")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
