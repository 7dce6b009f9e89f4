"""Every command the tool tells a user to try is one this build runs.

The advice lines ("try: ..."), the examples of the help and the other command lines the tool
prints are written as string literals in its sources. Each one is read from there, run as it is
written in a temporary directory holding a small recipe under the names the texts use, and must
not be refused as an unknown command or flag, or as a part this build lacks.

Usage: test_advice.py <path to the rvane binary>
"""

import os
import re
import shlex
import sys
import tempfile
import unittest

import e2e

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COMMANDS = ("corrupt", "generate", "help", "quick", "validate", "verify")
REFUSED = ("unknown command", " is not a flag of ", "is not part of this build")
RECIPE = """version: "0.1"
seed: "advice"
entities:
  customer:
    count: 3
    primary_key: id
    fields:
      id: { type: integer }
      email: { generator: email }
"""
ESCAPES = {"n": "\n", "t": "\t"}
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def literals(text):
    """The string literals of a C++ source, each run of adjacent ones joined into one text."""
    joined, last_end = [], None
    for m in LITERAL.finditer(text):
        if m.start() > 0 and text[m.start() - 1] == "'":  # the character '"'
            continue
        value = re.sub(r"\\(.)", lambda e: ESCAPES.get(e.group(1), e.group(1)), m.group(1))
        if last_end is not None and text[last_end:m.start()].strip() == "":
            joined[-1] += value
        else:
            joined.append(value)
        last_end = m.end()
    return joined


def value_flags():
    """The flags of each command that take a value, as its help shows them: "--name <what>"."""
    taking = {}
    for name in COMMANDS:
        _, out, _ = e2e.run(RVANE, "help", name)
        taking[name] = set(re.findall(r"^  (--[a-z-]+) <", out, re.M))
    return taking


def command_lines(text, taking):
    """The command lines of rvane in a text, as lists of arguments; a text that ends right after
    "rvane help " is completed by the program with a command name, so it stands for each one."""
    found = []
    for m in re.finditer(r"(?<![\w/-])rvane ", text):
        rest = text[m.end():].split("\n")[0]  # a command line ends with its line
        if rest == "" or rest.startswith("<"):
            continue  # "rvane " + a name the program chooses, or the usage line's placeholder
        words = rest.split(" ")
        first = words[0].rstrip(".,")
        if first.startswith("-"):
            found.append([first])
            continue
        if first not in COMMANDS:
            continue
        args = [first]
        expecting_value = False
        for i, raw in enumerate(words[1:]):
            word = raw.rstrip(".,")
            if word == "" and i == len(words) - 2 and first == "help" and len(args) == 1:
                found.extend([["help", c] for c in COMMANDS])  # the literal ends here
                args = None
                break
            if expecting_value:
                # Read as a shell reads it: the advice is pasted into one, quotes and all.
                args.append(shlex.split(word)[0] if word.startswith(("'", '"')) else word)
                expecting_value = False
            elif word.startswith("-"):
                args.append(word)
                expecting_value = "=" not in word and word in taking[first]
            elif word.startswith("<") or "." in word or "/" in word:
                args.append(word)
            elif first in ("help", "quick") and len(args) == 1 and re.fullmatch(r"[a-z_]+", word):
                args.append(word)  # the subject of help, the generator of quick
            else:
                break
            if raw != word:
                break  # the sentence ends after this word
        if args:
            found.append(args)
    return found


def advised():
    taking = value_flags()
    seen = {}
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")) or name.endswith("_test.cpp"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for text in literals(f.read()):
                    for args in command_lines(text, taking):
                        seen.setdefault(tuple(args), os.path.relpath(path, ROOT))
    return seen


class Advice(unittest.TestCase):
    def test_every_advised_command_runs_in_this_build(self):
        lines = advised()
        # The scan must find the advice it exists for, or it proves nothing.
        for expected in (("--help",), ("help", "generators"), ("quick", "pesel", "--count", "10"),
                         ("validate", "<recipe>"), ("help", "generate")):
            self.assertIn(expected, lines)
        with tempfile.TemporaryDirectory() as tmp:
            for name in ("recipe.yaml", "recipes/customer.yaml"):
                os.makedirs(os.path.dirname(os.path.join(tmp, name)), exist_ok=True)
                with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                    f.write(RECIPE)
            for args, source in sorted(lines.items()):
                with self.subTest(command=" ".join(args), source=source):
                    real = ["recipe.yaml" if a == "<recipe>" else a for a in args]
                    code, out, err = e2e.run(RVANE, *real, cwd=tmp)
                    for word in REFUSED:
                        self.assertNotIn(word, err)
                    self.assertNotEqual(code, 2, err)


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
