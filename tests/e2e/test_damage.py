"""Whole-program runs of rvane generate with a damage policy: every output form read back by an
outside reader and held against the manifest cell by cell, the damaged dataset held against the
same recipe generated without damage, a response record that does what the manifest says passed
by rvane verify, reproducible runs, the dry run, every policy refusal in its words, and the
summary a real run prints.

Usage: test_damage.py <path to the rvane binary>
"""

import csv
import io
import json
import os
import re
import sqlite3
import subprocess
import sys
import unittest

import yaml

import test_generate
from test_generate import as_dict, listing, read_note, rows_of, write

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "examples", "damage"))
import respond as respond_module  # noqa: E402  the example's application that does what it is told
from respond import respond  # noqa: E402

import e2e
from expected import report, shown

RVANE = None
CATALOG = os.path.join(HERE, "..", "..", "data", "catalog.yaml")
EXAMPLES = os.path.join(HERE, "..", "..", "examples")
with open(CATALOG, encoding="utf-8") as catalog:
    DESCRIBED = yaml.safe_load(catalog)["mutators"]  # the built-in catalog, as PyYAML reads it
REVERSIBLE = {m["id"]: m["reversible"] for m in DESCRIBED}

# A parent and a child table. The customer's key is spared: damage to a parent's key reaches its
# children, which the tests of that fault below show on their own.
LEDGER = """version: "0.1"
seed: "{seed}"
locale: pl-PL
name: ledger
entities:
  customer:
    count: 40
    consistency:
      - pesel matches: [born, sex]
    primary_key: id
    fields:
      id: {{type: integer, min_value: 1, max_value: 999999}}
      first_name: {{generator: first_name}}
      last_name: {{generator: last_name, required: true, max_length: 40}}
      email: {{generator: email}}
      born: {{generator: birth_date}}
      sex: {{generator: gender}}
      pesel: {{generator: pesel}}
      nip: {{generator: nip}}
      city: {{generator: city, max_length: 30}}
  invoice:
    belongs_to:
      customer: 1-3
    primary_key: id
    fields:
      id: {{type: integer, min_value: 100000, max_value: 999999}}
      sku: {{generator: sku, pattern: "PL-??-####"}}
      issued: {{type: date, values: [2026-01-05, 2026-02-14, 2026-03-31]}}
      total: {{type: decimal, min_value: 1, max_value: 4999.99}}
{output}"""
# A parent whose key the L2 walk reaches, once in nine rows, and a child that names it.
KEYED = """version: "0.1"
seed: "keys"
locale: pl-PL
entities:
  customer:
    count: {count}
    primary_key: id
    fields:
      id: {{type: integer, min_value: 1, max_value: 999999}}
      name: {{generator: last_name}}
  invoice:
    belongs_to:
      customer: 1-3
    fields:
      note: {{generator: last_name}}
policy:
  layers: [L2]
  rows: "100%"
  per_row: exactly_one
"""
LAYERS = ["L2", "L3", "L4", "UNI", "REV"]
POLICY = """policy:
  layers: [L2, L3, L4, UNI, REV]
  rows: "{rows}"
  per_row: {per_row}
  exclude_fields: [{excluded}]
"""
TABLES = ["customer", "invoice"]

# name, the output section, the data files
FORMS = [
    ("csv", "", ["customer.csv", "invoice.csv"]),
    ("json per table", "output: {format: json, file_per_entity: true}\n", ["customer.json", "invoice.json"]),
    ("nested json", "output: {format: json, file_per_entity: false}\n", ["dataset.json"]),
    ("sqlite", "output: {format: sql, dialect: sqlite, create_tables: true}\n", ["dataset.sql"]),
]

# The summary line of each refusal kind.
BECAUSE = {
    "declined_by_mutator": "the values in those rows did not suit them",
    "field_type_not_covered": "the dataset has no column of the kind they apply to",
    "run_lacks_capability": "this run lacks something they need, and the manifest says what for each one",
    "scheme_not_covered": "no column follows a numbering scheme they apply to",
    "unimplemented": "this build has no implementation of them yet",
}
# Which of the ledger's five layers give damage here: all of them, though less than half their kinds.
LEDGER_LAYERS = ["L2", "L3", "L4", "UNI", "REV"]
REACH_LEDGER = ("each of L2, L3, L4, UNI and REV holds damage this build can apply to these columns, and 17 of the "
                "36 kinds asked can land on them")


def reach_after(done):
    """The line a real run of the ledger says of its layers, from the layers of the defects its
    manifest holds as applied."""
    gave = [layer for layer in LEDGER_LAYERS if any(d["layer"] == layer for d in done)]
    listed = "L2, L3, L4, UNI and REV"
    if not gave:
        which = "none of " + listed
    elif len(gave) == len(LEDGER_LAYERS):
        which = "each of " + listed
    else:
        which = "only " + (gave[0] if len(gave) == 1 else ", ".join(gave[:-1]) + " and " + gave[-1]) + " of " + listed
    return "this run applied damage from " + which + ", and 17 of the 36 kinds asked can land on these columns"


ALL_WELL = ("the application did what the manifest said it should, for every entry compared\n"
            "0 hard findings, 0 soft findings and 0 unsettled entries, so this run passes\n")
CONFIG_TRY = "       try: rvane validate <recipe> reports every problem the recipe has at once\n"
# What a refusal of the rows share allows, and the advice for a share that is not a number.
ROWS_ALLOWED = "a percentage from 0% to 100%, such as 5%"
ROWS_PLAIN = "write a plain number between 0 and 100 followed by a percent sign"
STAMP = re.compile(r'"generated_at": "(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"')


