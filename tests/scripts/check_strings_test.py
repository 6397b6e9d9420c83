#!/usr/bin/env python3
"""scripts/check-strings.py on a small tree of its own: it must find every
kind of lookup the code uses, pass when the tables hold the keys, and name
the key, the place and the table of each one that is missing."""

import importlib.util
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-strings.py")
spec = importlib.util.spec_from_file_location("check_strings", SCRIPT)
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)

SOURCES = {
    # The radio's helper, a conditional key and an escaped line break.
    "radio/screens/A.cpp": r'''
std::string localized(const char* key) { return core::Bundle::mainBundle()->localizedString(key, "", "Localizable"); }
void A::f() {
    label->setText(localized(ok ? "Lecture" : "Pause"));
    other->setText(localized("Deux\nlignes"));
    // localized("in a comment") is no lookup
    title = CORE_LOCALIZED("PARTAGER " "CE TITRE");
}
''',
    # A key held in a named constant, and the kit's lookup.
    "news/screens/B.cpp": r'''
void B::g() {
    constexpr const char* failed = "Mise à jour impossible";
    text = BCKitLocalizedString(failed);
    auto bundle = core::Bundle::mainBundle();
    more = bundle->localizedString("Aucune connexion", "", "Localizable");
}
''',
    # The services' helper with the key as its second argument.
    "news/services/service/BCAccountType.cpp": r'''
void h() { return accountError(BCAccountErrorClient, "connection_failed.client_error"); }
''',
}

ALL_KEYS = {
    "main": ["Lecture", "Pause", "Deux\\nlignes", "PARTAGER CE TITRE", "Aucune connexion"],
    "kit": ["Mise à jour impossible"],
    "services": ["connection_failed.client_error"],
}


def make_tree(root, keys):
    for relative, text in SOURCES.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    for table, relative in check.TABLES.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write("/* a table */\n")
            for key in keys.get(table, []):
                f.write('"%s" = "%s";\n' % (key, key))


def run(root):
    out, err = io.StringIO(), io.StringIO()
    with redirect_stdout(out), redirect_stderr(err):
        status = check.main(["check-strings.py", root])
    return status, err.getvalue()


class CheckStringsTest(unittest.TestCase):
    def test_every_lookup_found_and_held(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, ALL_KEYS)
            self.assertEqual(run(root), (0, ""))

    def test_lookup_in_an_unknown_bundle_fails(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, ALL_KEYS)
            with open(os.path.join(root, "radio/screens/C.cpp"), "w", encoding="utf-8") as f:
                f.write('void c() {\n    bad = unknownBundle()->localizedString("Perdu");\n}\n')
            status, err = run(root)
            self.assertEqual(status, 1)
            self.assertEqual(err.strip().splitlines(),
                             ['radio/screens/C.cpp:2: the key "Perdu" is looked up in a bundle this check cannot tell'])

    def test_missing_keys_named_with_place_and_table(self):
        cases = [
            ("main", "Pause", 'radio/screens/A.cpp:4: the key "Pause" is missing from the table main'),
            ("main", "Deux\\nlignes", 'radio/screens/A.cpp:5: the key "Deux\nlignes" is missing from the table main'),
            ("main", "PARTAGER CE TITRE", 'radio/screens/A.cpp:7: the key "PARTAGER CE TITRE" is missing'),
            ("main", "Aucune connexion", 'news/screens/B.cpp:6: the key "Aucune connexion" is missing from the table main'),
            ("kit", "Mise à jour impossible", 'the key "Mise à jour impossible" is missing from the table kit'),
            ("services", "connection_failed.client_error",
             'the key "connection_failed.client_error" is missing from the table services'),
        ]
        for table, key, message in cases:
            with self.subTest(key=key), tempfile.TemporaryDirectory() as root:
                keys = {name: [k for k in values if not (name == table and k == key)] for name, values in ALL_KEYS.items()}
                make_tree(root, keys)
                status, err = run(root)
                self.assertEqual(status, 1)
                self.assertIn(message, err)
                self.assertNotIn("in a comment", err)

    def test_malformed_table_fails(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, ALL_KEYS)
            with open(os.path.join(root, check.TABLES["kit"]), "a", encoding="utf-8") as f:
                f.write('"no semicolon" = "x"\n')
            status, err = run(root)
            self.assertEqual(status, 1)
            self.assertIn("table kit", err)
            self.assertIn("cannot be read", err)


if __name__ == "__main__":
    unittest.main()
