#!/usr/bin/python3
"""The one rule of includes between the layers of src/: the domain includes nothing of the use
cases, the adapters or the command line; the use cases nothing of the adapters or the command
line; the adapters nothing of the command line. The rule is about what the libraries are built from;
a test and the headers only tests include may use an adapter to build what they check, such as a
recipe read by the real reader. Test code is named so: name_test.cpp and name_test.h, testing.h,
fixture.h, fake_*.h and test_*.h, everything in src/testkit, and the fuzz targets in a folder
called fuzz. No library file includes test
code, so a name cannot take a library file out of the rule.

Usage: include_rule.py <repository root>; prints every include that breaks the rule and exits 1
when there is one.
"""

import os
import re
import sys

FORBIDDEN = {
    "domain": ("app", "adapter", "cli"),
    "app": ("adapter", "cli"),
    "adapter": ("cli",),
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


def breaches(root):
    src = os.path.join(root, "src")
    found = [f"{os.path.relpath(path, root)}:{line}: library code includes test code {include}"
             for path, line, include in library_includes(src) if test_header(include)]
    for layer, above in FORBIDDEN.items():
        for path, line, include in library_includes(os.path.join(src, layer)):
            if include.split("/")[0] in above:
                found.append(f"{os.path.relpath(path, root)}:{line}: src/{layer} includes {include}")
    return found


if __name__ == "__main__":
    problems = breaches(sys.argv[1])
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)
