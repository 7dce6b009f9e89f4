#!/usr/bin/python3
"""Loads damaged datasets into real databases and finds every damage where the manifest says.

damaged_load.py <sqlite|postgresql|mysql|sqlserver> <rvane binary>

recipes/damaged.yaml (customers and their orders: whole and decimal numbers, dates, texts with a
max_length, listed values, PESEL, NIP and IBAN, names), or a variant of it that CASES names, is
generated first without damage, as CSV: the reference for every cell. Then with POLICY added,
as SQL for the dialect: with create_tables into one script, or without into one script per
table loaded into tables this test makes (text columns with no constraint, since damage is free
to break them, and a column that numbers the rows as they arrive). Each run loads into a fresh
database of a private server (sqlite3 for sqlite), and no statement may be refused. Then:

- every manifest entry names a table, a row (from 1, in the order the rows were written) and a
  column of the recipe, and an applied entry's value_before is the reference's cell there;
- every table holds the reference with each applied entry's value_after in its cell: byte for
  byte, NULL only where the reference cell is empty and no damage wrote, numbers as numbers in
  the numeric columns of the typed tables. Rows are found by their arrival number in the test's
  tables and by the primary key in the typed ones; a child names its parent by the parent's key
  as it was written. So no declined damage is in any cell;
- every layer of the policy has damage applied, in the runs of the recipe as it stands;
- with create_tables, entries were declined because the typed table would refuse the value,
  among them a text in an integer column; without create_tables a text is applied in an
  integer column and read back.

sqlserver: no server here; the damaged script with create_tables is written, one INSERT a row,
beside a manifest that declines what the typed tables would refuse.

A case of CASES that names a fault of the build runs as the others do; when it fails with the
words of that fault, the fault is printed and the case skipped, and when it fails otherwise the
test fails. A marked case that passes says so: the build has mended that fault.
"""

import collections
import copy
import json
import os
import re
import sys
from decimal import Decimal, InvalidOperation

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_load as g  # noqa: E402
from dialect_roundtrip import database_main  # noqa: E402

RECIPE = os.path.join(g.RECIPES, "damaged.yaml")

# Every layer that reaches single cells, on a share of the rows high enough that many apply.
LAYERS = ["L2", "L3", "L4", "UNI", "REV"]
POLICY = {"layers": "[" + ", ".join(LAYERS) + "]", "rows": '"30%"', "per_row": "any"}

MANIFEST = "expectation-manifest.json"
TYPED_REFUSAL = "the typed SQL table would refuse the damaged value"
# The column of the test's own tables that numbers the rows as they arrive.
ARRIVAL = "arrival"

CREATE = ({"create_tables": "true"}, lambda recipe: ["dataset.sql"])
PLAIN = ({"file_per_entity": "true"}, lambda recipe: [e.name + ".sql" for e in recipe.entities])

# One run of a dialect: changes to the recipe's text (each found once), the output settings and
# the files of data they write, what the run adds to POLICY, whether every layer must have damage
# applied, and the fault of the build the run shows, or None: what it does, and the words of the
# failure it leads to, by database.
Case = collections.namedtuple("Case", "name changes layout policy every_layer fault")

CASES = [
    Case("create", [], CREATE, {}, True, None),
    # The keys left alone, so that the rest of the damage reaches a database even where the run
    # with them damaged cannot finish.
    Case("plain", [], PLAIN, {"exclude_fields": "id"}, True, None),
    # A parent keyed by a text that damage may reach: its children name it as it was written.
    Case("create, keyed by pesel", [("    count: 150\n    primary_key: id\n", "    count: 150\n    primary_key: pesel\n")],
         CREATE, {}, False, None),
    # Keys other tables point at are left alone by the damage, so the run finishes.
    Case("plain, keys damaged", [], PLAIN, {}, False, None),
    # A unique column of the typed tables takes each damaged value once, so no duplicate stops
    # the load.
    Case("create, unique surnames", [("        max_length: 20\n", "        max_length: 20\n        unique: true\n")],
         CREATE, {}, False, None),
]


class Check:
    """The failures of one case, kept apart so that a known fault is told from a new one."""

    def __init__(self, kind, name, fault=None):
        self.where = f"{kind} ({name})"
        self.fault, self.symptom = fault or (None, {})
        self.symptom = self.symptom.get(kind)
        self.failures = []

    def fail(self, what):
        self.failures.append(what)
        print(f"{'KNOWN FAULT' if self.fault else 'FAIL'}: {self.where}: {what}")

    def settle(self):
        if self.fault and any(self.symptom in what for what in self.failures):
            print(f"{self.where}: skipped, a known fault of the build: {self.fault}")
        elif self.fault and self.failures:
            g.failures.extend(self.failures)
            g.fail(f"{self.where} fails, and not with {self.symptom!r} as its known fault does")
        elif self.fault:
            print(f"{self.where}: passes, so this build has mended the fault it is marked with; the mark "
                  f"can go from CASES ({self.fault})")
        else:
            g.failures.extend(self.failures)


