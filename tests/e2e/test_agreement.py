"""validate, the dry run and the real run agree, one table of recipes near the edges: for each,
the status validate ends with, the status of the real run (which the dry run shares, unless the
plan can only warn that a run may stop), the lines validate must say, and what the written data
must hold. Over every recipe a table of the whole-program tests refuses (this one, test_hints.py
and test_validate.py), both kinds of generate tell a problem in validate's words, to the byte.
Every recipe runs in a scratch directory of its own, removed afterwards.

Usage: test_agreement.py <path to the rvane binary>
"""

import contextlib
import csv
import decimal
import os
import shutil
import sys
import tempfile
import unittest

import e2e
import test_hints
import test_validate
from stdnum import bic
from stdnum.pl import pesel

RVANE = None
MAY_STOP = "a run may stop part of the way"


def recipe(fields, count=3, entity="t", head=""):
    """A recipe of one entity whose fields are given as YAML lines under fields."""
    lines = "".join("      %s\n" % f for f in fields)
    return 'version: "0.1"\n%sentities:\n  %s:\n    count: %d\n    fields:\n%s' % (head, entity, count, lines)


def column(name):
    """A check of the written t.csv: the values of one column."""
    def read(out):
        with open(os.path.join(out, "t.csv"), newline="", encoding="utf-8") as f:
            return [row[name] for row in csv.DictReader(f)]
    return read


def every(name, test):
    return lambda out: all(test(v) for v in column(name)(out))


TWO_UNIQUE_LISTS_AND_A_CHILD = ('version: "0.1"\nentities:\n  u:\n    count: 3\n    fields:\n'
                                "      x: { values: [p, q], unique: true }\n      y: { values: [p, q], unique: true }\n"
                                "  v:\n    count: 50\n    belongs_to: { u: 1-2 }\n    fields:\n"
                                "      z: { type: integer }\n")
FAMILY = ('version: "0.1"\nentities:\n  u:\n    count: 3\n    fields:\n      x: { type: integer }\n'
          "  v:\n    count: %d\n    belongs_to: { u: 1-2 }\n    fields:\n      z: { type: integer }\n")
LOOP = ('version: "0.1"\nentities:\n  a:\n    belongs_to: {b: 1-2}\n    fields:\n      x: {type: integer}\n'
        "  b:\n    belongs_to: {a: 1-2}\n    fields:\n      y: {type: integer}\n")
HIGH = decimal.Decimal("9999999999999999.99")

