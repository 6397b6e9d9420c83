#!/usr/bin/env python3
"""Checks that every include of the product's code keeps the folder rules
that docs/architecture.md and the folders' READMEs write down.

    python3 scripts/check-folders.py [SOURCE_DIR]   # exit 1, naming each broken rule

The rules are the data below (RULES, PLATFORM_ORDER, RADIO_FAMILIES,
NEWS_FAMILIES). A rule
names the folders it holds for (`sources`, a path prefix each), the
includes it forbids (`forbidden`, path prefixes) and, where a folder may
include only some others, the ones it allows (`allowed`); `exceptions` are
the includes it lets through, each with its reason in the rule's text;
`skip_scenarios` leaves the scenarios out of its sources, `only_scenarios`
holds it for them alone. The
checked files are the C++ sources and headers of platform/, libs/, news/,
radio/ and tools/; an include is `#include "path"`, written from the top
of the tree. Each broken rule is printed as

    news/screens/foo/BCFoo.cpp:12: includes "radio/core/KRBar.h": the news never includes the radio or the tools
"""

import os
import re
import sys

CHECKED = ("platform/", "libs/", "news/", "radio/", "tools/")
SOURCE_SUFFIXES = (".h", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

# The platform's libraries, each using only those before it (the layers'
# table of docs/architecture.md).
PLATFORM_ORDER = ["core", "store", "net", "keychain", "media", "gfx", "ui", "uiwindow"]

# The toolkit's folders beside platform/ui/core (platform/ui/README.md).
UI_SIBLINGS = ["controllers", "controls", "text", "lists", "sheets", "nib", "gestures", "web", "testing"]

# The radio's screen families and the families each may include besides
# itself (radio/screens/README.md): everything stands on base; the player
# is embedded by the screens that show it; the shell holds them all. A
# family's scenarios (<Screen>.scenario.cpp) include the same families and
# what the scenarios share (scenarios/), which includes only base.
RADIO_FAMILIES = {
    "base": [],
    "player": ["base"],
    "picker": ["base"],
    "podcasts": ["base"],
    "shows": ["base", "player", "podcasts"],
    "history": ["base", "picker", "player"],
    "home": ["base", "picker", "player", "shows"],
    "videos": ["base", "player"],
    "account": ["base", "player"],
    "news": ["base", "player", "account"],
    "shell": ["base", "player", "picker", "podcasts", "shows", "history", "home", "videos", "news", "account"],
}

# The news kit's screen families and the families each may include besides
# itself (news/screens/README.md): everything stands on base (the base
# classes, the article row); a page opens a page of a family it may not
# include through the makers it is handed (base/BCKitScreens.h), which the
# shell joins; the shell holds the side menu, the pager and its pages. The
# scenarios may open any family.
NEWS_FAMILIES = {
    "base": [],
    "ads": ["base"],
    "account": ["base"],
    "search": ["base"],
    "settings": ["base", "account"],
    "comments": ["base", "account"],
    "dossier": ["base", "account"],
    "articles": ["base", "account", "ads", "search"],
    "article": ["base", "account", "ads", "comments", "dossier"],
    "profile": ["base", "dossier", "settings"],
    "airmenu": ["base"],
    "shell": ["base", "ads", "airmenu", "articles", "article", "profile"],
}

SCENARIO_FOLDERS = ("news/screens/scenarios/", "radio/screens/scenarios/", "libs/scenarios/")


def platform_rules():
    rules = []
    for index, name in enumerate(PLATFORM_ORDER):
        below = PLATFORM_ORDER[index + 1:]
        if below:
            rules.append({
                "sources": [f"platform/{name}/"],
                "forbidden": [f"platform/{other}/" for other in below],
                "rule": f"platform/{name} uses only the platform's libraries above it ({', '.join(PLATFORM_ORDER[:index]) or 'none'})",
            })
    return rules


def radio_family_rules():
    rules = []
    for family, allowed in RADIO_FAMILIES.items():
        rules.append({
            "sources": [f"radio/screens/{family}/"],
            "skip_scenarios": True,
            "forbidden": ["radio/screens/"],
            "allowed": [f"radio/screens/{f}/" for f in [family] + allowed],
            "rule": f"the radio's {family} screens include only "
                    + (", ".join(f"{f}/" for f in allowed) if allowed else "their own family")
                    + " among the radio's screen families",
        })
        rules.append({
            "sources": [f"radio/screens/{family}/"],
            "only_scenarios": True,
            "forbidden": ["radio/screens/"],
            "allowed": [f"radio/screens/{f}/" for f in [family] + allowed + ["scenarios"]],
            "rule": f"the radio's {family} scenarios include only "
                    + ", ".join(f"{f}/" for f in allowed + ["scenarios"])
                    + " among the radio's screen folders, as its screens",
        })
    return rules


def news_family_rules():
    rules = []
    for family, allowed in NEWS_FAMILIES.items():
        rules.append({
            "sources": [f"news/screens/{family}/"],
            "skip_scenarios": True,
            "forbidden": ["news/screens/"],
            "allowed": [f"news/screens/{f}/" for f in [family] + allowed],
            "rule": f"the news kit's {family} screens include only "
                    + (", ".join(f"{f}/" for f in allowed) if allowed else "their own family")
                    + " among the news screen families",
        })
    return rules


RULES = platform_rules() + [
    {
        "sources": ["platform/"],
        "forbidden": ["libs/", "news/", "radio/", "tools/"],
        "rule": "the platform includes nothing above it (libs, news, radio, tools)",
    },
    {
        "sources": ["platform/ui/core/"],
        "forbidden": [f"platform/ui/{sibling}/" for sibling in UI_SIBLINGS],
        # A view's controller is in the view's responder chain and a window
        # holds its root controller: the view controller is the one sibling
        # the core names.
        "exceptions": ["platform/ui/controllers/ViewController.h"],
        "rule": "the toolkit's core/ includes none of its siblings (but the view controller of a view's responder chain)",
    },
    {
        "sources": ["libs/"],
        "forbidden": ["news/", "radio/", "tools/"],
        "rule": "the in-house libraries include no application and no tool",
    },
    {
        "sources": ["news/"],
        "forbidden": ["radio/", "tools/"],
        "rule": "the news never includes the radio or the tools",
    },
    {
        "sources": ["radio/"],
        "forbidden": ["tools/"],
        "rule": "the radio never includes the tools",
    },
    {
        "sources": ["news/services/"],
        "forbidden": ["news/screens/", "news/app/"],
        "rule": "the news services lie below the news screens and the news application",
    },
    {
        "sources": ["radio/core/"],
        "forbidden": ["radio/screens/", "radio/app/"],
        "rule": "the radio's core lies below the radio's screens and application",
    },
    {
        # The share texts take the radio they name, not the player holding it.
        "sources": ["radio/core/model/"],
        "forbidden": ["radio/core/audio/"],
        "rule": "the radio's model includes no audio controller",
    },
    {
        "sources": ["news/screens/", "radio/screens/"],
        "forbidden": ["news/app/", "radio/app/"],
        "rule": "the screens lie below the applications",
    },
    {
        "sources": ["news/screens/", "radio/screens/"],
        "skip_scenarios": True,
        "forbidden": list(SCENARIO_FOLDERS),
        "forbidden_suffixes": [".scenario.cpp"],
        "rule": "a screen never includes the scenarios (the applications never carry them)",
    },
    {
        "sources": list(CHECKED),
        "except_sources": ["platform/uiwindow/", "radio/app/", "news/app/", "tools/screens/"],
        "forbidden": ["platform/uiwindow/"],
        "rule": "only the applications (radio/app, news/app) and kestrel-screens (tools/screens) include the window host",
    },
    {
        # What opens a family's screens sits beside that family
        # (<family>/KR<Family>ScenarioSupport.h).
        "sources": ["radio/screens/scenarios/"],
        "forbidden": ["radio/screens/"],
        "allowed": ["radio/screens/base/", "radio/screens/scenarios/"],
        "rule": "what the radio's scenarios share includes no screen family but base/",
    },
] + radio_family_rules() + news_family_rules()


def is_scenario(path):
    return path.endswith(".scenario.cpp") or any(path.startswith(folder) for folder in SCENARIO_FOLDERS)


def applies(rule, path):
    if not any(path.startswith(prefix) for prefix in rule["sources"]):
        return False
    if any(path.startswith(prefix) for prefix in rule.get("except_sources", [])):
        return False
    if rule.get("only_scenarios") and not is_scenario(path):
        return False
    return not (rule.get("skip_scenarios") and is_scenario(path))


def breaks(rule, path, target):
    if target in rule.get("exceptions", []):
        return False
    forbidden = any(target.startswith(prefix) for prefix in rule["forbidden"])
    forbidden = forbidden or any(target.endswith(suffix) for suffix in rule.get("forbidden_suffixes", []))
    if not forbidden:
        return False
    return not any(target.startswith(prefix) for prefix in rule.get("allowed", []))


def source_files(root):
    for top in CHECKED:
        for folder, folders, files in os.walk(os.path.join(root, top)):
            folders[:] = sorted(f for f in folders if not f.startswith(("build", ".")))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def broken_rules(root):
    broken = []
    for path in source_files(root):
        rules = [rule for rule in RULES if applies(rule, path)]
        if not rules:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                for rule in rules:
                    if breaks(rule, path, target):
                        broken.append((path, number, target, rule["rule"]))
    return broken


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    broken = broken_rules(os.path.abspath(root))
    for path, number, target, rule in broken:
        print(f'{path}:{number}: includes "{target}": {rule}')
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