def with_policy(recipe, extra=None):
    damaged = copy.copy(recipe)
    policy = dict(POLICY, **(extra or {}))
    damaged.text = recipe.text + "\npolicy:\n" + "".join(f"  {k}: {v}\n" for k, v in policy.items())
    return damaged


def reference(tool, recipe, work):
    """The undamaged CSV of the recipe, held to what the recipe asks."""
    before = len(g.failures)
    tables = g.csv_run(tool, recipe, work)
    if len(g.failures) > before:
        raise SystemExit("FAIL: the undamaged CSV does not hold what the recipe asks")
    return tables


def manifest_of(out, check):
    with open(os.path.join(out, MANIFEST), encoding="utf-8") as f:
        document = json.load(f)
    entries = document["defects"]
    applied = sum(1 for e in entries if e["applied"])
    if document["run"]["defects_applied"] != applied or document["run"]["defects_requested"] != len(entries):
        check.fail(f"the run says {document['run']['defects_applied']} of {document['run']['defects_requested']} "
                   f"applied, and the manifest holds {applied} of {len(entries)}")
    return entries


def expected_cells(recipe, tables, entries, check):
    """The reference's cells (None for an empty one) with every applied value_after written in,
    and the child's reference to its parent as the parent's key came out."""
    cells = {e.name: [[None if v == "" else v.encode() for v in row] for row in tables[e.name].rows]
             for e in recipe.entities}
    damaged = {}
    for entry in entries:
        at = entry["location"]
        e = recipe.by_name.get(at["entity"])
        if e is None or at["field"] not in e.fields or not 1 <= at["row"] <= len(cells[e.name]):
            check.fail(f"{entry['id']} names {at}, which is no cell of the recipe")
            continue
        if not entry["applied"]:
            continue
        row, column = cells[e.name][at["row"] - 1], e.columns().index(at["field"])
        if (row[column] or b"") != entry["value_before"].encode():
            check.fail(f"{entry['id']}: value_before {entry['value_before']!r}, and the undamaged row "
                       f"{at['row']} holds {row[column]!r}")
        row[column] = entry["value_after"].encode()
        damaged[(e.name, at["row"] - 1, column)] = entry
    for e in recipe.entities:
        if not e.parent:
            continue
        parent = recipe.by_name[e.parent]
        refs = tables[e.parent].references()
        key = parent.columns().index(parent.key[0])
        for row in cells[e.name]:
            row[-1] = cells[e.parent][refs[row[-1].decode()]][key]
    return cells, damaged


def shown(value):
    return None if value is None else value[:60].decode(errors="replace")


def keyed(value, numeric):
    """A key as the rows are paired by: a number by its value (the database spells it its own
    way), anything else, damage included, as it stands."""
    if numeric and value is not None:
        try:
            return Decimal(value.decode())
        except InvalidOperation:
            pass
    return value


def compare(recipe, db, cells, damaged, typed, check):
    """Every cell of every table against the reference with the damage in; gives the number of
    damaged cells read back."""
    found = 0
    for e in recipe.order():
        want = cells[e.name]
        numeric = [False] * len(e.columns())
        if typed:
            numeric = [t.split("(")[0] in g.NUMERIC[db.kind] for t in db.types(e)]
            key = e.columns().index(e.key[0])
            by_key = {keyed(r[key], numeric[key]): r for r in db.rows(e)}
            got = [by_key.get(keyed(r[key], numeric[key])) for r in want]
            held = len(by_key)
        else:
            got = db.rows(e, ARRIVAL)
            held = len(got)
        if held != len(want):
            check.fail(f"{e.name} holds {held} rows, and {len(want)} were written")
        for i, (w, r) in enumerate(zip(want, got)):
            if r is None:
                check.fail(f"{e.name} has no row {i + 1} (key {shown(w[key])})")
                continue
            for c, (a, b, n) in enumerate(zip(w, r, numeric)):
                entry = damaged.get((e.name, i, c))
                if g.same(a, b, n):
                    found += entry is not None
                    continue
                what = f"{entry['id']}: value_after" if entry else "an undamaged cell, the reference"
                check.fail(f"{e.name} row {i + 1}, {e.columns()[c]}: {what} is {shown(a)!r}, "
                           f"and the database holds {shown(b)!r}")
    return found


def own_tables(db, recipe):
    """Text columns with no key, unique or foreign key, and the arrival number of each row."""
    q = db.quote
    text = {"sqlite": "text", "postgresql": "text",
            "mysql": "longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"}[db.kind]
    arrival = {"sqlite": "integer PRIMARY KEY", "postgresql": "bigserial PRIMARY KEY",
               "mysql": "bigint AUTO_INCREMENT PRIMARY KEY"}[db.kind]
    return "".join(f"CREATE TABLE {q(e.name)} ({q(ARRIVAL)} {arrival}, "
                   + ", ".join(f"{q(c)} {text}" for c in e.columns()) + ");\n" for e in recipe.order())


