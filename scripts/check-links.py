#!/usr/bin/env python3
"""Checks that every relative link of the project's Markdown files (the
READMEs and docs/architecture.md) leads to a file or folder that exists, and
so does every path they write in backticks.

    python3 scripts/check-links.py [SOURCE_DIR]   # exit 1, naming each broken one

A link is `[text](target)`; targets with a scheme (https:, mailto:) and
anchors within the page (#...) are not followed, and a target's own anchor is
dropped before the check. Build folders and .git are skipped.

A path in backticks is a word with a slash that names a source file (an
extension of PATH_EXTENSIONS) or a folder (a trailing slash), such as
`platform/core/objects/Value.cpp` or `radio/screens/history/`; a line number
after it (`Value.cpp:78`) is dropped. It may be written from the top of the
tree, from the Markdown file's folder or from any folder above that one
(`controls/Slider.h` in platform/ui/README.md). Not checked: placeholders
(`<family>`, `*`, `...`), absolute paths, built files (`build/...`) and
anything with a scheme.
"""

import os
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
CODE = re.compile(r"`([^`\s]+)`")
PATH_EXTENSIONS = (".h", ".cpp", ".md", ".py", ".sh", ".txt", ".cmake", ".xml", ".json", ".mom", ".strings", ".conf")
PLACEHOLDER = re.compile(r"[<>*{}$~|]|\.\.\.")
ALTERNATIVES = re.compile(r"\{([^{}]*,[^{}]*)\}")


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


def written_paths(word):
    """The paths a word in backticks names: `a/{B,C}.h` names a/B.h and a/C.h."""
    match = ALTERNATIVES.search(word)
    if not match:
        return [word]
    paths = []
    for choice in match.group(1).split(","):
        paths.extend(written_paths(word[: match.start()] + choice + word[match.end() :]))
    return paths


def written_path(word):
    """The path a word in backticks names, or None when it names none."""
    word = re.sub(r":\d+(-\d+)?(,\d+(-\d+)?)*$", "", word)
    if "/" not in word or PLACEHOLDER.search(word) or SCHEME.match(word):
        return None
    if word.startswith(("/", "build", "./", "../", "-")) or "//" in word:
        return None
    if not (word.endswith("/") or word.endswith(PATH_EXTENSIONS)):
        return None
    if word.count("/") == 1 and word.endswith("/"):
        return None  # a folder named in its context (`core/` of platform/ui)
    return word


def resolves(root, markdown_path, target):
    folder = os.path.dirname(markdown_path)
    while True:
        if os.path.exists(os.path.join(folder, target)):
            return True
        if os.path.samefile(folder, root) or len(folder) <= len(root):
            return False
        folder = os.path.dirname(folder)


def tree_entries(root):
    """Every file and folder of the tree, as paths from its top."""
    entries = []
    for folder, folders, files in os.walk(root):
        folders[:] = [f for f in folders if not f.startswith(("build", ".")) and f != "fuzz-out"]
        relative = os.path.relpath(folder, root)
        for name in folders + files:
            entries.append(os.path.normpath(os.path.join(relative, name)))
    return entries


def named_in_context(entries, target):
    """A two-part path (`fr.lproj/Localizable.strings`) names the file of that
    folder wherever the text is about."""
    target = target.rstrip("/")
    if target.count("/") != 1:
        return False
    return any(entry == target or entry.endswith("/" + target) for entry in entries)


def stale_paths(root):
    entries = tree_entries(root)
    stale = []
    for path in markdown_files(root):
        with open(path, encoding="utf-8") as f:
            fenced = False
            for number, line in enumerate(f, 1):
                if line.lstrip().startswith("```"):
                    fenced = not fenced
                    continue
                if fenced:
                    continue
                for match in CODE.finditer(line):
                    for word in written_paths(match.group(1)):
                        target = written_path(word)
                        if target and not resolves(root, path, target) and not named_in_context(entries, target):
                            stale.append((os.path.relpath(path, root), number, word))
    return stale


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    broken = broken_links(root)
    for path, number, target in broken:
        print(f"{path}:{number}: the link '{target}' leads to nothing")
    stale = stale_paths(root)
    for path, number, target in stale:
        print(f"{path}:{number}: the path `{target}` names nothing in the tree")
    return 1 if broken or stale else 0


if __name__ == "__main__":
    sys.exit(main())
