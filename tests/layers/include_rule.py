#!/usr/bin/python3
"""The rule of includes between the folders of src/: each folder includes only the folders
below it. At the bottom are the helpers every layer uses (shared), the error model (fault) and
the version numbers, which read their text with shared's helpers; then the domain, which includes nothing but those; the use cases (app),
which add the domain; the adapters, which add the use cases; the generic parts of the command
line (cli), which add the adapters; then the commands, one folder each under command/, beside
the two folders they share: what the commands that read a recipe share (command/recipes) and
the damage run with its words, which generate and corrupt share (command/damage). No other
command includes another, except that validate asks the generate run what a run would write.
On top is the tool: dispatch, the help and the one list of commands. The rule is about what the
libraries are built from; a test and
the headers only tests include may use an adapter to build what they check, such as a recipe
read by the real reader. Test code is named so: name_test.cpp and name_test.h, testing.h,
fixture.h, fake_*.h and test_*.h, everything in src/testkit, and the fuzz targets in a folder
called fuzz. No library file includes test code, so a name cannot take a library file out of
the rule.

Usage: include_rule.py <repository root>; prints every include that breaks the rule and exits 1
when there is one.
"""

import os
import re
import sys

BASE = ("shared", "fault", "version")
BELOW_CLI = BASE + ("domain", "app", "adapter")
BELOW_COMMANDS = BELOW_CLI + ("cli",)
COMMANDS = ("command/generate", "command/corrupt", "command/validate", "command/verify", "command/quick")
# What the library code of each folder may include, by the include's first folder (a command by
# its own folder under command/). A folder of src/ missing here is a fault of this table.
ALLOWED = {
    "shared": ("shared",),
    "fault": ("fault",),
    "version": ("version", "shared"),
    "embed": ("embed",),
    "license": ("license", "fault"),
    "domain": ("domain", "fault", "shared"),
    "app": BASE + ("domain", "app"),
    "adapter": BELOW_CLI + ("embed",),  # the build-time generators write through embed/changed.h
    "cli": BELOW_COMMANDS,
    "command/recipes": BELOW_COMMANDS + ("command/recipes",),
    "command/damage": BELOW_COMMANDS + ("command/damage",),
    "command/generate": BELOW_COMMANDS + ("command/recipes", "command/damage", "command/generate"),
    "command/corrupt": BELOW_COMMANDS + ("command/damage", "command/corrupt"),
    "command/validate": BELOW_COMMANDS + ("command/recipes", "command/generate", "command/validate"),
    "command/verify": BELOW_COMMANDS + ("command/verify",),
    "command/quick": BELOW_COMMANDS + ("command/quick",),
    "tool": BELOW_COMMANDS + ("license", "command/recipes", "command/damage") + COMMANDS + ("tool",),
    ".": ("cli", "tool"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def test_code(name):
    return (name.endswith(("_test.cpp", "_test.h")) or name in ("testing.h", "fixture.h")
            or (name.startswith(("fake_", "test_")) and name.endswith(".h")))


def test_header(include):
    """Whether an include names test code: a test-only header or the test kit."""
    return include.startswith("testkit/") or test_code(include.split("/")[-1])


def library_includes(folder):
    """(path, line, include) for every include of the files libraries are built from under the
    folder, the test kit and the fuzz targets left out."""
    for at, _, files in os.walk(folder):
        parts = os.path.normpath(at).split(os.sep)
        if "testkit" in parts or "fuzz" in parts:
            continue
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".in")) or test_code(name):
                continue
            path = os.path.join(at, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                yield path, text.count("\n", 0, m.start()) + 1, m.group(1)


def folder_of(relative):
    """The folder a path below src/ belongs to in the rule: its first folder, or a command's own."""
    parts = relative.split("/")
    if len(parts) == 1:
        return "."
    return "/".join(parts[:2]) if parts[0] == "command" else parts[0]


def breaches(root):
    src = os.path.join(root, "src")
    found = []
    for path, line, include in library_includes(src):
        where = f"{os.path.relpath(path, root)}:{line}"
        if test_header(include):
            found.append(f"{where}: library code includes test code {include}")
            continue
        if "/" not in include or not os.path.isdir(os.path.join(src, include.split("/")[0])):
            continue  # a generated header or one from outside src/
        folder = folder_of(os.path.relpath(path, src).replace(os.sep, "/"))
        if folder not in ALLOWED:
            found.append(f"{where}: src/{folder} has no place in the include rule")
        elif folder_of(include) not in ALLOWED[folder]:
            found.append(f"{where}: src/{folder} includes {include}")
    return found

if __name__ == "__main__":
    problems = breaches(sys.argv[1])
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)
