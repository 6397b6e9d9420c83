#!/usr/bin/env python3
"""Checks that the Markdown pages of the tree name screens, states and
goldens only as `kestrel-screens --list` and the goldens' folder know them,
both ways: the registry of screen scenarios is the one list of screens and
states, so a page that names one keeps no copy of it that could go stale,
and a page that lists them lists them whole (or, better, points at
`kestrel-screens --list` and lists nothing).

    python3 scripts/check-screen-states.py KESTREL_SCREENS [SOURCE_DIR]   # exit 1, naming each fault

Three forms are read in every `*.md` of the tree (outside build folders):

- a command, `kestrel-screens NAME STATE ...`: NAME is a listed screen, and
  STATE (when given, not an option) one of its states, or any text for a
  screen whose argument is free;
- a list of a screen's states, `` `NAME` (`state`, `state`; ...) ``: the
  backticked words before the first ";", ":" or ")" are states of NAME,
  and they are all of its named states;
- a list of a row's goldens, `` `NAME` ... (goldens `state`, `state`) ``:
  each is a golden of the first listed screen the line names (a file
  `tests/fixtures/screens/<application>/<family>/NAME.<state>.json`), and
  they are all of its goldens.

Each fault is printed as

    radio/screens/player/README.md:21: KRRadioPlayerViewController has no state "full.paused" (kestrel-screens --list)
    radio/screens/player/README.md:22: the list of KRRadioPlayerViewController's states leaves out "full.failed" (kestrel-screens --list)
"""

import os
import re
import subprocess
import sys

SKIPPED_FOLDERS = {".git", "build", "node_modules"}
GOLDENS_FOLDER = os.path.join("tests", "fixtures", "screens")
COMMAND = re.compile(r"kestrel-screens\s+([A-Z][A-Za-z0-9_]*)(?:[ \t]+([^\s`#]+))?")
SCREEN_STATES = re.compile(r"`([A-Z][A-Za-z0-9_]*)`\s+\(([^;:)]*)")
GOLDENS = re.compile(r"goldens?\s+((?:`[^`]+`(?:,\s*|\s+and\s+)?)+)")
TICKED = re.compile(r"`([^`]+)`")
STATE = re.compile(r"^[a-z][A-Za-z0-9.-]*$")


def parse_list(text):
    """The screens of `--list`: name -> (set of named states, free argument)."""
    screens = {}
    for line in text.splitlines():
        if not line.strip():
            continue
        name, _, rest = line.partition("  ")
        states_text = rest.split("  ")[0]
        states = set()
        free = False
        for state in states_text.split(" | "):
            state = state.strip()
            if state == "...":
                free = True
            elif state and state != "-":
                states.add(state)
        screens[name.strip()] = (states, free)
    return screens


def markdown_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def goldens_of(root):
    """The goldens of the tree: screen name -> set of states with a golden."""
    goldens = {}
    folder = os.path.join(root, GOLDENS_FOLDER)
    for parent, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".json") and "." in name[: -len(".json")]:
                screen, _, state = name[: -len(".json")].partition(".")
                goldens.setdefault(screen, set()).add(state)
    return goldens


def check_line(line, screens, goldens=None):
    """The complaints about one line of Markdown."""
    complaints = []
    goldens = goldens if goldens is not None else {}

    def knows(name, state):
        states, free = screens[name]
        if state not in states and not free:
            complaints.append(f'{name} has no state "{state}"')

    for match in COMMAND.finditer(line):
        name, state = match.group(1), match.group(2)
        if name == "NAME":
            continue
        if name not in screens:
            complaints.append(f'no screen "{name}"')
            continue
        if state and not state.startswith("-") and state != "STATE":
            knows(name, state)
    for match in SCREEN_STATES.finditer(line):
        name = match.group(1)
        if name not in screens:
            continue
        listed = [state for state in TICKED.findall(match.group(2)) if STATE.match(state)]
        for state in listed:
            knows(name, state)
        if listed:
            for state in sorted(screens[name][0] - set(listed)):
                complaints.append(f"the list of {name}'s states leaves out \"{state}\"")
    matches = list(GOLDENS.finditer(line))
    if matches:
        named = [n for n in TICKED.findall(line) if n in screens]
        if named:
            screen = named[0]
            listed = [state for match in matches for state in TICKED.findall(match.group(1))]
            for state in listed:
                if state not in goldens.get(screen, set()):
                    complaints.append(f'{screen} has no golden "{state}"')
            for state in sorted(goldens.get(screen, set()) - set(listed)):
                complaints.append(f"the list of {screen}'s goldens leaves out \"{state}\"")
    return complaints


def check(root, screens):
    failures = []
    goldens = goldens_of(root)
    for path in markdown_files(root):
        relative = os.path.relpath(path, root)
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for complaint in check_line(line, screens, goldens):
                    failures.append(f"{relative}:{number}: {complaint} (kestrel-screens --list)")
    return failures


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[4].strip())
        return 2
    program = argv[1]
    root = argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    listed = subprocess.run([program, "--list"], capture_output=True, text=True, check=True).stdout
    screens = parse_list(listed)
    if not screens:
        print(f"{program} --list printed no screen")
        return 1
    failures = check(root, screens)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
