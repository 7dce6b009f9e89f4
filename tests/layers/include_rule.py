#!/usr/bin/python3
"""The one rule of includes between the layers of src/: the domain includes nothing of the use
cases, the adapters or the command line; the use cases nothing of the adapters or the command
line; the adapters nothing of the command line. The rule is about what the libraries are built from;
a test and the helpers only tests include (testing.h, fixture.h, fake_*.h) may use an adapter
to build what they check, such as a recipe read by the real reader.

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
            or (name.startswith("fake_") and name.endswith(".h")))


def breaches(root):
    found = []
    src = os.path.join(root, "src")
    for layer, above in FORBIDDEN.items():
        for folder, _, files in os.walk(os.path.join(src, layer)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".in")) or test_code(name):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    target = m.group(1).split("/")[0]
                    if target in above:
                        line = text.count("\n", 0, m.start()) + 1
                        found.append(f"{os.path.relpath(path, root)}:{line}: src/{layer} includes {m.group(1)}")
    return found


if __name__ == "__main__":
    problems = breaches(sys.argv[1])
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)
