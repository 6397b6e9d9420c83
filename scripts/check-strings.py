#!/usr/bin/env python3
"""Checks that every literal key the code looks up in a "Localizable" table
has an entry in that table.

    python3 scripts/check-strings.py [SOURCE_DIR]          # the check (exit 1 on a missing key)
    python3 scripts/check-strings.py --list [SOURCE_DIR]   # every key found, with its table and place

A lookup is a call of one of the functions in LOOKUPS below; the key is the
string literal (or the adjacent literals) of its key argument, every branch of
a conditional included. A key argument that is a name is followed to a
`name = "literal"` in the same file. A lookup whose receiver bundle the check
cannot tell is itself a failure, so that no new call slips past it.

The interface files hold no lookups: the texts they give are shown as they
stand, so there is nothing to check there for keys.

The texts a person reads keep one form of the words written in FORMS below:
the tables' texts and the interface files' title and text attributes fail
on a form FORMS refuses.
"""

import os
import re
import sys

TABLES = {
    "main": "resources/fr.lproj/Localizable.strings",
    "kit": "resources/BrivoKitResources.bundle/fr.lproj/Localizable.strings",
    "services": "resources/BrivoServicesResources.bundle/fr.lproj/Localizable.strings",
}

# (path prefix, function, indices of the key arguments, table). A helper that
# passes its own parameter on to a lookup is listed with its callers' table.
LOOKUPS = [
    ("", "CORE_LOCALIZED", [0], "main"),
    ("", "BCKitLocalizedString", [0], "kit"),
    ("", "BCLocalizedString", [0], "services"),
    ("radio/", "localized", [0], "main"),
    ("radio/core/model/KRRelativeDate.cpp", "countText", [1, 2], "main"),
    ("news/services/", "localized", [0], "services"),
    ("news/services/service/BCAccountType.cpp", "accountError", [1], "services"),
    ("news/screens/", "appText", [0], "main"),
    ("news/screens/base/BCRelativeDate.cpp", "pick", [1, 2], "kit"),
    ("news/screens/base/BCRelativeDate.cpp", "withCount", [0], "kit"),
    ("libs/forms/", "fail", [2], "main"),
    ("libs/forms/", "validationError", [1], "main"),
]

# The bundle a `...->localizedString(` is sent to, by the expression that
# gives it.
BUNDLES = {
    "core::Bundle::mainBundle()": "main",
    "Bundle::mainBundle()": "main",
    "brivoKitBundle()": "kit",
    "brivoServicesBundle()": "services",
}

SCANNED = ["platform", "libs", "news", "radio", "tools"]

# (refused form, the one form written): one spelling of the same word on
# every screen.
FORMS = [
    (re.compile(r"\bOK\b"), "Ok"),
]
# The shown texts of the interface files.
SHOWN_ATTRIBUTE = re.compile(r'\b(?:title|text|placeholder)="([^"]*)"')


def form_failures(root, tables):
    """The shown texts that use a refused form."""
    failures = []
    shown = [("%s: the text of \"%s\"" % (TABLES[name], key), value)
             for name, table in tables.items() for key, value in table.items()]
    for top in ("news", "radio"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for file in sorted(files):
                if not file.endswith(".ui.xml"):
                    continue
                path = os.path.join(folder, file)
                with open(path, encoding="utf-8") as handle:
                    for number, line in enumerate(handle, 1):
                        for match in SHOWN_ATTRIBUTE.finditer(line):
                            shown.append(("%s:%d" % (os.path.relpath(path, root), number), match.group(1)))
    for place, text in shown:
        for refused, form in FORMS:
            if refused.search(text):
                failures.append('%s: "%s" is written "%s" on every screen' % (place, text, form))
    return failures
# The bundle class itself: its header and source only name the lookup.
SKIPPED = ["platform/core/files/"]

CPP_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "'": "'", "0": "\0"}