# name, recipe, validate's status, the real run's status, lines validate says, a check of the
# data the real run wrote (None for none), whether the plan can only warn.
CASES = [
    ("a plain recipe", recipe(["a: { type: integer }"]), 0, 0, [], None, False),
    # A unique field its limit cuts short: the plan cannot count what is left, and says so.
    ("email cut to one letter, 80 rows", recipe(["a: { generator: email, unique: true, max_length: 13 }"], 80),
     0, 5, ["warning: entities.t.fields.a: " + MAY_STOP + ": the field is unique, max_length 13 cuts the values "
            "email makes short, and this build does not count how many different ones remain, so it cannot tell "
            "whether there are enough for 80 rows. Raise max_length, lower the count, or drop unique"], None, True),
    ("email with room, 80 rows", recipe(["a: { generator: email, unique: true, max_length: 200 }"], 80), 0, 0, [],
     every("a", lambda v: "@" in v), False),
    ("email not unique, cut short", recipe(["a: { generator: email, max_length: 13 }"], 80), 0, 0, [],
     every("a", lambda v: len(v) == 13), False),
    ("email below its shortest", recipe(["a: { generator: email, max_length: 12 }"]), 3, 3, [], None, False),
    # Names a table cannot have.
    ("an entity named by a blank", recipe(["a: { type: integer }"], entity='" "'), 3, 3,
     ["error: entities (line 3): an entity has a name of white space only, and its table needs a name that shows: "
      "its CSV file would be named by white space alone"], None, False),
    ("an entity named by a tab", recipe(["a: { type: integer }"], entity='"\\t"'), 3, 3, [], None, False),
    ("an entity named by a no-break space", recipe(["a: { type: integer }"], entity='"\u00a0"'), 3, 3, [], None,
     False),
    # Generators of several lengths take a limit their shortest form fits, and draw only that.
    ("bic at 8", recipe(["a: { generator: bic, max_length: 8 }"], 200), 0, 0, [],
     every("a", lambda v: len(v) == 8 and bic.is_valid(v)), False),
    ("bic at 11", recipe(["a: { generator: bic, max_length: 11 }"], 200), 0, 0, [],
     lambda out: {len(v) for v in column("a")(out)} == {8, 11}, False),
    ("bic at 7", recipe(["a: { generator: bic, max_length: 7 }"]), 3, 3,
     ["error: entities.t.fields.a (line 6): a value of bic is 8 or 11 characters long, and a accepts 7",
      "       try: raise max_length to 8 or more, or leave it out"], None, False),
    ("gender at 4", recipe(["a: { generator: gender, max_length: 4 }"], 50), 0, 0, [],
     every("a", lambda v: v == "male"), False),
    ("gender at 7 under pl-PL", recipe(["a: { generator: gender, max_length: 7 }"], 50, head="locale: pl-PL\n"),
     0, 0, [], every("a", lambda v: v == "kobieta"), False),
    ("gender at 3", recipe(["a: { generator: gender, max_length: 3 }"]), 3, 3, [], None, False),
    ("a pesel of one gender", recipe(["g: { generator: gender, max_length: 7 }", "p: { generator: pesel }"], 50,
                                     head="locale: pl-PL\n"), 0, 0, [],
     every("p", lambda v: pesel.is_valid(v) and pesel.get_gender(v) == "F"), False),
    # Bounds of 18 digits, the places included, read exactly.
    ("a decimal bound of 18 digits", recipe(["a: { type: decimal, min_value: 9999999999999999.90, "
                                             "max_value: 9999999999999999.99 }"], 50), 0, 0, [],
     every("a", lambda v: HIGH - decimal.Decimal("0.09") <= decimal.Decimal(v) <= HIGH), False),
    ("a negative decimal bound of 18 digits", recipe(["a: { type: decimal, min_value: -9999999999999999.99, "
                                                      "max_value: -9999999999999999.98 }"], 20), 0, 0, [],
     every("a", lambda v: decimal.Decimal(v) in (-HIGH, -HIGH + decimal.Decimal("0.01"))), False),
    ("a decimal bound of 19 digits", recipe(["a: { type: decimal, max_value: 99999999999999999.99 }"]), 3, 3, [],
     None, False),
    ("a large bound with an exponent", recipe(["a: { type: decimal, max_value: 1.5e13 }"]), 3, 3, [], None, False),
    # Every problem at once, each at its key path and line.
    ("three limits below their values", recipe(["a: { generator: pesel, max_length: 5 }",
                                                "b: { generator: uuid, max_length: 5 }",
                                                "c: { type: uuid, max_length: 5 }"]), 3, 3,
     ["error: entities.t.fields.a (line 6): every value of pesel is 11 characters long, and a accepts 5",
      "error: entities.t.fields.b (line 7): every value of uuid is 36 characters long, and b accepts 5",
      "error: entities.t.fields.c (line 8): a field declared as uuid takes values of 36 characters and c accepts 5",
      "error: 3 problems in r.yaml"], None, False),
    ("a typo beside a limit", recipe(["a: { generator: pesl }", "b: { generator: pesel, max_length: 5 }"]), 3, 3,
     ["       try: pesel in place of pesl",
      "error: entities.t.fields.b (line 7): every value of pesel is 11 characters long, and b accepts 5",
      "error: 2 problems in r.yaml"], None, False),
    ("two unique lists and a child count", TWO_UNIQUE_LISTS_AND_A_CHILD, 5, 5,
     ["error: entities.u.fields.x is unique and can take 2 different values, and the table has 3 rows",
      "error: entities.u.fields.y is unique and can take 2 different values, and the table has 3 rows",
      "error: v asks for 50 rows and belongs to u, which has 3 rows at 1 to 2 each, so the count has to be "
      "between 3 and 6",
      "error: 3 problems in r.yaml"], None, False),
    ("one unique list too short", recipe(["x: { values: [p, q], unique: true }"]), 5, 5,
     ["error: entities.t.fields.x is unique and can take 2 different values, and the table has 3 rows"], None,
     False),
    ("a child count in reach", FAMILY % 5, 0, 0, [], None, False),
    ("a child count out of reach", FAMILY % 7, 5, 5, [], None, False),
    ("relations in a loop", LOOP, 3, 3, [], None, False),
    # What a unique field and a key can take, counted.
    ("unique integers, just enough", recipe(["a: { type: integer, min_value: 1, max_value: 5, unique: true }"], 5),
     0, 0, [], lambda out: sorted(column("a")(out)) == ["1", "2", "3", "4", "5"], False),
    ("unique integers, one short", recipe(["a: { type: integer, min_value: 1, max_value: 5, unique: true }"], 6),
     5, 5, [], None, False),
    ("unique codes of one digit", recipe(["a: { generator: sku, pattern: \"#\", unique: true }"], 10), 0, 0, [],
     None, False),
    ("unique codes of one digit, one short", recipe(["a: { generator: sku, pattern: \"#\", unique: true }"], 11),
     5, 5, [], None, False),
    ("a key of 2 by 2 in 4 rows", recipe(["a: { values: [p, q] }", "b: { values: [r, s] }"], 4)
     .replace("    fields:", "    primary_key: [a, b]\n    fields:"), 0, 0, [], None, False),
    ("a key of 2 by 2 in 5 rows", recipe(["a: { values: [p, q] }", "b: { values: [r, s] }"], 5)
     .replace("    fields:", "    primary_key: [a, b]\n    fields:"), 5, 5, [], None, False),
    ("unique genders at 4", recipe(["a: { generator: gender, max_length: 4, unique: true }"], 2), 5, 5, [], None,
     False),
    ("unique cities of two letters at most", recipe(["a: { generator: city, max_length: 2, unique: true }"]), 3, 3,
     [], None, False),
    ("unique passwords at the least", recipe(["a: { generator: password, max_length: 4, unique: true }"], 100), 0,
     0, [], every("a", lambda v: len(v) == 4), False),
    # Other refusals of the recipe and of the form.
    ("a listed value too long", recipe(["a: { values: [abc, de], max_length: 2 }"]), 3, 3,
     ['error: entities.t.fields.a.values[0] (line 6): "abc" is 3 characters long, and the field accepts 2'], None,
     False),
    ("a locale this build lacks", recipe(["a: { type: integer }"], head="locale: de-DE\n"), 3, 3, [], None, False),
    ("sql without a dialect", recipe(["a: { type: integer }"]) + "output:\n  format: sql\n", 3, 3, [], None, False),
    ("bounds the wrong way round", recipe(["a: { type: integer, min_value: 9, max_value: 1 }"]), 3, 3, [], None,
     False),
    ("a count below zero", recipe(["a: { type: integer }"], -1), 3, 3, [], None, False),
    ("an expression", recipe(["a: { type: integer }", "b: { expression: a }"]), 0, 0, [], None, False),
    ("a unique field asked to be empty", recipe(["a: { type: integer, unique: true, empty: 10% }"]), 3, 3, [], None,
     False),
]


