"""Whole-program runs of rvane validate: a table of recipes with their exact reports and exit
statuses, every problem found in one run with its line, the damage policy judged in the words a
damage run uses, a plan that cannot be carried out, the refusals of the command line, and the
--json report read back by Python's json module. Nothing is ever written to disk.

Usage: test_validate.py <path to the rvane binary>
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from expected import as_dict, ordered, report

import e2e

RVANE = None
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "shop", "recipe.yaml")

CONFIG_TRY = ("       try: the message above is what this command found in the recipe. Change it there and run "
              "this again\n")
IO_TRY = "       try: check the path exists and that this account may read it\n"
REPORT_MEMBERS = ["recipe", "usable", "entities", "fields", "problems", "unchecked", "tables", "rows", "warnings"]

SMALL = """version: "0.1"
entities:
  a:
    count: 3
    fields:
      x:
        type: integer
      y:
        generator: first_name
"""

# What the recipe fuzz target found: seventeen tables, an escaped value in the eighteenth, then
# the first table's name again.
with open(os.path.join(HERE, "..", "recipes", "invalid", "repeated_table_after_escape.yaml"), encoding="utf-8") as f:
    REPEATED_AFTER_ESCAPE = f.read()

# The damage policy's problems, as a damage run refuses them: what, allowed, try.
LAYER_ALLOWED = "L0, L1, L2, L3, L4, L5, REV, UNI"
LAYER_TRY = "name only layers that hold damage, or remove this one"
ROWS_ALLOWED = "a percentage from 0% to 100%, such as 5%"
ROWS_PLAIN = "write a plain number between 0 and 100 followed by a percent sign"


def no_damage_in(layer):
    return ('policy.layers names "%s", and this build describes no damage in that layer, so the policy would order '
            "nothing there" % layer)


# The table of recipes: each with its whole report and status. test_agreement.py holds generate and its
# dry run to the same problem lines over it.
RECIPES = [
    # A clean recipe: the summary lines, status 0.
    ("clean.yaml", SMALL, 0,
     "clean.yaml can be used. Understood 1 entity and 2 fields.\n"
     "A run of it would write 3 rows in 1 table.\n"),
    # Only notes: the headline and its detail line, then the planner's warning and the summary.
    ("noted.yaml", SMALL.replace("type: integer\n", "type: integer\n        bogus: 1\n")
     + "output:\n  file_per_entity: false\n", 0,
     "warning: 1 part of the recipe is not checked or not carried out\n"
     "       entities.a.fields.x.bogus: the setting bogus - a field without a generator takes no settings. "
     "A misspelling of type, generator, expression, unique, required, max_length, counted_in, empty, values, "
     "min_value, max_value also lands here\n"
     "warning: output.file_per_entity: the csv form writes one file per table whatever this says, so it "
     "changes nothing here. The json and sql forms are the ones that read it\n"
     "noted.yaml can be used. Understood 1 entity and 2 fields.\n"
     "A run of it would write 3 rows in 1 table.\n"),
    # A misspelt key of a field, setting of a generator or type: each warning names the one
    # most likely meant.
    ("misspelt.yaml",
     'version: "0.1"\nentities:\n  a:\n    count: 3\n    fields:\n      x: {type: int}\n'
     '      y: {generator: first_name, uniqe: true}\n      code: {generator: sku, patern: "A-##"}\n'
     "      n: {type: integer, requierd: true}\n      g: {type: guid}\n      t: {type: float}\n", 0,
     "warning: 3 parts of the recipe are not checked or not carried out\n"
     "       entities.a.fields.code.patern: the setting patern - sku takes only pattern. Did you mean pattern?\n"
     "       entities.a.fields.n.requierd: the setting requierd - a field without a generator takes no "
     "settings. Did you mean required?\n"
     "       entities.a.fields.y.uniqe: the setting uniqe - first_name takes no settings. Did you mean "
     "unique?\n"
     'warning: entities.a.fields.x: this build produces no value for a field declared only as "int", so the '
     "column will be empty. Did you mean integer?\n"
     'warning: entities.a.fields.g: this build produces no value for a field declared only as "guid", so the '
     "column will be empty. Did you mean uuid?\n"
     'warning: entities.a.fields.t: this build produces no value for a field declared only as "float", so '
     "the column will be empty\n"
     "misspelt.yaml can be used. Understood 1 entity and 6 fields.\n"
     "A run of it would write 3 rows in 1 table.\n"),
    # Several problems at once, each with its key path and line, then their count.
    ("many.yaml",
     'version: "0.1"\nseed: " "\nentities:\n  customer:\n    count: -1\n    colour: red\n    fields:\n'
     "      email: {generator: emial}\n      id: {type: integer}\npolicy:\n  layers: [L2, SEC]\n"
     '  rows: "10"\n', 3,
     report("entities.customer.colour (line 6): an entity has no such key", "",
            "count, primary_key, fields, consistency, belongs_to", "remove the line or check the spelling")
     + report("entities.customer.count (line 5): the number of rows is below zero", "", "zero or more")
     + report("seed (line 2): the seed is blank, so the manifest of a damage run would read as naming no "
              "seed, and the run could not be repeated from it", "",
              "a text with at least one character that is not white space",
              "write a seed with a letter or a digit in it, or remove the line to run with the seed 0")
     + report('entities.customer.fields.email (line 8): this build has no generator called "emial"', "",
              "aba, bic, birth_date, card, city, currency, ean, email, first_name, gender, iban, imei, isbn, "
              "last_name, nip, password, pesel, pl_id_card, postal_code, region, regon, sku, ssn, uuid, vin",
              "email in place of emial")
     + report('policy.rows (line 12): policy.rows says "10", which has no percent sign and could mean 10%, '
              "or a count of rows, which this build does not read yet", "", ROWS_ALLOWED,
              "write 10% if that is the share meant")
     + report("policy.layers (line 11): " + no_damage_in("SEC"), "", LAYER_ALLOWED, LAYER_TRY)
     + "warning: 1 part of the recipe is not checked or not carried out\n"
     "       policy.layers: 6 kinds of damage in L2 - described in the catalog and not implemented in this "
     "build yet, so the manifest will record every one as not applied\n"
     "error: 6 problems in many.yaml\n" + CONFIG_TRY),
    # A syntax problem is a problem of the whole file: its text says its line.
    ("broken.yaml", 'version: "0.1"\nentities: [\n', 3,
     report("line 2 is not valid YAML: a [ opened here is never closed (the YAML reader says: flow sequence "
            "without a closing bracket)", "", "", "close it with ] before the end of the value")
     + "error: 1 problem in broken.yaml\n" + CONFIG_TRY),
    # A table named again after sixteen others and an escaped value: the repeat is found
    # however the reader's text has grown (once missed, and the recipe read as usable).
    ("repeated.yaml", REPEATED_AFTER_ESCAPE, 3,
     report("line 94 is not valid YAML: it repeats the key table0 from line 3 (the YAML reader says: "
            'duplicate key "table0" (first at [3:3]))', "", "", "keep one of the two lines")
     + "error: 1 problem in repeated.yaml\n" + CONFIG_TRY),
    # Planning fails with CONFIG: one more problem of the recipe, of the whole file.
    ("loop.yaml", 'version: "0.1"\nentities:\n  a:\n    belongs_to: {b: 1-2}\n    fields:\n'
     "      x: {type: integer}\n  b:\n    belongs_to: {a: 1-2}\n    fields:\n      y: {type: integer}\n", 3,
     "error: the relations form a loop, so no entity can be produced before the one it belongs to\n"
     "error: 1 problem in loop.yaml\n" + CONFIG_TRY),
    # Planning fails with DATA: the recipe reads correctly, and the command fails as generate does.
    ("unique.yaml", SMALL.replace("generator: first_name\n", "type: text\n        unique: true\n        values: [p, q]\n"),
     5,
     "unique.yaml reads correctly, and a run of it would not be carried out\n"
     "error: entities.a.fields.y is unique and can take 2 different values, and the table has 3 rows\n"
     "       try: lower the count, drop unique, or widen what the field draws from\n"),
]

# Each problem of a policy under SMALL: the policy, the line of its problem, what, allowed and try.
POLICIES = [
    ('  layers: [L2]\n  rows: "10"\n', 12, 'policy.rows says "10", which has no percent sign and could mean '
     "10%, or a count of rows, which this build does not read yet", ROWS_ALLOWED,
     "write 10% if that is the share meant"),
    ('  layers: [L2]\n  rows: "ten"\n', 12, 'policy.rows says "ten", and this build reads a percentage such as '
     "5%. Particular row numbers are not read yet", ROWS_ALLOWED,
     "write a percentage, or leave policy.rows out for the default of 5%"),
    ('  layers: [L2]\n  rows: "abc%"\n', 12, 'policy.rows says "abc%", which is not a number followed by a '
     "percent sign", ROWS_ALLOWED, ROWS_PLAIN),
    ('  layers: [L2]\n  rows: "150%"\n', 12, 'policy.rows says "150%", and a share of rows runs from 0% to '
     "100%", ROWS_ALLOWED, "write 100% to damage every row"),
    ("  layers: [SEC]\n", 11, no_damage_in("SEC"), LAYER_ALLOWED, LAYER_TRY),
    ("  layers: [l2]\n", 11, no_damage_in("l2"), LAYER_ALLOWED, "L2 in place of l2"),
    ('  layers: [""]\n', 11, no_damage_in(""), LAYER_ALLOWED, LAYER_TRY),
    ("  layers: [L2, L2]\n", 11, 'policy.layers names "L2" more than once, and each layer is walked once, so a '
     "repeat would order the same damage twice on one row", "", "name each layer once"),
    ("  layers: [L2]\n  exclude_fields: [z]\n", 12, 'policy.exclude_fields names "z", and no table has a '
     "field of that name, so the column it was meant to spare would be damaged", "",
     "name fields as the tables spell them, or remove the name from the list"),
    ("  layers: [L2]\n  exclude_fields: [X]\n", 12, 'policy.exclude_fields names "X", and no table has a '
     "field of that name, so the column it was meant to spare would be damaged", "",
     'write "x", as the field is spelled'),
    ("  layers: [L2]\n  exclude_fields: [x, y]\n", 12, "policy.exclude_fields leaves nothing to damage in a, "
     "because it names every field the entity has", "", "remove a name from the list, or drop the policy"),
]


def line_of(text, where):
    """The line of the key at the end of the key path in the recipe text, by its indentation under
    the keys before it; None when the recipe does not have it."""
    depth, line = 0, None
    lines = text.splitlines()
    for key in where.split("."):
        found = [i for i, l in enumerate(lines) if l.startswith("  " * depth + key + ":") and (line is None or i > line)]
        if not found:
            return None
        line, depth = found[0], depth + 1
    return line + 1


def run(*args, cwd=None, stdout=subprocess.PIPE):
    return e2e.run(RVANE, *args, cwd=cwd, stdout=stdout)


def validate(*args, cwd=None):
    return run("validate", *args, cwd=cwd)


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rvane-validate-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def recipe(self, name, text):
        with open(os.path.join(self.dir, name), "w", encoding="utf-8") as f:
            f.write(text)
        return name

    def validated(self, *args):
        """Runs validate in the scratch directory and checks that nothing was written there."""
        before = sorted(os.listdir(self.dir))
        got = validate(*args, cwd=self.dir)
        self.assertEqual(sorted(os.listdir(self.dir)), before, args)
        return got

    def json_report(self, name, code):
        """The --json report of the recipe: one line, members in order, read by the json module."""
        got, out, err = self.validated("--json", name)
        self.assertEqual(got, code, err)
        self.assertEqual(out.count("\n"), 1)
        self.assertTrue(out.endswith("}\n"))
        pairs = ordered(out)
        names = [k for k, _ in pairs]
        self.assertEqual([n for n in names if n != "unrunnable"], REPORT_MEMBERS)
        return as_dict(pairs), err


class Recipes(Scratch):
    """The table: each recipe with its whole report and status, as text and as JSON."""

    def test_each_recipe_with_its_report_and_status(self):
        for name, text, code, want in RECIPES:
            with self.subTest(recipe=name):
                self.recipe(name, text)
                got, out, err = self.validated(name)
                self.assertEqual((got, out), (code, ""), err)
                self.assertEqual(err, want)
                # The JSON report agrees with the text one.
                doc, json_err = self.json_report(name, code)
                self.assertEqual(doc["recipe"], name)
                self.assertEqual(doc["usable"], code == 0)
                if code == 3:
                    # The same problems, the text's first line rebuilt from where, line and what.
                    said = [l[len("error: "):] for l in err.splitlines() if l.startswith("error: ")][:-1]
                    rebuilt = [(p["where"] + ("" if "line" not in p else " (line %d)" % p["line"]) + ": "
                                if p["where"] else "") + p["what"] for p in doc["problems"]]
                    self.assertEqual(rebuilt, said)
                    self.assertEqual(json_err, err.splitlines(True)[-2] + CONFIG_TRY)
                if code == 0:
                    self.assertEqual((doc["tables"], doc["rows"], doc["problems"]), (1, 3, []))
                    self.assertEqual(json_err, "")
                # Every warning of the text, the headline over what was not checked aside, is in
                # the JSON with its key path and the line of that key.
                warned = [l[len("warning: "):] for l in err.splitlines() if l.startswith("warning: ")]
                self.assertEqual([w["where"] + ": " + w["what"] for w in doc["warnings"]],
                                 warned[1:] if doc["unchecked"] else warned)
                for w in doc["warnings"]:
                    self.assertEqual(w["line"], line_of(text, w["where"]), w)
                if code != 0:
                    self.assertEqual((doc["tables"], doc["rows"]), (0, 0))

    def test_the_json_report_of_several_problems(self):
        self.recipe("bad.yaml", SMALL.replace("    count: 3\n", "    count: -1\n    colour: red\n")
                    + 'policy:\n  layers: [L2, l2]\n  rows: "abc%"\n')
        doc, err = self.json_report("bad.yaml", 3)
        self.assertEqual(err, "error: 4 problems in bad.yaml\n" + CONFIG_TRY)
        self.assertEqual(doc, {
            "recipe": "bad.yaml", "usable": False, "entities": 1, "fields": 2,
            "problems": [
                {"where": "entities.a.colour", "what": "an entity has no such key",
                 "allowed": "count, primary_key, fields, consistency, belongs_to",
                 "hint": "remove the line or check the spelling", "line": 5},
                {"where": "entities.a.count", "what": "the number of rows is below zero", "allowed": "zero or more",
                 "line": 4},
                {"where": "policy.rows", "what": 'policy.rows says "abc%", which is not a number followed by a '
                 "percent sign", "allowed": ROWS_ALLOWED, "hint": ROWS_PLAIN, "line": 13},
                {"where": "policy.layers", "what": no_damage_in("l2"), "allowed": LAYER_ALLOWED, "hint": "L2 in place of l2",
                 "line": 12},
            ],
            "unchecked": [{"where": "policy.layers", "what": "6 kinds of damage in L2",
                           "reason": "described in the catalog and not implemented in this build yet, so the "
                                     "manifest will record every one as not applied"}],
            "tables": 0, "rows": 0, "warnings": [],
        })
        # Members with nothing to say are left out rather than written empty.
        got, out, _ = self.validated("--json", "bad.yaml")
        self.assertIn('{"where":"entities.a.count","what":"the number of rows is below zero","allowed":"zero or '
                      'more","line":4}', out)

    def test_the_json_report_of_a_plan_that_cannot_be_carried_out(self):
        self.recipe("unique.yaml",
                    SMALL.replace("generator: first_name\n", "type: text\n        unique: true\n        values: [p, q]\n"))
        doc, err = self.json_report("unique.yaml", 5)
        self.assertEqual(doc, {
            "recipe": "unique.yaml", "usable": False, "entities": 1, "fields": 2, "problems": [], "unchecked": [],
            "tables": 0, "rows": 0, "warnings": [],
            "unrunnable": "entities.a.fields.y is unique and can take 2 different values, and the table has 3 rows",
        })
        # The failure still goes to the log channel; the note of the text report does not.
        self.assertEqual(err, "error: entities.a.fields.y is unique and can take 2 different values, and the table "
                              "has 3 rows\n       try: lower the count, drop unique, or widen what the field draws "
                              "from\n")
        # generate ends the same recipe with the same status.
        self.assertEqual(run("generate", "unique.yaml", "--dry-run", cwd=self.dir)[0], 5)

    def test_the_json_reports_carry_every_warning_of_the_text(self):
        self.recipe("warned.yaml", 'version: "0.1"\nentities:\n  t:\n    count: 80\n    fields:\n'
                    "      a: { generator: email, unique: true, max_length: 13 }\n      s: { type: string }\n")
        want = [
            {"where": "entities.t.fields.s", "what": 'this build produces no value for a field declared only as '
             '"string", so the column will be empty', "line": 7},
            {"where": "entities.t.fields.a", "what": "a run may stop part of the way: the field is unique, "
             "max_length 13 cuts the values email makes short, and this build does not count how many different "
             "ones remain, so it cannot tell whether there are enough for 80 rows. Raise max_length, lower the "
             "count, or drop unique", "line": 6},
        ]
        doc, err = self.json_report("warned.yaml", 0)
        self.assertEqual((doc["warnings"], err), (want, ""))
        # The dry run's plan carries the same, beside its own members.
        code, out, err = run("--json", "generate", "--dry-run", "warned.yaml", cwd=self.dir)
        self.assertEqual(code, 0, err)
        pairs = ordered(out)
        self.assertEqual([k for k, _ in pairs], ["seed", "locale", "tables", "not_done", "overrides", "warnings"])
        self.assertEqual(as_dict(pairs)["warnings"], want)

    def test_texts_in_the_json_report_are_escaped(self):
        name = self.recipe("<&>.yaml", SMALL + "<b>: 1\n")
        got, out, _ = self.validated("--json", name)
        self.assertEqual(got, 3)
        self.assertTrue(out.startswith('{"recipe":"\\u003c\\u0026\\u003e.yaml","usable":false,'), out)
        self.assertIn('"where":"\\u003cb\\u003e"', out)
        self.assertEqual(as_dict(ordered(out))["problems"][0]["where"], "<b>")


class Policy(Scratch):
    """The damage policy judged by the damage run's own checks, each problem once, with its line."""

    def test_each_policy_problem_in_the_words_of_a_damage_run(self):
        for i, (policy, line, what, allowed, instead) in enumerate(POLICIES):
            with self.subTest(policy=policy):
                name = self.recipe("policy%d.yaml" % i, SMALL + "policy:\n" + policy)
                got, out, err = self.validated(name)
                self.assertEqual((got, out), (3, ""), err)
                where = what.split(" ", 1)[0]
                self.assertEqual([l for l in err.splitlines() if l.startswith("error: ")],
                                 ["error: %s (line %d): %s" % (where, line, what), "error: 1 problem in " + name])
                self.assertTrue(err.startswith(report("%s (line %d): %s" % (where, line, what), "", allowed,
                                                      instead)), err)
                doc, _ = self.json_report(name, 3)
                want = {"where": where, "what": what, "line": line}
                if allowed:
                    want["allowed"] = allowed
                if instead:
                    want["hint"] = instead
                self.assertEqual(doc["problems"], [want])

    def test_policies_a_damage_run_takes(self):
        child = ("  b:\n    belongs_to:\n      a: 1-2\n    fields:\n      z:\n        type: integer\n")
        cases = [
            # A share too small for a number type reads as none.
            (SMALL, '  layers: [L2]\n  rows: "1e-400%"\n'),
            # The column belongs_to adds is named after the parent, and is never damaged.
            (SMALL + child, "  layers: [L2]\n  exclude_fields: [a]\n"),
        ]
        for i, (recipe, policy) in enumerate(cases):
            with self.subTest(policy=policy):
                name = self.recipe("taken%d.yaml" % i, recipe + "policy:\n" + policy)
                got, out, err = self.validated(name)
                self.assertEqual((got, out), (0, ""), err)
                self.assertEqual([l for l in err.splitlines() if l.startswith("error: ")], [])

    def test_a_policy_that_orders_nothing_is_judged_all_the_same(self):
        # No layers: the reader says so, and the rest of the policy is judged too, so that every
        # problem is told at once.
        name = self.recipe("idle.yaml", SMALL + 'policy:\n  rows: "10"\n  exclude_fields: [z]\n')
        got, _, err = self.validated(name)
        self.assertEqual(got, 3)
        self.assertEqual([l for l in err.splitlines() if l.startswith("error: ")], [
            "error: policy.layers: the policy names no layers, so it orders no damage",
            'error: policy.rows (line 11): policy.rows says "10", which has no percent sign and could mean 10%, or a '
            "count of rows, which this build does not read yet",
            'error: policy.exclude_fields (line 12): policy.exclude_fields names "z", and no table has a field of '
            "that name, so the column it was meant to spare would be damaged",
            "error: 3 problems in idle.yaml",
        ])