def strip_comments(text):
    """The text with its comments blanked (line breaks kept), strings untouched."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i : j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_literal(text, i):
    """The decoded C++ string literal starting at text[i] == '"', and the index after it."""
    value = []
    j = i + 1
    while text[j] != '"':
        if text[j] == "\\":
            value.append(CPP_ESCAPES.get(text[j + 1], text[j + 1]))
            j += 2
        else:
            value.append(text[j])
            j += 1
    return "".join(value), j + 1


def call_arguments(text, i):
    """The arguments of the call whose '(' is at text[i]: for each, its raw
    text and its literal keys (adjacent literals joined)."""
    args, raw, literals = [], [], []
    depth, j, last_was_literal = 0, i + 1, False
    while j < len(text):
        c = text[j]
        if c == '"':
            value, j = read_literal(text, j)
            if last_was_literal:
                literals[-1] += value
            else:
                literals.append(value)
            raw.append('"' + value + '"')
            last_was_literal = True
            continue
        if c == "'":
            k = j + 1
            while text[k] != "'":
                k += 2 if text[k] == "\\" else 1
            raw.append(text[j : k + 1])
            j = k + 1
            last_was_literal = False
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append(("".join(raw).strip(), literals))
                return args
            depth -= 1
        elif c == "," and depth == 0:
            args.append(("".join(raw).strip(), literals))
            raw, literals, last_was_literal = [], [], False
            j += 1
            continue
        if not c.isspace():
            last_was_literal = False
        raw.append(c)
        j += 1
    return args


def named_literal(text, name):
    """The literal a `name = "..."` of the file gives, or None."""
    match = re.search(r"\b" + re.escape(name) + r'\s*=\s*"', text)
    if not match:
        return None
    return read_literal(text, match.end() - 1)[0]


def keys_of(text, args, indices):
    keys = []
    for index in indices:
        if index >= len(args):
            continue
        raw, literals = args[index]
        if literals:
            keys.extend(literals)
        elif re.fullmatch(r"[A-Za-z_]\w*", raw):
            value = named_literal(text, raw)
            if value is not None:
                keys.append(value)
    return keys


def receiver_table(text, at):
    """The table of a `<receiver>->localizedString(` whose '->' is at text[at]."""
    before = text[:at].rstrip()
    for expression, table in BUNDLES.items():
        if before.endswith(expression):
            return table
    match = re.search(r"(\w+)$", before)
    if not match:
        return None
    name = match.group(1)
    # The nearest earlier assignment of that name.
    table = None
    for assignment in re.finditer(r"\b" + re.escape(name) + r"\s*=\s*([\w:]+\(\))", text[:at]):
        table = BUNDLES.get(assignment.group(1))
    return table


def lookups_in(path, relative):
    """(table or None, key, line) of every literal lookup in the file."""
    with open(path, encoding="utf-8") as f:
        text = strip_comments(f.read())
    found = []
    for prefix, function, indices, table in LOOKUPS:
        if not relative.startswith(prefix):
            continue
        for match in re.finditer(r"(?<![\w.>:])" + function + r"\s*\(", text):
            args = call_arguments(text, match.end() - 1)
            line = text.count("\n", 0, match.start()) + 1
            for key in keys_of(text, args, indices):
                found.append((table, key, line))
    for match in re.finditer(r"->\s*localizedString\s*\(", text):
        args = call_arguments(text, match.end() - 1)
        keys = keys_of(text, args, [0])
        if not keys:
            continue
        table = receiver_table(text, match.start())
        if len(args) >= 3 and args[2][1] and args[2][1] != ["Localizable"]:
            table = None  # another table than "Localizable": unknown here
        line = text.count("\n", 0, match.start()) + 1
        for key in keys:
            found.append((table, key, line))
    return found


def parse_table(path):
    """The keys of a ".strings" file, read as the bundle reads them."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    entries = {}
    i, n = 0, len(text)

    def skip():
        nonlocal i
        while i < n:
            if text[i].isspace():
                i += 1
            elif text.startswith("//", i):
                j = text.find("\n", i)
                i = n if j < 0 else j + 1
            elif text.startswith("/*", i):
                j = text.find("*/", i + 2)
                if j < 0:
                    raise ValueError("unterminated comment")
                i = j + 2
            else:
                return

    def quoted():
        nonlocal i
        if i >= n or text[i] != '"':
            raise ValueError("expected '\"' at line %d" % (text.count("\n", 0, i) + 1))
        value = []
        i += 1
        while i < n and text[i] != '"':
            if text[i] == "\\" and i + 1 < n:
                e = text[i + 1]
                if e in "uU":
                    value.append(chr(int(text[i + 2 : i + 6], 16)))
                    i += 6
                    continue
                value.append({"n": "\n", "t": "\t", "r": "\r"}.get(e, e))
                i += 2
            else:
                value.append(text[i])
                i += 1
        if i >= n:
            raise ValueError("unterminated text")
        i += 1
        return "".join(value)

    def expect(c):
        nonlocal i
        skip()
        if i >= n or text[i] != c:
            raise ValueError("expected '%s' at line %d" % (c, text.count("\n", 0, i) + 1))
        i += 1

    while True:
        skip()
        if i >= n:
            return entries
        key = quoted()
        expect("=")
        skip()
        entries[key] = quoted()
        expect(";")


def main(argv):
    listing = "--list" in argv
    rest = [a for a in argv[1:] if a != "--list"]
    root = os.path.abspath(rest[0] if rest else os.path.join(os.path.dirname(__file__), ".."))

    tables, failures = {}, []
    for name, relative in TABLES.items():
        try:
            tables[name] = parse_table(os.path.join(root, relative))
        except (OSError, ValueError) as error:
            failures.append("table %s (%s) cannot be read: %s" % (name, relative, error))
            tables[name] = {}

    found = []
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for file in sorted(files):
                if not file.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, file)
                relative = os.path.relpath(path, root)
                if any(relative.startswith(s) for s in SKIPPED):
                    continue
                for table, key, line in lookups_in(path, relative):
                    found.append((table, key, "%s:%d" % (relative, line)))

    for table, key, place in found:
        if listing:
            print("%-8s %-50r %s" % (table, key, place))
        if table is None:
            failures.append('%s: the key "%s" is looked up in a bundle this check cannot tell' % (place, key))
        elif key not in tables[table]:
            failures.append('%s: the key "%s" is missing from the table %s (%s)' % (place, key, table, TABLES[table]))

    failures += form_failures(root, tables)

    for failure in failures:
        print(failure, file=sys.stderr)
    if not listing:
        print("strings: %d lookups, %d missing" % (len(found), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