@contextlib.contextmanager
def recipe_in_scratch(text):
    """A scratch directory of its own holding the recipe as r.yaml, removed afterwards."""
    scratch = tempfile.mkdtemp(prefix="rvane-agree-")
    try:
        with open(os.path.join(scratch, "r.yaml"), "w", encoding="utf-8") as f:
            f.write(text)
        yield scratch
    finally:
        shutil.rmtree(scratch)


class Agreement(unittest.TestCase):
    def test_validate_and_both_runs_end_each_recipe_alike(self):
        for name, text, validated, ran, said, check, warns in CASES:
            with self.subTest(name), recipe_in_scratch(text) as scratch:
                got, _, err = e2e.run(RVANE, "validate", "r.yaml", cwd=scratch)
                self.assertEqual(got, validated, err)
                for line in said:
                    self.assertIn(line, err.splitlines(), err)
                self.assertEqual(MAY_STOP in err, warns, err)
                dry, _, dry_err = e2e.run(RVANE, "generate", "--dry-run", "r.yaml", cwd=scratch)
                self.assertEqual(dry, validated if warns else ran, dry_err)
                self.assertEqual(MAY_STOP in dry_err, warns, dry_err)
                real, _, real_err = e2e.run(RVANE, "generate", "--out", "out", "r.yaml", cwd=scratch)
                self.assertEqual(real, ran, real_err)
                if ran != 0:
                    self.assertEqual(os.listdir(scratch), ["r.yaml"], "a refused run wrote something")
                if check is not None:
                    self.assertTrue(check(os.path.join(scratch, "out")), name)

    def test_generate_tells_each_problem_in_the_words_of_validate(self):
        # generate stops where a run stops, so it may tell fewer problems than validate: those it
        # tells are validate's first ones, each with the same key path, line, allowed and try lines.
        for name, text in refused_recipes():
            with self.subTest(name), recipe_in_scratch(text) as scratch:
                got, _, err = e2e.run(RVANE, "validate", "r.yaml", cwd=scratch)
                self.assertNotEqual(got, 0, err)
                said = problems(err)
                self.assertTrue(said, err)
                for args in (["--dry-run"], ["--out", "out"]):
                    code, _, ran = e2e.run(RVANE, "generate", *args, "r.yaml", cwd=scratch)
                    self.assertEqual(code, got, ran)
                    told = problems(ran)
                    self.assertTrue(told, ran)
                    self.assertEqual(told, said[:len(told)], ran)