class Summary(Scratch):
    def test_the_example_plans_what_a_dry_run_of_generate_plans(self):
        got, out, err = self.validated(EXAMPLE)
        self.assertEqual((got, out), (0, ""), err)
        code, _, dry = run("generate", EXAMPLE, "--dry-run", "--out", os.path.join(self.dir, "out"))
        self.assertEqual(code, 0, dry)
        # "3 tables, 1991 rows would be written": the same counts and the same rules the planner adds.
        counts = [l for l in dry.splitlines() if l.endswith(" would be written")][0]
        tables, rows = (int(part.split()[0]) for part in counts.split(", "))
        implied = [l for l in dry.splitlines() if l.endswith(", though no rule says so")]
        self.assertTrue(implied)
        self.assertEqual(err.splitlines(), implied + [
            EXAMPLE + " can be used. Understood 3 entities and 19 fields.",
            "A run of it would write %d rows in %d tables." % (rows, tables),
        ])
        doc, json_err = self.json_report(EXAMPLE, 0)
        self.assertEqual(json_err, "")
        self.assertEqual((doc["usable"], doc["entities"], doc["fields"], doc["tables"], doc["rows"]),
                         (True, 3, 19, tables, rows))
        self.assertNotIn("unrunnable", doc)

    def test_quiet_keeps_the_warnings_and_drops_the_summary(self):
        name = self.recipe("noted.yaml", SMALL.replace("type: integer\n", "type: integer\n        bogus: 1\n")
                           + "output:\n  file_per_entity: false\n")
        self.assertEqual(self.validated("--quiet", name), (0, "", (
            "warning: 1 part of the recipe is not checked or not carried out. Run without --quiet to see which.\n"
            "warning: output.file_per_entity: the csv form writes one file per table whatever this says, so it "
            "changes nothing here. The json and sql forms are the ones that read it\n")))
        self.recipe("clean.yaml", SMALL)
        self.assertEqual(self.validated("clean.yaml", "--quiet"), (0, "", ""))

    def test_a_data_channel_that_takes_nothing_is_an_io_failure(self):
        self.recipe("clean.yaml", SMALL)
        with open("/dev/full", "wb") as full:
            code, _, err = run("validate", "--json", "clean.yaml", cwd=self.dir, stdout=full)
        self.assertEqual(code, 6)
        self.assertTrue(err.startswith("error: cannot write to standard output: No space left on device\n"), err)


