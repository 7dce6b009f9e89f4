#!/usr/bin/python3
"""The case rule of names: what a header of src/ declares at namespace scope, a type or a free
function, may be used from elsewhere, and is named in UpperCamel case; lowerCamel is for what
lives inside one .cpp (its anonymous namespace) and for the private members of a type. So the
case of a name tells a reader whether other files may use it, and moving a file renames nothing.
Constants (kName) and operators are not names of this rule. Test code (the same names as the
include rule's: *_test.h, testing.h, fixture.h, fake_*.h, test_*.h, src/testkit, fuzz/) and the
headers generated at build time are left out.

Usage: public_names.py <repository root>; prints every lowerCamel type or free function a header
declares and exits 1 when there is one.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from include_rule import test_code  # noqa: E402

KEYWORDS = {"static_assert", "decltype", "alignas", "sizeof", "noexcept", "requires", "operator", "return",
            "if", "while", "for", "switch"}
# A type declared at the start of a statement (a use such as "struct stat& status" is no
# declaration).
TYPE = re.compile(r"^(?:(?:\[\[[^\]]*\]\]|inline|export)\s*)*(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+"
                  r"(?:(?:\[\[[^\]]*\]\]|alignas\s*\([^)]*\))\s*)*([A-Za-z_]\w*)")
ALIAS = re.compile(r"\busing\s+([A-Za-z_]\w*)\s*=")
CALLED = re.compile(r"([A-Za-z_]\w*)\s*\($")


def stripped(text):
    """The text without comments, string and character literals, and preprocessor lines; every
    line break is kept, so that offsets give the same lines."""
    def blank(m):
        return " " + "\n" * m.group(0).count("\n")
    text = re.sub(r"//[^\n]*|/\*.*?\*/", blank, text, flags=re.S)
    text = re.sub(r'R"([^(]*)\((?:.|\n)*?\)\1"', blank, text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)
    return re.sub(r"^[ \t]*#[^\n]*(?:\\\n[^\n]*)*", blank, text, flags=re.M)


def namespace_statements(text):
    """(offset, statement) for every statement at namespace scope: the text between two of ; { }
    where every enclosing brace opened a namespace (or an extern "C" block)."""
    scopes = []  # True for a namespace, False for anything else
    start = 0
    for at, c in enumerate(text):
        if c not in ";{}":
            continue
        if all(scopes):
            statement = text[start:at]
            if c == "{":
                opens_namespace = re.search(r"\b(?:namespace\b[\w:\s]*|extern\s*\"\")\s*$", statement) is not None
                if not opens_namespace:
                    yield start, statement
                scopes.append(opens_namespace)
            elif c == ";":
                yield start, statement
            else:
                scopes.pop()
        else:
            if c == "{":
                scopes.append(False)
            elif c == "}":
                scopes.pop()
        start = at + 1


def declared(statement):
    """The names of the types and free functions a statement at namespace scope declares."""
    s = " ".join(statement.split())
    s = re.sub(r"^template\s*<.*?>\s*(?=[A-Za-z\[])", "", s)
    names = []
    m = TYPE.search(s)
    if m:
        names.append(("type", m.group(1)))
        return names
    m = ALIAS.search(s)
    if m:
        names.append(("type", m.group(1)))
        return names
    depth = 0
    for at, c in enumerate(s):
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif c == "(" and depth == 0:
            m = CALLED.search(s[: at + 1])
            if m and m.group(1) not in KEYWORDS and "operator" not in s[:at] and "::" not in s[max(0, m.start() - 2) : m.start()]:
                names.append(("function", m.group(1)))
            break
        elif c in "={":
            break
    return names


def breaches(root):
    found = []
    src = os.path.join(root, "src")
    for at, _, files in os.walk(src):
        parts = os.path.normpath(at).split(os.sep)
        if "testkit" in parts or "fuzz" in parts:
            continue
        for name in sorted(files):
            if not name.endswith(".h") or test_code(name):
                continue
            path = os.path.join(at, name)
            with open(path, encoding="utf-8") as f:
                text = stripped(f.read())
            for start, statement in namespace_statements(text):
                for kind, declared_name in declared(statement):
                    if declared_name[0].islower() and not re.fullmatch(r"k[A-Z]\w*", declared_name):
                        named = re.search(r"\b%s\b" % re.escape(declared_name), statement)
                        line = text.count("\n", 0, start + (named.start() if named else 0)) + 1
                        found.append(f"{os.path.relpath(path, root)}:{line}: the {kind} {declared_name} is declared "
                                     "in a header, so other files may use it, and is not named in UpperCamel case")
    return found


if __name__ == "__main__":
    problems = breaches(sys.argv[1])
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)