# The advice a command adds to a failure of the kind, in place of the refusal's own try line.
ADVICE = ["       try: rvane validate <recipe> reports every problem the recipe has at once",
          "       try: the message above is what this command found in the recipe. Change it there and run this "
          "again"]


def problems(err):
    """The problems on the log channel: each error line with the lines indented under it, the
    closing count of problems and a try line that is the command's own advice left out."""
    blocks = []
    for line in err.splitlines():
        if line.startswith("error: "):
            blocks.append([line])
        elif line.startswith("       ") and blocks and blocks[-1] is not None:
            if line not in ADVICE:
                blocks[-1].append(line)
        elif line.startswith("warning: "):
            blocks.append(None)
    told = [b for b in blocks if b is not None]
    if told and told[-1][0].endswith(" in r.yaml") and " problem" in told[-1][0]:
        told.pop()
    return ["\n".join(b) for b in told]


# The commands of test_hints.py whose status is the recipe's alone.
RECIPE_ONLY = (["validate", "r.yaml"], ["generate", "--dry-run", "r.yaml"], ["generate", "--out", "out", "r.yaml"])


def refused_recipes():
    """Every recipe refused by validate in the tables of the whole-program tests, each once."""
    found = [(name, text) for name, text, validated, *_ in CASES if validated != 0]
    found += [("hints: " + name, files["r.yaml"]) for name, args, files, status, *_ in test_hints.CASES
              if status != 0 and args in RECIPE_ONLY]
    found += [("validate: " + name, text) for name, text, code, _ in test_validate.RECIPES if code != 0]
    found += [("policy: " + policy, test_validate.SMALL + "policy:\n" + policy)
              for policy, *_ in test_validate.POLICIES]
    seen = set()
    return [(name, text) for name, text in found if not (text in seen or seen.add(text))]


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