TWO_PARENTS = ('version: "0.1"\nentities:\n  member:\n    count: 5\n    fields:\n      n: {type: integer}\n'
               "  book:\n    count: 4\n    fields:\n      t: {type: integer}\n"
               "  loan:\n    belongs_to: {member: 0-4, book: 0-3}\n    fields:\n      d: {type: integer}\n")
HUGE = ('version: "0.1"\nentities:\n  p:\n    count: 3\n    fields:\n      n: {type: integer}\n'
        "  c:\n    belongs_to: {p: 0-1000000000}\n    fields:\n      d: {type: integer}\n      e: {generator: email}\n")
HUGE_WARNING = ("warning: entities.c: the dataset would come to about 29 GiB, more than the 1 GiB past which this build "
                "warns: 1375543438 rows in 2 tables, 1375543435 rows of them in c, at about 22 bytes a row. A run "
                "writes every row before it ends, so it takes long and needs that room on the disk. To stay within "
                "it, lower count, or the ranges under belongs_to, which multiply down the relations\n")


class Wording(Scratch):
    """What a refusal or a warning says where a user would otherwise need a second round."""

    def test_each_recipe_gets_its_words_in_one_round(self):
        one = 'version: "0.1"\nentities:\n  t:\n    count: 3\n    fields:\n      a: {%s}\n'
        cases = [
            # Two parents: the key, its line and the way forward.
            (TWO_PARENTS, 3,
             report("entities.loan.belongs_to (line 12): loan belongs to member and book, and this build produces one "
                    "relation per entity", "", "",
                    "keep one parent under belongs_to. A field for the other one's key may be declared as a plain "
                    "field, and its values will not join that entity's rows")
             + "error: 1 problem in r.yaml\n" + CONFIG_TRY),
            # A list of whole numbers: the entry that is none is told at once, the others need no quotes.
            (one % "type: integer, values: [1, two, 3]", 3,
             report('entities.t.fields.a.values[1] (line 6): "two" is not a whole number written in digits, such as '
                    "42 or -7", "", "", "change the entry, or the type or max_length it has to fit")
             + "error: 1 problem in r.yaml\n" + CONFIG_TRY),
            # A share without its percent sign, as a number or as text: the share meant, at once.
            (one % "type: integer, empty: 15", 3,
             report("entities.t.fields.a.empty (line 6): the share has to end with a percent sign, and YAML read 15 "
                    "as a number", "", "a share such as 15%", "write 15%")
             + "error: 1 problem in r.yaml\n" + CONFIG_TRY),
            (one % 'type: integer, empty: "15"', 3,
             report("entities.t.fields.a.empty (line 6): the share has to end with a percent sign", "",
                    "a share such as 15%", "write 15%")
             + "error: 1 problem in r.yaml\n" + CONFIG_TRY),
            # A misspelt way of following a field.
            (one % "type: integer" + "      b: {type: integer}\n    consistency:\n      - a derive_from: [b]\n", 3,
             report("entities.t.consistency[0] (line 9): there is no such way of following a field", "",
                    "matches, derived_from", "derived_from in place of derive_from")
             + "error: 1 problem in r.yaml\n" + CONFIG_TRY),
            # A dataset far larger than anybody is likely to have meant.
            (HUGE, 0, HUGE_WARNING + "r.yaml can be used. Understood 2 entities and 3 fields.\n"
             "A run of it would write 1375543438 rows in 2 tables.\n"),
        ]
        for text, code, want in cases:
            with self.subTest(text=text):
                self.recipe("r.yaml", text)
                self.assertEqual(self.validated("r.yaml"), (code, "", want))

    def test_the_dry_run_warns_of_a_huge_dataset_too(self):
        self.recipe("r.yaml", HUGE)
        code, out, err = run("generate", "--dry-run", "r.yaml", cwd=self.dir)
        self.assertEqual((code, out), (0, ""), err)
        self.assertEqual(err.splitlines(True)[0], HUGE_WARNING)
        # Under the size the plan says nothing of it.
        self.recipe("r.yaml", HUGE.replace("0-1000000000", "0-1000000"))
        code, _, err = run("validate", "r.yaml", cwd=self.dir)
        self.assertEqual((code, err.splitlines()[0]), (0, "r.yaml can be used. Understood 2 entities and 3 fields."))

    def test_quick_offers_the_locale_meant(self):
        self.assertEqual(run("quick", "city", "--locale", "pl_PL", cwd=self.dir), (2, "", report(
            "this build cannot produce city in pl_PL",
            "values of this kind are drawn from data this build carries for some locales, and it carries none for "
            "that one", "en-US, pl-PL", "pl-PL in place of pl_PL")))