def declined_as_typed(recipe, entries, check):
    """The entries the typed tables refused: some, and a text in an integer column among them."""
    refused = [e for e in entries if not e["applied"] and e.get("failure_reason", "").startswith(TYPED_REFUSAL)]
    for entry in refused:
        if entry.get("failure_kind") != "declined_by_mutator" or "value_after" in entry:
            check.fail(f"{entry['id']}: declined for the typed table as {entry.get('failure_kind')}"
                       f"{' with a value_after' if 'value_after' in entry else ''}")
    if not refused:
        check.fail("no entry was declined because the typed table would refuse its value")
    if not any(text_in_integer(recipe, e) for e in refused):
        check.fail("no text in an integer column was declined for the typed table")
    return len(refused)


def text_in_integer(recipe, entry):
    at = entry["location"]
    return entry["mutator"] == "L2.type.string_in_numeric" and \
        recipe.by_name[at["entity"]].field(at["field"]).get("type") == "integer"


def variant(changes, work):
    """recipes/damaged.yaml with each change made where its text stands, once."""
    with open(RECIPE, encoding="utf-8") as f:
        text = f.read()
    for old, new in changes:
        if text.count(old) != 1:
            raise SystemExit(f"FAIL: {old!r} stands {text.count(old)} times in {RECIPE}, not once")
        text = text.replace(old, new)
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, "damaged.yaml")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return g.Recipe(path)


def damaged_run(tool, kind, case, db_for, work):
    output, files = case.layout
    check = Check(kind, case.name, case.fault)
    place = os.path.join(work, re.sub(r"[^a-z]+", "_", case.name))
    recipe = variant(case.changes, place)
    tables = reference(tool, recipe, place)
    label = f"{kind}-{case.name}"
    out, done = g.generate(tool, with_policy(recipe, case.policy), place, "damaged", output,
                           ["--format", "sql", "--dialect", kind])
    if done.returncode != 0 or b"error:" in done.stderr:
        said = done.stderr.decode(errors="replace").strip().split("\n")[0]
        check.fail(f"rvane generate exited with {done.returncode}: {said}")
        return check.settle()
    wrote, want = sorted(os.listdir(out)), sorted(files(recipe) + [MANIFEST, "run-note.json"])
    if wrote != want:
        check.fail(f"wrote {wrote}, not {want}")
    entries = manifest_of(out, check)
    cells, damaged = expected_cells(recipe, tables, entries, check)
    applied = [e for e in entries if e["applied"]]
    for layer in LAYERS if case.every_layer else []:
        if not any(e["layer"] == layer for e in applied):
            check.fail(f"no damage of layer {layer} was applied")
    typed = "create_tables" in output
    refused = declined_as_typed(recipe, entries, check) if typed else 0
    if not typed and not any(text_in_integer(recipe, e) for e in applied):
        check.fail("no text was applied in an integer column")

    db = db_for(recipe, label)
    if not typed:
        g.loaded(db.load(own_tables(db, recipe).encode()), f"{kind} making the tables")
    for script in files(recipe) if typed else [e.name + ".sql" for e in recipe.order()]:
        done = db.load_file(os.path.join(out, script))
        if done.returncode != 0:
            said = (done.stdout[-600:] + done.stderr[-600:]).decode(errors="replace").strip()
            check.fail(f"{kind} refused a statement of {script}: {said}")
            break
    else:
        found = compare(recipe, db, cells, damaged, typed, check)
        if not check.failures:
            rows = sum(len(t.rows) for t in tables.values())
            print(f"{check.where}: {rows} rows loaded whole; {found} of {len(applied)} applied entries "
                  f"read back from their cells, every other cell as the reference holds it"
                  + (f", the cells of {refused} entries declined for the typed tables among them" if typed else ""))
    check.settle()


def loads_into(kind):
    def test(tool, work):
        with g.databases(kind, work) as db_for:
            for case in CASES:
                damaged_run(tool, kind, case, db_for, work)
        settled()
    return test


def test_sqlserver(tool, work):
    recipe = g.Recipe(RECIPE)
    rows = sum(len(t.rows) for t in reference(tool, recipe, work).values())
    check = Check("sqlserver", "create")
    out = g.generated(tool, with_policy(recipe), work, "damaged-sqlserver", {"create_tables": "true"},
                      ["--format", "sql", "--dialect", "sqlserver"], ["dataset.sql", MANIFEST])
    entries = manifest_of(out, check)
    with open(os.path.join(out, "dataset.sql"), "rb") as f:
        inserts = sum(1 for line in f if line.startswith(b"INSERT INTO "))
    applied = sum(1 for e in entries if e["applied"])
    refused = declined_as_typed(recipe, entries, check)
    if inserts != rows or applied == 0:
        check.fail(f"the script holds {inserts} INSERT statements for {rows} rows, "
                   f"and the manifest {applied} applied entries")
    if not check.failures:
        print(f"sqlserver (create): dataset.sql written, {inserts} INSERT statements, {applied} entries applied "
              f"and {refused} declined for the typed tables")
    check.settle()
    settled()


def settled():
    if g.failures:
        raise SystemExit(f"FAIL: {len(g.failures)} checks failed")


def main():
    database_main("damaged_load.py", "rvane", "rvane-damaged-",
                  {kind: loads_into(kind) for kind in ("sqlite", "postgresql", "mysql")} | {"sqlserver": test_sqlserver})


if __name__ == "__main__":
    main()