def ledger(seed="ledger", output="", rows="40%", per_row="any", excluded="id", policy=None):
    """The recipe's text; policy replaces the whole policy section when given."""
    section = POLICY.format(rows=rows, per_row=per_row, excluded=excluded) if policy is None else policy
    return LEDGER.format(seed=seed, output=output) + section


def run(*args, cwd=None):
    return e2e.run(RVANE, *args, cwd=cwd)


def text_of(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def unique_members(pairs):
    names = [name for name, _ in pairs]
    if len(set(names)) != len(names):
        raise ValueError("a member name repeats: %s" % names)
    return dict(pairs)


def load(path):
    """A JSON document, refused when any object names a member twice, which the json module would
    otherwise let the last one win."""
    return json.loads(text_of(path), object_pairs_hook=unique_members)


def applied(manifest):
    return [d for d in manifest["defects"] if d["applied"]]


def place(entry):
    at = entry["location"]
    return at["entity"], at["row"], at["field"]


# Readers of each form: {entity: [{column: value}]} with the rows in file order, values as text.

def read_csv(out, entities=TABLES):
    tables = {}
    for entity in entities:
        rows = rows_of(os.path.join(out, entity + ".csv"))
        tables[entity] = [dict(zip(rows[0], r)) for r in rows[1:]]
    return tables


def read_json(out):
    return {entity: load(os.path.join(out, entity + ".json")) for entity in TABLES}


def read_nested(out):
    """Every row of the one document, each child list taken out of its parent and read after it."""
    tables = {}

    def walk(entity, rows):
        for row in rows:
            tables.setdefault(entity, []).append({k: v for k, v in row.items() if not isinstance(v, list)})
            for child, rows_of_child in row.items():
                if isinstance(rows_of_child, list):
                    walk(child, rows_of_child)

    for entity, rows in load(os.path.join(out, "dataset.json")).items():
        walk(entity, rows)
    return tables


class Loaded:
    """The SQL script loaded into sqlite one statement at a time, with foreign keys enforced, so
    that the n-th INSERT of a table is known as its n-th row whatever its key."""

    def __init__(self, path):
        self.db = sqlite3.connect(":memory:")
        self.db.execute("PRAGMA foreign_keys = ON")
        self.rowids = {}
        statement = ""
        with open(path, encoding="utf-8", newline="") as f:
            for line in f:
                statement += line
                if sqlite3.complete_statement(statement):
                    cursor = self.db.execute(statement)
                    insert = re.match(r'INSERT INTO "([^"]+)"', statement)
                    if insert:
                        self.rowids.setdefault(insert.group(1), []).append(cursor.lastrowid)
                    statement = ""
        if statement.strip():
            raise AssertionError("the script ends inside a statement: " + statement[:80])

    def holds(self, entity, row, field, value):
        """Whether the cell holds the value as the column's type reads it, and the cell as sqlite quotes it."""
        rowid = self.rowids[entity][row - 1]
        return self.db.execute('SELECT "%s" IS ?, quote("%s") FROM "%s" WHERE rowid = ?' % (field, field, entity),
                               (value, rowid)).fetchone()


class Scratch(test_generate.Scratch):
    """A fresh directory per test, and the two runs most tests make in it."""

    def generated(self, text, name, *flags):
        """Writes the recipe, runs it into a directory of the same name, and gives that directory
        and the log; a run that does not end with 0 fails the test."""
        recipe = self.at(name + ".yaml")
        write(recipe, text)
        out = self.at(name)
        code, stdout, err = run("generate", recipe, "--out", out, *flags)
        self.assertEqual((code, stdout), (0, ""), err)
        return out, err

    def verified(self, manifest, record, name="response.json"):
        path = self.at(name)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        return run("verify", manifest, path)


class Forms(Scratch):
    """Each output form: the manifest holds what the data file holds, and verify passes an
    application that does what the manifest says."""

    def test_every_applied_entry_is_what_the_file_holds(self):
        for name, output, files in FORMS:
            with self.subTest(form=name):
                out, _ = self.generated(ledger(output=output), name.replace(" ", "-"))
                self.assertEqual(sorted(os.listdir(out)),
                                 sorted(files + ["expectation-manifest.json", "run-note.json"]))
                manifest = load(os.path.join(out, "expectation-manifest.json"))
                ids = [d["id"] for d in manifest["defects"]]
                self.assertEqual(len(set(ids)), len(ids), "an entry id repeats")
                for d in manifest["defects"]:
                    entity, row, _ = place(d)
                    self.assertEqual(d["id"], "%s-%d-%s" % (entity, row, d["mutator"]))
                done = applied(manifest)
                self.assertGreater(len(done), 10)
                # Damage the catalog calls reversible keeps the value it replaced, and no other does.
                for d in done:
                    self.assertEqual("value_before" in d, REVERSIBLE[d["mutator"]], d["id"])
                    if REVERSIBLE[d["mutator"]]:
                        self.assertNotEqual(d["value_before"], d["value_after"], d["id"])

                if name == "sqlite":
                    db = Loaded(os.path.join(out, "dataset.sql"))
                    for d in done:
                        held, quoted = db.holds(*place(d), d["value_after"])
                        self.assertEqual(held, 1, (d["id"], quoted))
                    counts = {e: len(db.rowids[e]) for e in TABLES}
                else:
                    tables = {"csv": read_csv, "json per table": read_json, "nested json": read_nested}[name](out)
                    for d in done:
                        entity, row, field = place(d)
                        self.assertEqual(tables[entity][row - 1][field], d["value_after"], d["id"])
                    counts = {e: len(tables[e]) for e in TABLES}
                    # The same seed damages the same cells in every form that takes every value.
                    if name == "csv":
                        as_csv = (tables, manifest["defects"])
                    else:
                        self.assertEqual((tables, manifest["defects"]), as_csv)

                run_ = manifest["run"]
                self.assertEqual((run_["seed"], run_["locale"], run_["recipe"]), ("ledger", "pl-PL", "ledger"))
                self.assertEqual(run_["entities"], [{"entity": e, "rows_total": counts[e]} for e in TABLES])
                self.assertEqual(run_["rows_total"], sum(counts.values()))
                self.assertEqual(run_["defects_requested"], len(ids))
                self.assertEqual(run_["defects_applied"], len(done))
                self.assertEqual(run_["rows_mutated"], len({place(d)[:2] for d in done}))

                m = os.path.join(out, "expectation-manifest.json")
                compared = "compared %d entries against what the application did\n" % len(done)
                self.assertEqual(self.verified(m, respond(manifest)), (0, "", compared + ALL_WELL))

    def test_an_application_that_takes_a_hard_rejection_fails_verify(self):
        out, _ = self.generated(ledger(), "csv")
        m = os.path.join(out, "expectation-manifest.json")
        manifest = load(m)
        done = applied(manifest)
        alone = [d for d in done if d["expectation"] == "rejection" and d["confidence"] == "hard"
                 and sum(1 for e in done if place(e)[:2] == place(d)[:2]) == 1]
        self.assertTrue(alone, "no row carries one hard rejection alone")
        entity, row, field = place(alone[0])
        record = respond(manifest)
        answer = next(r for r in record["rows"] if (r["entity"], r["row"]) == (entity, row))
        self.assertEqual(answer["verdict"], "rejected")
        answer.update(verdict="accepted", stored={field: alone[0]["value_after"]})
        del answer["code"]
        self.assertEqual(self.verified(m, record), (4, "", (
            "compared %d entries against what the application did\n" % len(done) +
            "error: %s at row %d of %s, %s: accepted although it should have been rejected. The value was taken "
            "and is held exactly as sent. Sent %s, held %s\n"
            % (alone[0]["mutator"], row, entity, field, shown(alone[0]["value_after"]),
               shown(alone[0]["value_after"])) +
            "1 hard finding, 0 soft findings and 0 unsettled entries, so this run fails\n")))

    def test_sqlite_takes_a_value_longer_than_its_varchar(self):
        # sqlite does not hold a varchar to its length, as the update below shows, so a value
        # past the length reaches the application and the damage is applied.
        policy = POLICY.format(rows="100%", per_row="any", excluded="id").replace(
            "[L2, L3, L4, UNI, REV]", "[L2]")
        out, _ = self.generated(ledger(output=FORMS[3][1], policy=policy), "long")
        db = Loaded(os.path.join(out, "dataset.sql"))
        db.db.execute('UPDATE "customer" SET "last_name" = ? WHERE rowid = ?', ("x" * 41, db.rowids["customer"][0]))
        self.assertEqual(db.holds("customer", 1, "last_name", "x" * 41)[0], 1)
        manifest = load(os.path.join(out, "expectation-manifest.json"))
        longer = [d for d in manifest["defects"]
                  if d["mutator"] == "L2.string.exceeds_maxlength" and d["location"]["entity"] == "customer"]
        self.assertGreater(len(longer), 5)
        self.assertEqual([d["id"] for d in longer if "typed SQL table" in d.get("failure_reason", "")], [])


class Engine(Scratch):
    """What the engine promises of every run, held over a few seeds."""

    def test_one_answer_per_row_one_defect_per_cell_and_nothing_else_changed(self):
        for seed in ("north", "south", "east", "west"):
            for per_row in ("any", "exactly_one"):
                with self.subTest(seed=seed, per_row=per_row):
                    out, _ = self.generated(ledger(seed=seed, rows="60%", per_row=per_row), "%s-%s" % (seed, per_row))
                    manifest = load(os.path.join(out, "expectation-manifest.json"))
                    answers, cells, orders = {}, {}, {}
                    for d in manifest["defects"]:
                        orders[place(d)[:2]] = orders.get(place(d)[:2], 0) + 1
                    for d in applied(manifest):
                        taken = "rejected" if d["expectation"] == "rejection" else "accepted"
                        answers.setdefault(place(d)[:2], set()).add(taken)
                        cells.setdefault(place(d), []).append(d["id"])
                    self.assertEqual([r for r, a in answers.items() if len(a) > 1], [], "a row owes two answers")
                    self.assertEqual([c for c, ids in cells.items() if len(ids) > 1], [], "a cell took two defects")
                    self.assertEqual(set(orders.values()), {3} if per_row == "any" else {1})
                    # The same seed without a policy gives the dataset before the damage.
                    clean, _ = self.generated(ledger(seed=seed, policy=""), "%s-%s-clean" % (seed, per_row))
                    self.assertEqual(unexplained(out, clean, manifest), [])

    def test_damage_to_a_parent_key_changes_no_child_cell_unrecorded(self):
        # The children of a row name it by its key, so a damaged key would reach every child
        # unrecorded: no damage lands on a key other tables point at.
        out, _ = self.generated(KEYED.format(count=9), "keyed")
        manifest = load(os.path.join(out, "expectation-manifest.json"))
        self.assertEqual([d["id"] for d in applied(manifest) if place(d)[0::2] == ("customer", "id")], [])
        aimed = [d for d in manifest["defects"]
                 if place(d)[0::2] == ("customer", "id") and d["failure_kind"] != "unimplemented"]
        self.assertGreater(len(aimed), 0)
        for d in aimed:
            self.assertIn("this damage needs to land on a column that no other table points at", d["failure_reason"])
        clean, _ = self.generated(KEYED.format(count=9).split("policy:")[0], "keyed-clean")
        self.assertEqual(unexplained(out, clean, manifest, ["customer", "invoice"]), [])

    def test_two_parent_keys_damaged_alike_do_not_stop_the_run(self):
        # Two keys given one damaged value would leave their children unable to say which row
        # they belong to; damage never fails a run.
        recipe = self.at("keyed.yaml")
        write(recipe, KEYED.format(count=18))
        for form in ("csv", "json", "sql"):
            with self.subTest(form=form):
                out = self.at("keyed-" + form)
                code, _, err = run("generate", recipe, "--out", out, "--format", form, "--dialect", "sqlite")
                self.assertEqual(code, 0, err)
                self.assertIn("expectation-manifest.json", os.listdir(out))


class Runs(Scratch):
    """What a real run leaves and says, and what the same run gives a second time."""

    def test_the_same_seed_gives_the_same_bytes_but_for_the_time_stamp(self):
        recipe = self.at("ledger.yaml")
        write(recipe, ledger())
        # Each run in a directory of its own, given the same --out, so that the notes can match.
        for name in ("one", "two"):
            os.makedirs(self.at(name))
            code, _, err = run("generate", recipe, "--out", "out", "--manifest", "gherkin", cwd=self.at(name))
            self.assertEqual(code, 0, err)
        one, two = listing(self.at("one", "out")), listing(self.at("two", "out"))
        self.assertEqual(sorted(one), ["customer.csv", "expectation-manifest.feature", "expectation-manifest.json",
                                       "invoice.csv", "run-note.json"])
        manifests = [m.pop("expectation-manifest.json").decode("utf-8") for m in (one, two)]
        self.assertEqual(one, two)
        stamps = [STAMP.findall(m) for m in manifests]
        self.assertEqual([len(s) for s in stamps], [1, 1])
        self.assertEqual(*[STAMP.sub('"generated_at": ""', m) for m in manifests])

    def test_the_summary_counts_what_the_manifest_holds(self):
        # Without an export, and with each export the manifest is also written in.
        cases = [
            ([], [], "expectation-manifest.json"),
            (["--manifest", "gherkin"], ["expectation-manifest.feature"],
             "expectation-manifest.json and expectation-manifest.feature"),
            (["--manifest", "csv"], ["expectation-manifest.csv"],
             "expectation-manifest.json and expectation-manifest.csv"),
            (["--manifest", "markdown"], ["expectation-manifest.md"],
             "expectation-manifest.json and expectation-manifest.md"),
        ]
        for flags, exported, named in cases:
            with self.subTest(flags=flags):
                out, err = self.generated(ledger(), "out-" + "".join(flags).strip("-"), *flags)
                manifest = load(os.path.join(out, "expectation-manifest.json"))
                defects, done = manifest["defects"], applied(manifest)
                kinds = sorted({d["failure_kind"] for d in defects if not d["applied"]})
                self.assertTrue(set(kinds) <= set(BECAUSE), kinds)
                note = as_dict(read_note(os.path.join(out, "run-note.json")))
                files = ["customer.csv", "invoice.csv", "expectation-manifest.json"] + exported + ["run-note.json"]
                self.assertEqual(sorted(os.listdir(out)), sorted(files))
                reach = [reach_after(done) + "\n"] if 2 * len(done) < len(defects) else []
                self.assertEqual(err.splitlines(True)[-(4 + len(kinds) + len(reach)):], [
                    "2 tables, %d rows written\n" % sum(t["rows"] for t in note["tables"]),
                    "wrote %s and %s in %s\n" % (", ".join(files[:-1]), files[-1], out),
                    "%d defects ordered, %d applied, manifest in %s\n" % (len(defects), len(done), named),
                    "%d defects could not be applied, and the manifest carries the reason for each one\n"
                    % (len(defects) - len(done)),
                ] + ["  %d because %s\n" % (sum(1 for d in defects if d.get("failure_kind") == k), BECAUSE[k])
                     for k in kinds] + reach)
                if flags == ["--manifest", "csv"]:
                    # Every entry, applied or not, as Python's csv module reads the export.
                    rows = rows_of(os.path.join(out, "expectation-manifest.csv"))
                    self.assertEqual(rows[0], ["row", "entity", "field", "mutator", "layer", "expectation",
                                               "confidence", "applied", "failure_kind", "failure_reason"])
                    self.assertEqual(rows[1:], [
                        [str(d["location"]["row"]), d["location"]["entity"], d["location"]["field"], d["mutator"],
                         d["layer"],
                         d["expectation"], d["confidence"], "yes" if d["applied"] else "no",
                         d.get("failure_kind", ""), d.get("failure_reason", "")] for d in defects])


    def test_a_run_that_orders_nothing_says_why(self):
        one = ('version: "0.1"\nseed: "one"\nentities:\n  a:\n    count: %d\n    primary_key: id\n    fields:\n'
               "      id: {type: integer, min_value: 1, max_value: 9}\n      name: {generator: last_name}\n"
               "policy:\n  layers: [L5]\n  rows: \"%s\"\n  per_row: any\n")
        raise_rows = ("warning: the random pick took none of the rows, so nothing was damaged. Raise rows in the "
                      "policy of the recipe, up to 100% for every row, or try another seed\n")
        cases = [
            # Every defect of L5 spans two records, and a table of one row has no second.
            (1, "100%", "3 defects about the integrity of the set were not ordered at all, because a table of one row "
                        "has no second record for such a defect to span\n"),
            (1, "0%", raise_rows),
            # Too small a share for a number type is none at all.
            (1, "1e-400%", raise_rows),
            # With no rows no share helps.
            (0, "100%", "warning: there were no rows to damage, so nothing was damaged\n"),
            (0, "5%", "warning: there were no rows to damage, so nothing was damaged\n"),
        ]
        for i, (count, rows, last) in enumerate(cases):
            with self.subTest(count=count, rows=rows):
                out, err = self.generated(one % (count, rows), "one%d" % i)
                self.assertEqual(err.splitlines(True)[-2:],
                                 ["0 defects ordered, 0 applied, manifest in expectation-manifest.json\n", last])
                manifest = load(os.path.join(out, "expectation-manifest.json"))
                self.assertEqual((manifest["defects"], manifest["run"]["defects_requested"]), ([], 0))

# Columns of a closed set or a fixed shape beside free text, every row given the taking damage of UNI.
SHAPES = """version: "0.1"
seed: "shapes"
locale: pl-PL
entities:
  person:
    count: 60
    fields:
      sex: {generator: gender}
      region: {generator: region}
      currency: {generator: currency}
      sku: {generator: sku}
      ward: {values: [cardiology, dermatology, neurology]}
      pesel: {generator: pesel}
      first_name: {generator: first_name}
      city: {generator: city}
%s
policy:
  layers: [UNI]
  rows: "100%%"
  per_row: any
"""
# Damage the application should take although it changes the value.
TAKEN_CHANGED = {"UNI.emoji.basic", "UNI.emoji.zwj_sequence", "UNI.case.turkish_dotless_i"}
FREE_TEXT = 'this damage needs to land on a column of free text rather than of values from a closed set or of one ' \
            'fixed shape, and the column "%s" is not one'


class Aim(Scratch):
    """Where damage lands, and what a run says when little of it can."""

    def test_damage_to_be_taken_that_changes_a_value_stays_off_closed_sets(self):
        out, _ = self.generated(SHAPES % "", "shapes")
        defects = load(os.path.join(out, "expectation-manifest.json"))["defects"]
        landed = {}
        for d in defects:
            if d["applied"]:
                landed.setdefault(d["location"]["field"], set()).add(d["mutator"])
        # field, whether taking damage that changes the value may land there
        cases = [("sex", False), ("region", False), ("currency", False), ("sku", False), ("ward", False),
                 ("pesel", False), ("first_name", True), ("city", True)]
        for field, free in cases:
            with self.subTest(field=field):
                self.assertEqual(bool(landed.get(field, set()) & TAKEN_CHANGED), free, landed.get(field))
        # Damage to be refused, and the same text in another normalisation form, still land there.
        self.assertTrue(any(landed.get(f, set()) - TAKEN_CHANGED for f in ("sex", "region", "currency", "sku", "ward")))

    def test_with_no_free_text_left_the_reason_is_recorded(self):
        only = SHAPES.replace("      first_name: {generator: first_name}\n      city: {generator: city}\n", "")
        out, _ = self.generated(only % "", "closed")
        refused = {(d["mutator"], d["failure_kind"], d["failure_reason"]) for d in
                   load(os.path.join(out, "expectation-manifest.json"))["defects"] if d["mutator"] in TAKEN_CHANGED}
        # The refusal names the first column the damage applies to, and the others it passed over.
        self.assertEqual(refused, {(m, "run_lacks_capability", FREE_TEXT % "sex" + ', nor are "region", "currency" '
                                    'and "sku"') for m in TAKEN_CHANGED})

    def test_damage_to_be_taken_leaves_a_derived_from_rule_kept(self):
        """An e-mail derived from the names: no damage to be taken that writes other text lands on
        the names or the e-mail, since the row would break the rule, and a careful importer
        holding it would refuse the row. It lands on the name the rule leaves free, and an entry
        that finds no other column says why the rule's columns would not do."""
        recipe = ('version: "0.1"\nseed: "derived"\nlocale: pl-PL\nentities:\n  person:\n    count: 30\n'
                  "    consistency:\n      - email derived_from: [first, last]\n    fields:\n"
                  "      first: {generator: first_name}\n      last: {generator: last_name}\n"
                  "%s      email: {generator: email}\n"
                  'policy:\n  layers: [REV, UNI]\n  rows: "100%%"\n  per_row: any\n')
        out, _ = self.generated(recipe % "      nick: {generator: first_name}\n", "derived")
        manifest = load(os.path.join(out, "expectation-manifest.json"))
        with open(os.path.join(out, "person.csv"), newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        taken = [d for d in manifest["defects"] if d["applied"] and d["expectation"] in ("acceptance", "warning")
                 and d["mutator"] != "UNI.normalization.nfc_vs_nfd"]
        self.assertEqual({d["location"]["field"] for d in taken}, {"nick"})
        self.assertTrue(any(d["mutator"].startswith("REV.") for d in taken))
        # The rule still holds on every row an entry says to take: the names and the e-mail are as
        # the undamaged recipe wrote them.
        clean, _ = self.generated((recipe[:recipe.index("policy:")] % "      nick: {generator: first_name}\n"),
                                  "clean")
        with open(os.path.join(clean, "person.csv"), newline="", encoding="utf-8") as f:
            undamaged = list(csv.DictReader(f))
        for d in taken:
            row = d["location"]["row"] - 1
            self.assertEqual([rows[row][k] for k in ("first", "last", "email")],
                             [undamaged[row][k] for k in ("first", "last", "email")], d["id"])
        # An entry no column can carry names each one it passed over, and why.
        reasons = {d["failure_reason"] for d in manifest["defects"]
                   if d["mutator"] == "REV.name.null_surname" and not d["applied"]}
        self.assertEqual(reasons, {
            'this damage needs to land on a column known to hold surnames and that no derived_from rule ties to '
            'another column, and the column "first" is not one, nor can it land on "last", which a derived_from '
            'rule ties to another column, nor can it land on "nick", which is not a column known to hold '
            'surnames'})

    def test_a_run_says_which_asked_layers_can_give_damage(self):
        table = ('version: "0.1"\nseed: "reach"\nentities:\n  t:\n    count: 10\n    fields:\n'
                 "      name: {generator: last_name}\n      n: {type: integer}\n"
                 'policy:\n  layers: [%s]\n  rows: "100%%"\n  per_row: any\n')
        # layers, what a real run says, what a dry run says: the dry run what could land, the real
        # run what it applied, which for L2 here is nothing, though a kind of it could land.
        cases = [
            ("L1, L2, L5",
             "this run applied damage from none of L1, L2 and L5, and 1 of the 20 kinds asked can land on these "
             "columns. L1 and L5 have none implemented",
             "only L2 of L1, L2 and L5 holds damage this build can apply to these columns, and 1 of the 20 kinds "
             "asked can land on them. L1 and L5 have none implemented"),
            ("L0, L4",
             "this run applied damage from none of L0 and L4. L0 has none implemented. L4 has none that suits these "
             "columns",
             "none of L0 and L4 holds damage this build can apply to these columns. L0 has none implemented. L4 has "
             "none that suits these columns"),
            ("L3", "this run applied no damage from L3. L3 has none that suits these columns",
             "L3 has none that suits these columns"),
        ]
        for i, (layers, real, dry) in enumerate(cases):
            with self.subTest(layers=layers):
                out, err = self.generated(table % layers, "reach%d" % i)
                self.assertIn(real + "\n", err)
                code, _, err = run("generate", "--dry-run", self.at("reach%d.yaml" % i))
                self.assertEqual(code, 0, err)
                self.assertIn(dry + "\n", err)
        # Every kind of UNI can land on the name, so a dry run does not say it.
        write(self.at("most.yaml"), table % "UNI")
        self.assertNotIn("damage this build can apply", run("generate", "--dry-run", self.at("most.yaml"))[2])

    def test_refusals_in_the_engines_order(self):
        # L4's rules between fields in a table with no identifier column, beside one with a PESEL
        # tied to its birth date and gender: the run can carry them, the table has no column of
        # their type.
        table = ('version: "0.1"\nseed: "order"\nlocale: pl-PL\nentities:\n'
                 "  person:\n    count: 5\n    consistency:\n      - pesel matches: [born, sex]\n    fields:\n"
                 "      pesel: {generator: pesel}\n      born: {generator: birth_date}\n"
                 "      sex: {generator: gender}\n"
                 "  t:\n    count: 20\n    fields:\n"
                 "      name: {generator: last_name}\n      born: {generator: birth_date}\n"
                 'policy:\n  layers: [L4]\n  rows: "100%"\n')
        out, _ = self.generated(table, "order")
        got = {(d["mutator"], d["failure_kind"], d["failure_reason"])
               for d in load(os.path.join(out, "expectation-manifest.json"))["defects"]
               if d["mutator"].startswith("L4.coherence.national_id") and d["location"]["entity"] == "t"}
        self.assertEqual(got, {(m, "field_type_not_covered", "the field is string and this damage applies to identifier")
                               for m in ("L4.coherence.national_id_vs_birthdate", "L4.coherence.national_id_vs_gender")})

    def test_a_value_fits_graphemes_only_when_its_characters_fit_too(self):
        # NFD writes Zoë as Zoe and a combining diaeresis: 3 graphemes, 4 characters.
        table = ('version: "0.1"\nseed: "nfd"\nentities:\n  t:\n    count: 6\n    fields:\n'
                 "      name: {type: string, values: [Zo\u00eb], max_length: %d, counted_in: graphemes}\n"
                 'policy:\n  layers: [UNI]\n  rows: "100%%"\n')
        cases = [
            (3, False, "with this damage the value would be 3 graphemes but 4 characters long, and the column allows "
                       "at most 3 graphemes, so an application that counts characters would be right to refuse it for "
                       "its length, and this build cannot promise that it fits"),
            (4, True, None),
        ]
        for most, fits, reason in cases:
            with self.subTest(most=most):
                out, _ = self.generated(table % most, "nfd%d" % most)
                nfd = [d for d in load(os.path.join(out, "expectation-manifest.json"))["defects"]
                       if d["mutator"] == "UNI.normalization.nfc_vs_nfd"]
                self.assertEqual([(d["applied"], d.get("failure_reason")) for d in nfd], [(fits, reason)])
                if fits:
                    self.assertEqual(nfd[0]["value_after"], "Zoe\u0308")

    def test_the_parent_column_may_be_excluded(self):
        cases = [
            ("id, customer", None),
            ("id, custmer", 'error: policy.exclude_fields (line 34): policy.exclude_fields names "custmer", and no '
                            "table has a field of that name, so the column it was meant to spare would be damaged\n"
                            '       try: write "customer", as the field is spelled\n'),
        ]
        for excluded, refusal in cases:
            with self.subTest(excluded=excluded):
                write(self.at("parent.yaml"), ledger(excluded=excluded))
                got = run("generate", "parent.yaml", "--out", "out", "--overwrite", cwd=self.dir)
                if refusal is None:
                    self.assertEqual(got[0], 0, got[2])
                    defects = load(self.at("out", "expectation-manifest.json"))["defects"]
                    self.assertFalse([d for d in defects if d["location"].get("field") == "customer"])
                else:
                    self.assertEqual(got, (3, "", refusal))


class DryRun(Scratch):
    def test_lists_the_files_and_the_planned_damage_and_writes_nothing(self):
        # The real run, elsewhere, orders every kind of damage of the five layers, so its
        # manifest tells which of them this build implements.
        real, _ = self.generated(ledger(), "real")
        manifest = load(os.path.join(real, "expectation-manifest.json"))
        kinds = {m["id"] for m in DESCRIBED if m["layer"] in LAYERS}
        self.assertEqual({d["mutator"] for d in manifest["defects"]}, kinds)
        missing = {d["mutator"] for d in manifest["defects"] if d.get("failure_kind") == "unimplemented"}
        planned = ("the policy draws on %d kinds of damage described in L2, L3, L4, UNI, REV, and this build "
                   "implements %d of them. A real run writes one manifest entry per ordered defect, applied or not"
                   % (len(kinds), len(kinds - missing)))
        total = sum(t["rows_total"] for t in manifest["run"]["entities"])
        cases = [
            ("", [], "customer.csv, invoice.csv, expectation-manifest.json and run-note.json"),
            ("", ["--manifest", "gherkin"],
             "customer.csv, invoice.csv, expectation-manifest.json, expectation-manifest.feature and run-note.json"),
            (FORMS[1][1], ["--manifest", "markdown"],
             "customer.json, invoice.json, expectation-manifest.json, expectation-manifest.md and run-note.json"),
            (FORMS[2][1], [], "dataset.json, expectation-manifest.json and run-note.json"),
            (FORMS[3][1], ["--manifest", "csv"],
             "dataset.sql, expectation-manifest.json, expectation-manifest.csv and run-note.json"),
        ]
        for i, (output, flags, files) in enumerate(cases):
            with self.subTest(output=output, flags=flags):
                home = self.at("dry%d" % i)
                write(os.path.join(home, "ledger.yaml"), ledger(output=output))
                code, stdout, err = run("generate", "ledger.yaml", "--out", "out", "--dry-run", *flags, cwd=home)
                self.assertEqual((code, stdout), (0, ""))
                self.assertEqual(err.splitlines()[-4:], [
                    "2 tables, %d rows would be written" % total, planned, REACH_LEDGER,
                    "a real run would write %s in out" % files])
                # The invoice is written with its four fields and the key of its customer.
                self.assertIn("       invoice: %d rows, 5 columns" % manifest["run"]["entities"][1]["rows_total"],
                              err.splitlines())
                self.assertEqual(os.listdir(home), ["ledger.yaml"])
        # With --json the plan goes to standard output and the two notes stay on the log.
        code, stdout, err = run("generate", "ledger.yaml", "--dry-run", "--json", cwd=self.at("dry0"))
        self.assertEqual(code, 0, err)
        self.assertEqual([t["entity"] for t in json.loads(stdout)["tables"]], TABLES)
        self.assertEqual(err, planned + "\n" + REACH_LEDGER + "\na real run would write customer.csv, invoice.csv, "
                         "expectation-manifest.json and run-note.json in .\n")
        self.assertEqual(os.listdir(self.at("dry0")), ["ledger.yaml"])


class Refusals(Scratch):
    """A policy this build cannot carry out is refused by the real and the dry run alike, in its
    words, and nothing is written."""

    def assertRefused(self, text, flags, code, want):
        write(self.at("refused.yaml"), text)
        before = listing(self.dir)
        for extra in ([], ["--dry-run"]):
            with self.subTest(extra=extra):
                got = run("generate", "refused.yaml", "--out", "out", *flags, *extra, cwd=self.dir)
                self.assertEqual(got, (code, "", want))
                self.assertEqual(listing(self.dir), before)

    def test_policies_this_build_cannot_carry_out(self):
        layers = "  layers: [L2, L3]\n"
        cases = [
            (layers + '  rows: "10"\n',
             report('policy.rows says "10", which has no percent sign and could mean 10%, or a count of rows, which '
                    "this build does not read yet", "", ROWS_ALLOWED, "write 10% if that is the share meant")),
            (layers + '  rows: "ten"\n',
             report('policy.rows says "ten", and this build reads a percentage such as 5%. Particular row numbers '
                    "are not read yet", "", ROWS_ALLOWED,
                    "write a percentage, or leave policy.rows out for the default of 5%")),
            (layers + '  rows: "abc%"\n',
             report('policy.rows says "abc%", which is not a number followed by a percent sign', "", ROWS_ALLOWED,
                    ROWS_PLAIN)),
            (layers + '  rows: "150%"\n',
             report('policy.rows says "150%", and a share of rows runs from 0% to 100%', "", ROWS_ALLOWED,
                    "write 100% to damage every row")),
            (layers + '  rows: "-3%"\n',
             report('policy.rows says "-3%", and a share of rows runs from 0% to 100%', "", ROWS_ALLOWED,
                    "write a share from 0% up, such as 5%")),
            (layers + '  rows: "nan%"\n',
             report('policy.rows says "nan%", which is not a number this build can count rows with', "",
                    ROWS_ALLOWED, ROWS_PLAIN)),
            ("  layers: [SEC]\n",
             'error: policy.layers names "SEC", and this build describes no damage in that layer, so the policy would '
             "order nothing there\n       allowed: L0, L1, L2, L3, L4, L5, REV, UNI\n"
             "       try: name only layers that hold damage, or remove this one\n"),
            ("  layers: [l2]\n",
             'error: policy.layers names "l2", and this build describes no damage in that layer, so the policy would '
             "order nothing there\n       allowed: L0, L1, L2, L3, L4, L5, REV, UNI\n"
             "       try: L2 in place of l2\n"),
            ("  layers: [L2, L2]\n",
             'error: policy.layers names "L2" more than once, and each layer is walked once, so a repeat would order '
             "the same damage twice on one row\n       try: name each layer once\n"),
            (layers + "  exclude_fields: [PESEL]\n",
             'error: policy.exclude_fields names "PESEL", and no table has a field of that name, so the column it was '
             'meant to spare would be damaged\n       try: write "pesel", as the field is spelled\n'),
            (layers + "  exclude_fields: [id, sku, issued, total]\n",
             "error: policy.exclude_fields leaves nothing to damage in invoice, because it names every field the "
             "entity has\n       try: remove a name from the list, or drop the policy\n"),
        ]
        for policy, want in cases:
            with self.subTest(policy=policy):
                # Each refusal stands at the key of the policy it is about, with the line of that key.
                text = ledger(policy="policy:\n" + policy)
                key = want[len("error: "):].split(" ", 1)[0]
                line = next(i for i, l in enumerate(text.splitlines(), 1) if l.startswith("  %s:" % key[7:]))
                want = want.replace("error: " + key, "error: %s (line %d): %s" % (key, line, key), 1)
                self.assertRefused(text, [], 3, want)

    def test_a_blank_seed_on_the_command_line(self):
        for seed in ("", " "):
            with self.subTest(seed=seed):
                self.assertRefused(ledger(), ["--seed", seed], 2, (
                    'error: a blank seed: "%s"\n'
                    "       the seed is what makes a run reproducible, and the manifest records it so that anybody can "
                    "repeat the run, which a seed of nothing but white space cannot do\n"
                    "       allowed: a text with at least one character that is not white space\n"
                    "       try: give a seed such as --seed 42, or leave --seed out to run with the recipe's seed\n"
                    % seed))


class Examples(Scratch):
    """The two examples make run shows stay what a run of this build gives."""

    def test_the_damage_example_generated_answered_and_verified(self):
        out = self.at("damage")
        code, _, err = run("generate", os.path.join(EXAMPLES, "damage", "recipe.yaml"), "--out", out)
        self.assertEqual(code, 0, err)
        manifest = os.path.join(out, "expectation-manifest.json")
        response = self.at("response.json")
        proc = subprocess.run(["/usr/bin/python3", os.path.join(EXAMPLES, "damage", "respond.py"), manifest, response],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual((proc.returncode, proc.stdout, proc.stderr), (0, "", ""))
        done = len(applied(load(manifest)))
        self.assertGreater(done, 10)
        self.assertEqual(run("verify", manifest, response),
                         (0, "", "compared %d entries against what the application did\n" % done + ALL_WELL))

    def test_the_example_application_reads_a_piece_at_a_time_what_the_json_module_reads_whole(self):
        out = self.at("pieces")
        code, _, err = run("generate", os.path.join(EXAMPLES, "damage", "recipe.yaml"), "--out", out)
        self.assertEqual(code, 0, err)
        with open(os.path.join(out, "expectation-manifest.json"), encoding="utf-8") as f:
            text = f.read()
        document = json.loads(text)
        # The oracle: the whole manifest read by the json module, each row written by it.
        record = respond(document)
        head = json.dumps({k: v for k, v in record.items() if k != "rows"}, ensure_ascii=False)
        want = (head[:-1] + ', "rows": [\n  ' + ",\n  ".join(json.dumps(r, ensure_ascii=False) for r in record["rows"])
                + "]}\n")
        # The same document written otherwise: no blanks at all, blanks everywhere, a member the
        # reader passes over after the entries.
        spaced = json.dumps(dict(document, later={"x": [1, 2.5, None, "\u00e9\""]}), indent=9, ensure_ascii=False)
        texts = [text, json.dumps(document, separators=(",", ":")), spaced]
        saved = respond_module.PIECE
        self.addCleanup(setattr, respond_module, "PIECE", saved)
        for piece in (1, 2, 3, 7, 64, 1 << 20):
            respond_module.PIECE = piece
            for i, manifest in enumerate(texts):
                with self.subTest(piece=piece, text=i):
                    run_, owed = respond_module.read(io.StringIO(manifest))
                    written = io.StringIO()
                    respond_module.write(run_, owed, written)
                    self.assertEqual(written.getvalue(), want)

    def test_the_verify_example_is_the_manifest_its_recipe_gives(self):
        here = os.path.join(EXAMPLES, "verify")
        out, _ = self.generated(text_of(os.path.join(here, "recipe.yaml")), "verify")
        example, fresh = (text_of(os.path.join(d, "expectation-manifest.json")) for d in (here, out))
        self.assertEqual(STAMP.sub("", fresh), STAMP.sub("", example), "regenerate examples/verify from its recipe")
        pair = [os.path.join(here, name) for name in ("expectation-manifest.json", "response.json")]
        self.assertEqual(run("verify", *pair), (
            0, "", "compared 6 entries against what the application did\n"
            "warning: UNI.case.turkish_dotless_i at row 23, first_name: rejected although it should have been "
            "accepted. The application answered ERR_CHARSET. Sent \"Jul\u0131usz\"\n1 disagreement rests on rules "
            "belonging to your application rather than to the data, so it is reported and does not fail the run\n"
            "0 hard findings, 1 soft finding and 0 unsettled entries, so this run passes\n"))


def unexplained(damaged, clean, manifest, tables=TABLES):
    """The cells of the damaged CSV dataset that differ from the clean one without an applied entry
    that says so, each as (entity, row, column, clean value, damaged value)."""
    entries = {place(d): d for d in applied(manifest)}
    before, after = read_csv(clean, tables), read_csv(damaged, tables)
    found = []
    for entity in tables:
        if len(before[entity]) != len(after[entity]):
            found.append((entity, "rows", len(before[entity]), len(after[entity])))
        for n, (was, now) in enumerate(zip(before[entity], after[entity]), start=1):
            for column in was:
                d = entries.get((entity, n, column))
                said = None if d is None else (d["value_before"], d["value_after"])
                if was[column] != now[column] and said != (was[column], now[column]):
                    found.append((entity, n, column, was[column], now[column]))
    return found


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