class CommandLine(Scratch):
    def test_the_refusals_of_the_command_line_and_of_the_path(self):
        one = report("validate needs exactly one recipe to read",
                     "it checks one file at a time, so that the report says which file it is about",
                     "one path to a recipe", "rvane validate recipe.yaml")
        missing = os.path.join(self.dir, "missing.yaml")
        os.makedirs(os.path.join(self.dir, "recipes"))
        directory = report("cannot read the recipe at recipes", "that path is a directory and a recipe is a single file",
                           "a path to one recipe file",
                           "name the recipe inside that directory, such as rvane validate recipes/customer.yaml")
        cases = [
            ([], 2, one),
            (["a.yaml", "b.yaml"], 2, one),
            (["--json"], 2, one),
            (["recipes"], 6, directory),
            (["--json", "recipes"], 6, directory),
            ([missing], 6, "error: cannot read %s: No such file or directory\n" % missing
             + IO_TRY),
            (["--seed", "1", "a.yaml"], 2, None),  # the command takes no flags of its own
        ]
        for args, code, want in cases:
            with self.subTest(args=args):
                got, out, err = self.validated(*args)
                self.assertEqual((got, out), (code, ""), err)
                if want is None:
                    self.assertEqual(err.splitlines()[0], "error: --seed is not a flag of validate")
                else:
                    self.assertEqual(err, want)


class Names(Scratch):
    """validate refuses every table name a run would refuse for the files of its output form, by
    the check the run makes, and passes the same name where the form makes no file of it."""

    def test_a_name_no_file_can_have(self):
        forbidden = "cannot be a file name because of the characters <>:\"/\\|?*"
        cases = [
            ("a/b", '"a/b.csv" ' + forbidden, True),
            ("../up", '"../up.csv" ' + forbidden, True),
            ("/abs", '"/abs.csv" ' + forbidden, True),
            ("a\\b", '"a\\\\b.csv" ' + forbidden, True),
            ('a"b', '"a\\"b.csv" ' + forbidden, True),
            ("a*b", '"a*b.csv" ' + forbidden, True),
            ("a\0b", "a name carrying a zero byte cannot become a file", False),
            ("con", '"con.csv" is the name of a device rather than of a file', True),
            ("LPT1", '"LPT1.csv" is the name of a device rather than of a file', True),
        ]
        for name, what, renamed in cases:
            with self.subTest(name=name):
                # JSON's escapes are YAML's: the name reaches the recipe as it is.
                text = ('version: "0.1"\nentities:\n  %s:\n    count: 1\n    fields:\n      x: {type: integer}\n'
                        % json.dumps(name))
                self.recipe("names.yaml", text)
                refusal = report(what, instead="rename the entity" if renamed else "")
                got, out, err = self.validated("names.yaml")
                self.assertEqual((got, out), (3, ""), err)
                self.assertEqual(err, refusal + report("1 problem in names.yaml", instead=CONFIG_TRY[12:-1]))
                js, _ = self.json_report("names.yaml", 3)
                self.assertEqual(js["problems"], [dict({"where": "", "what": what},
                                                       **({"hint": "rename the entity"} if renamed else {}))])
                # The dry run and the run refuse it alike, and write nothing; a refusal with no advice
                # of its own gets generate's.
                generated = report(what, instead="rename the entity" if renamed else
                                   "rvane validate <recipe> reports every problem the recipe has at once")
                for dry in (["--dry-run"], []):
                    got, out, err = run("generate", "names.yaml", "--out", "out", *dry, cwd=self.dir)
                    self.assertEqual((got, out, err), (3, "", generated), dry)
                self.assertEqual(sorted(os.listdir(self.dir)), ["names.yaml"])
                # In one nested JSON document, the table's name is no file's.
                self.recipe("names.yaml", text + "output: {format: json}\n")
                got, _, err = self.validated("names.yaml")
                self.assertEqual(got, 0, err)


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
