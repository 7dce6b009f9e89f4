"""Whole-program runs of rvane generate: the example recipe written as CSV and read back by
Python's csv and json modules and by sqlite3, the all-or-nothing file set in a real directory,
reproducible output, every refusal in its words, dry runs, the JSON plan, and runs stopped by a
signal while they write.

Usage: test_generate.py <path to the rvane binary>
"""

import csv
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from expected import as_dict, report

import e2e

RVANE = None
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "shop", "recipe.yaml")
LARGE = os.path.join(HERE, "fixtures", "large.yaml")

NOTE_MEMBERS = [
    "tool_version", "catalog_version", "manifest_version", "recipe_schema_version", "seed", "locale",
    "tables", "not_done", "overrides", "synthetic_data",
]
SYNTHETIC = (
    "Every value this tool produces is synthetic and is generated for testing. Names, addresses, "
    "identifiers and account numbers do not describe anybody. Where a value resembles a real person, "
    "company or institution, that is a coincidence of arithmetic rather than a record of anything, and it "
    "must not be treated as one."
)
CONFIG_TRY = "       try: rvane validate <recipe> reports every problem the recipe has at once\n"
IO_TRY = "       try: check the path exists and that this account may read it, and write where the output goes\n"
TAKEN_TRY = "       try: delete it, choose another directory with --out, or add --overwrite to replace it\n"
STOPPED_TRY = "       try: nothing was left behind, so the same command can simply be run again\n"
RENAME_TRY = "       try: rename the entity\n"
DIALECT_TRY = "       try: give --dialect one of postgresql, mysql, sqlserver, sqlite\n"

SMALL = """version: "0.1"
entities:
  a:
    count: 3
    fields:
      x:
        type: integer
"""


def run(*args, cwd=None):
    return e2e.run(RVANE, *args, cwd=cwd)


def generate(*args, cwd=None):
    return run("generate", *args, cwd=cwd)


def listing(directory):
    """Every entry, hidden ones included, with the bytes of each file (None for a directory)."""
    if not os.path.isdir(directory):
        return None
    seen = {}
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        if os.path.isdir(path):
            seen[name] = None
        else:
            with open(path, "rb") as f:
                seen[name] = f.read()
    return seen


def write(path, text):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read_note(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f, object_pairs_hook=lambda pairs: pairs)


def rows_of(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f, strict=True))


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rvane-generate-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def at(self, *parts):
        return os.path.join(self.dir, *parts)


class Example(Scratch):
    """The shop example generated into a fresh directory, read back by outside readers."""

    def test_written_as_csv_and_read_back_by_csv_json_and_sqlite(self):
        out = self.at("out")
        code, stdout, err = generate(EXAMPLE, "--out", out)
        self.assertEqual(code, 0, err)
        self.assertEqual(stdout, "")
        self.assertEqual(sorted(os.listdir(out)), ["customer.csv", "order.csv", "order_line.csv", "run-note.json"])

        pairs = read_note(os.path.join(out, "run-note.json"))
        self.assertEqual([k for k, _ in pairs], NOTE_MEMBERS)
        note = as_dict(pairs)
        self.assertEqual(
            [note[k] for k in NOTE_MEMBERS[:6]], ["0.3.0", "0.1", "0.2", "0.1", "shop-demo", "en-US"])
        self.assertEqual(note["not_done"], [])
        self.assertEqual(note["overrides"], [{"setting": "output.dir", "from_recipe": "", "from_flag": out}])
        self.assertEqual(note["synthetic_data"], SYNTHETIC)
        tables = note["tables"]
        self.assertEqual([(t["entity"], t.get("parent")) for t in tables],
                         [("customer", None), ("order", "customer"), ("order_line", "order")])
        # A table without a parent has no parent member at all.
        self.assertEqual([k for k, _ in dict(pairs)["tables"][0]], ["entity", "rows", "columns"])
        self.assertEqual(tables[0]["rows"], 200)

        keys = {"customer": "id", "order": "id"}
        known = {}
        for t in tables:
            rows = rows_of(os.path.join(out, t["entity"] + ".csv"))
            header, body = rows[0], rows[1:]
            self.assertEqual(header, t["columns"] + ([t["parent"]] if "parent" in t else []))
            self.assertEqual(len(body), t["rows"], t["entity"])
            self.assertTrue(all(len(r) == len(header) for r in body))
            if "parent" in t:
                parents = known[t["parent"]]
                for r in body:
                    self.assertIn(r[-1], parents, t["entity"])
            if t["entity"] in keys:
                column = header.index(keys[t["entity"]])
                values = [r[column] for r in body]
                self.assertEqual(len(set(values)), len(values), "the primary key repeats")
                known[t["entity"]] = set(values)
        # Every customer e-mail is unique, as the recipe asks.
        customers = rows_of(os.path.join(out, "customer.csv"))
        emails = [r[customers[0].index("email")] for r in customers[1:]]
        self.assertEqual(len(set(emails)), len(emails))

        db = self.at("shop.db")
        for t in tables:
            proc = subprocess.run(
                ["sqlite3", db, ".import --csv " + os.path.join(out, t["entity"] + ".csv") + " t_" + t["entity"],
                 "SELECT count(*) FROM t_" + t["entity"] + ";"],
                capture_output=True, text=True, timeout=60)
            self.assertEqual((proc.returncode, proc.stderr), (0, ""))
            self.assertEqual(proc.stdout, "%d\n" % t["rows"], t["entity"])
        # sqlite joins every order line to its order and every order to its customer.
        proc = subprocess.run(
            ["sqlite3", db,
             "SELECT count(*) FROM t_order_line l JOIN t_order o ON l.\"order\" = o.id "
             "JOIN t_customer c ON o.customer = c.id;"],
            capture_output=True, text=True, timeout=60)
        self.assertEqual(proc.stdout, "%d\n" % tables[2]["rows"], proc.stderr)

        total = sum(t["rows"] for t in tables)
        self.assertEqual(err, "".join([
            "       output.dir came from the command line as %s, and the recipe does not set it\n" % out,
            "       customer: 200 rows, 11 columns\n",
            # A child table's columns: its fields and the key of its parent.
            "       order: %d rows, 5 columns\n" % tables[1]["rows"],
            "       order_line: %d rows, 5 columns\n" % tables[2]["rows"],
            "       customer: first_name follows gender, though no rule says so\n",
            "       customer: email follows first_name and last_name, though no rule says so\n",
            "       customer: region follows city, though no rule says so\n",
            "       customer: postal_code follows city and region, though no rule says so\n",
            "3 tables, %d rows written\n" % total,
            "wrote customer.csv, order.csv, order_line.csv and run-note.json in %s\n" % out,
        ]))

    def test_the_json_form_nests_every_row_under_its_parent(self):
        out = self.at("out")
        code, _, err = generate(EXAMPLE, "--format", "json", "--out", out)
        self.assertEqual(code, 0, err)
        self.assertEqual(sorted(os.listdir(out)), ["dataset.json", "run-note.json"])
        with open(os.path.join(out, "dataset.json"), encoding="utf-8") as f:
            doc = json.load(f)
        note = as_dict(read_note(os.path.join(out, "run-note.json")))
        rows = {t["entity"]: t["rows"] for t in note["tables"]}
        self.assertEqual(list(doc), ["customer"])
        orders = lines = 0
        for customer in doc["customer"]:
            for order in customer.get("order", []):
                self.assertEqual(order["customer"], customer["id"])
                orders += 1
                for line in order.get("order_line", []):
                    self.assertEqual(line["order"], order["id"])
                    lines += 1
        self.assertEqual((len(doc["customer"]), orders, lines),
                         (rows["customer"], rows["order"], rows["order_line"]))
        # The same values as the CSV form gives, field by field.
        self.assertEqual(generate(EXAMPLE, "--out", self.at("csv"))[0], 0)
        first = rows_of(self.at("csv", "customer.csv"))
        self.assertEqual([doc["customer"][0][k] for k in first[0]], first[1])

    def test_the_same_seed_gives_the_same_bytes_and_another_seed_other_data(self):
        # Each run in a directory of its own, given the same --out, so that the notes can match.
        for name in ("one", "two", "other"):
            os.makedirs(self.at(name))
        self.assertEqual(generate(EXAMPLE, "--out", "out", cwd=self.at("one"))[0], 0)
        self.assertEqual(generate(EXAMPLE, "--out", "out", cwd=self.at("two"))[0], 0)
        one, two = listing(self.at("one", "out")), listing(self.at("two", "out"))
        self.assertEqual(sorted(one), ["customer.csv", "order.csv", "order_line.csv", "run-note.json"])
        self.assertEqual(one, two)

        code, _, err = generate(EXAMPLE, "--out", "out", "--seed", "other", cwd=self.at("other"))
        self.assertEqual(code, 0, err)
        self.assertIn("       seed came from the command line as other rather than from the recipe as shop-demo\n", err)
        other = listing(self.at("other", "out"))
        for name in ("customer.csv", "order.csv", "order_line.csv"):
            self.assertNotEqual(other[name], one[name], name)
        note = as_dict(read_note(self.at("other", "out", "run-note.json")))
        self.assertEqual(note["seed"], "other")
        self.assertEqual(note["overrides"], [
            {"setting": "seed", "from_recipe": "shop-demo", "from_flag": "other"},
            {"setting": "output.dir", "from_recipe": "", "from_flag": "out"},
        ])
        # The header stays; only the values move with the seed.
        self.assertEqual(other["customer.csv"].split(b"\n")[0], one["customer.csv"].split(b"\n")[0])

    def test_a_seed_given_to_a_recipe_without_one(self):
        recipe = self.at("small.yaml")
        write(recipe, SMALL)
        code, _, err = generate(recipe, "--seed", "42", "--out", self.at("out"))
        self.assertEqual(code, 0, err)
        self.assertIn("       seed came from the command line as 42, and the recipe does not set it\n", err)
        note = as_dict(read_note(self.at("out", "run-note.json")))
        self.assertEqual(note["seed"], "42")
        self.assertEqual(note["overrides"][0], {"setting": "seed", "from_recipe": "", "from_flag": "42"})
        # Without --seed the recipe runs with the seed "0", which is not 42.
        code, _, err = generate(recipe, "--out", self.at("zero"))
        self.assertEqual(code, 0, err)
        self.assertEqual(as_dict(read_note(self.at("zero", "run-note.json")))["seed"], "0")
        self.assertNotEqual(listing(self.at("zero"))["a.csv"], listing(self.at("out"))["a.csv"])


class FileSet(Scratch):
    """All files or none, in a real directory."""

    def test_an_existing_file_is_refused_without_overwrite_and_replaced_with_it(self):
        out = self.at("out")
        write(os.path.join(out, "order.csv"), "an earlier file\n")
        before = listing(out)
        code, stdout, err = generate(EXAMPLE, "--out", out)
        self.assertEqual((code, stdout), (6, ""))
        self.assertEqual(err, "error: %s/order.csv already exists, and nothing has been written\n" % out + TAKEN_TRY)
        self.assertEqual(listing(out), before)

        code, _, err = generate(EXAMPLE, "--out", out, "--overwrite")
        self.assertEqual(code, 0, err)
        fresh = self.at("fresh")
        self.assertEqual(generate(EXAMPLE, "--out", fresh)[0], 0)
        replaced, expected = listing(out), listing(fresh)
        self.assertEqual(sorted(replaced), sorted(expected))
        for name in ("customer.csv", "order.csv", "order_line.csv"):
            self.assertEqual(replaced[name], expected[name], name)

    def test_a_failing_commit_puts_the_earlier_files_back(self):
        # A directory put where the second file is to go, once that file is being written: the
        # commit has placed the first file by then and must take it back. A directory stops a
        # rename for every account, root included, where permissions would not.
        cases = [
            (["--overwrite"], {"alpha.csv": b"earlier alpha\n", "run-note.json": b"earlier note\n"},
             "cannot put %s/bulk.csv in place: File exists\n", IO_TRY),
            ([], {}, "%s/bulk.csv already exists, and nothing has been written\n", TAKEN_TRY),
        ]
        for flags, earlier, message, advice in cases:
            with self.subTest(flags=flags):
                out = self.at("commit" + "".join(flags))
                os.makedirs(out)
                for name, data in earlier.items():
                    with open(os.path.join(out, name), "wb") as f:
                        f.write(data)
                proc = subprocess.Popen([RVANE, "generate", LARGE, "--out", out, *flags],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                try:
                    self.assertTrue(wait_for(lambda: glob.glob(os.path.join(out, ".bulk.csv.*.part")), proc))
                    os.mkdir(os.path.join(out, "bulk.csv"))
                    stdout, err = proc.communicate(timeout=120)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                self.assertEqual((proc.returncode, stdout), (6, b""))
                self.assertEqual(err.decode(), "error: " + message % out + advice)
                expected = dict(earlier)
                expected["bulk.csv"] = None
                self.assertEqual(listing(out), expected)

    def test_a_run_never_writes_over_its_own_recipe(self):
        cases = [
            # (recipe name, whether --out names the directory or the run starts in it)
            ("a.csv", True),
            ("a.csv", False),
            ("run-note.json", True),
        ]
        for name, named in cases:
            for extra in ([], ["--overwrite"], ["--dry-run"], ["--dry-run", "--overwrite"]):
                with self.subTest(name=name, named=named, extra=extra):
                    home = self.at("home-%s-%s-%s" % (name, named, "".join(extra)))
                    recipe = os.path.join(home, name)
                    write(recipe, SMALL)
                    before = listing(home)
                    if named:
                        code, stdout, err = generate(recipe, "--out", home, *extra)
                        shown = os.path.join(home, name)
                    else:
                        code, stdout, err = generate(name, *extra, cwd=home)
                        shown = name
                    self.assertEqual((code, stdout), (3, ""))
                    self.assertEqual(err.splitlines(True)[0], "error: %s is a file this run reads, and a run never "
                                     "writes over what it reads\n" % shown)
                    self.assertEqual(err.splitlines(True)[-1],
                                     "       try: choose another directory to write to, or rename the entity\n")
                    self.assertEqual(listing(home), before)

    def test_a_hard_link_to_the_recipe_is_still_the_recipe(self):
        recipe = self.at("recipes", "small.yaml")
        write(recipe, SMALL)
        out = self.at("out")
        os.makedirs(out)
        os.link(recipe, os.path.join(out, "a.csv"))
        code, _, err = generate(recipe, "--out", out, "--overwrite")
        self.assertEqual(code, 3, err)
        with open(recipe, encoding="utf-8") as f:
            self.assertEqual(f.read(), SMALL)
        self.assertEqual(sorted(os.listdir(out)), ["a.csv"])

    def test_what_stands_in_the_way_of_staging_is_refused_and_left_alone(self):
        small = self.at("small.yaml")
        write(small, SMALL)
        write(self.at("afile"), "a file\n")
        os.makedirs(self.at("dirs", "a.csv"))
        write(self.at("claimed", ".a.csv.claim"), "")
        cases = [
            (["--out", self.at("afile", "sub")], report(
                "cannot make the output directory %s, because %s is a file rather than a folder: Not a directory"
                % (self.at("afile", "sub"), self.at("afile")), "", "",
                "choose another folder, or move that file out of the way")),
            (["--out", self.at("dirs"), "--overwrite"], report(
                "%s is a directory, which a file of the dataset cannot replace, and nothing has been written"
                % self.at("dirs", "a.csv"), "", "", "move the directory away, or choose another directory to write to")),
            # A claim left by a run that was stopped before it could tidy up.
            (["--out", self.at("claimed")], report(
                "another run is writing %s right now, or one was stopped before it could tidy up, and nothing has "
                "been written" % self.at("claimed", "a.csv"), "", "",
                "wait for that run to finish, or delete %s if nothing is running" % self.at("claimed", ".a.csv.claim"))),
        ]
        for flags, want in cases:
            with self.subTest(flags=flags):
                before = listing(self.dir)
                self.assertEqual(generate(small, *flags), (6, "", want))
                self.assertEqual(listing(self.dir), before)
                self.assertEqual(listing(self.at("dirs")), {"a.csv": None})

    def test_names_that_one_file_system_would_make_one_are_refused_by_both_runs(self):
        table = "    count: 2\n    fields:\n      x:\n        type: integer\n"
        cases = [
            ("entities:\n  Thing:\n" + table + "  thing:\n" + table,
             "this run writes Thing.csv and thing.csv, whose names differ only in the case of their letters. On a "
             "system that does not tell capitals apart one would replace the other and nothing would say so"),
            ("entities:\n  Run-Note:\n" + table + "output:\n  format: json\n  file_per_entity: true\n",
             "this run writes Run-Note.json and run-note.json, whose names differ only in the case of their "
             "letters. On a system that does not tell capitals apart one would replace the other and nothing "
             "would say so"),
            ("entities:\n  run-note:\n" + table + "output:\n  format: json\n  file_per_entity: true\n",
             "this run writes run-note.json twice, because an entity is named after a file the run itself leaves "
             "beside the data. One of the two would replace the other and nothing would say so"),
        ]
        for i, (body, message) in enumerate(cases):
            recipe = self.at("names%d.yaml" % i)
            write(recipe, 'version: "0.1"\n' + body)
            for extra in ([], ["--dry-run"]):
                with self.subTest(message=message[:40], extra=extra):
                    out = self.at("out%d%s" % (i, "".join(extra)))
                    code, stdout, err = generate(recipe, "--out", out, *extra)
                    self.assertEqual((code, stdout), (3, ""))
                    self.assertEqual(err, "error: " + message + "\n" + RENAME_TRY)
                    self.assertIn(listing(out), (None, {}))


def wait_for(condition, proc, timeout=60):
    """Polls until condition holds; False when the process ended first or the time ran out."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        if proc.poll() is not None:
            return bool(condition())
        time.sleep(0.002)
    return False


class Refusals(Scratch):
    """Every refusal in its words and status; none of them writes anything."""

    def assertRefused(self, args, code, want, cwd=None):
        cwd = cwd or self.dir
        before = listing(cwd)
        got = generate(*args, cwd=cwd)
        self.assertEqual(got, (code, "", want), args)
        self.assertEqual(listing(cwd), before, args)

    def test_the_command_line_refusals(self):
        one = report("generate takes one recipe", "it reads a recipe and writes the dataset that recipe describes",
                     "one path to a recipe file", "rvane generate recipe.yaml")
        long_seed = report(
            "a seed longer than this tool takes: 129 characters",
            "a seed is hashed for every value produced, and past this length that hashing stops fitting in the "
            "space set aside for it, which costs an allocation on every value rather than on every run",
            "128 characters or fewer", "shorten the seed, or leave --seed out to run with the recipe's seed")
        missing = os.path.join(self.dir, "missing.yaml")
        cases = [
            ([], 2, one),
            (["a.yaml", "b.yaml"], 2, one),
            (["--manifest", "xml", EXAMPLE], 2, report(
                "this build does not write a manifest in the form xml",
                "the manifest is always written as JSON, and this flag asks for an extra form of it beside that one",
                "gherkin, csv, markdown", "rvane generate --manifest gherkin recipe.yaml")),
            # The seed is refused before the recipe is read: the recipe is not even there.
            (["--seed", "s" * 129, missing], 2, long_seed),
            (["--seed", "\u017c" * 129, missing], 2, long_seed),
            (["--seed", "\u017c" * 128, missing], 6,
             "error: cannot read %s: No such file or directory\n" % missing + IO_TRY),
            ([self.dir], 6, report(
                "cannot read the recipe at " + self.dir, "that path is a directory and a recipe is a single file",
                "a path to one recipe file",
                "name the recipe inside that directory, such as rvane validate recipes/customer.yaml")),
            # A form or dialect the flag names that this build does not write: the try line names
            # the one it most likely misspells, or else those it does.
            (["--format", "CSV", EXAMPLE], 3,
             "error: this build writes csv, json, sql, and the command line asks for CSV\n"
             "       try: csv in place of CSV\n"),
            (["--format", "xml", EXAMPLE], 3,
             "error: this build writes csv, json, sql, and the command line asks for xml\n"
             "       try: give --format one of csv, json, sql\n"),
            (["--format", "sql", EXAMPLE], 3,
             "error: the sql form writes statements for one database, and neither the recipe nor the command line "
             "says which\n       try: add --dialect with one of postgresql, mysql, sqlserver, sqlite, or a dialect: "
             "line under output in the recipe\n"),
            (["--format", "sql", "--dialect", "oracle", EXAMPLE], 3,
             "error: this build writes sql for postgresql, mysql, sqlserver, sqlite, and the command line asks for "
             "oracle\n" + DIALECT_TRY),
        ]
        for args, code, want in cases:
            with self.subTest(args=[a[:20] for a in args]):
                self.assertRefused(args, code, want)

    def test_a_named_pipe_nobody_writes_to_is_an_empty_recipe(self):
        pipe = self.at("pipe.yaml")
        os.mkfifo(pipe)
        for command, advice in (("generate", CONFIG_TRY), ("validate", "       try: the message above is what "
                                "this command found in the recipe. Change it there and run this again\n")):
            with self.subTest(command):
                proc = subprocess.run([RVANE, command, pipe], capture_output=True, timeout=60)
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr.decode()), (3, b"", (
                    "error: the recipe is empty\n"
                    "       try: a recipe needs at least a version and one entity\n"
                    "error: 1 problem in %s\n" % pipe) + advice))

    def test_the_recipe_asks_for_a_form_this_build_does_not_write(self):
        # The recipe reader finds these itself, as problems of the recipe.
        no_dialect = report(
            "output.format (line 9): the sql form writes statements for one database, and the recipe does not say which", "",
            "postgresql, mysql, sqlserver, sqlite", "add dialect: under output, naming the database the file will "
            "be loaded into")
        cases = [
            ("output:\n  format: sql\n", no_dialect + "error: 1 problem in form0.yaml\n" + CONFIG_TRY),
            ("output:\n  format: sql\n  dialect: oracle\n",
             report("output.dialect (line 10): this build does not know oracle", "", "postgresql, mysql, sqlserver, sqlite")
             + "error: 1 problem in form1.yaml\n" + CONFIG_TRY),
            ("output:\n  format: xml\n",
             report("output.format (line 9): this build does not know xml", "", "csv, json, sql")
             + "error: 1 problem in form2.yaml\n" + CONFIG_TRY),
        ]
        for i, (output, want) in enumerate(cases):
            with self.subTest(output=output):
                write(self.at("form%d.yaml" % i), SMALL + output)
                self.assertRefused(["form%d.yaml" % i], 3, want)
                self.assertRefused(["form%d.yaml" % i, "--dry-run"], 3, want)

    def test_a_flag_replaces_a_setting_the_recipe_got_wrong(self):
        # What the command line replaces is checked as the flag gives it; the recipe's own value
        # is never used, so it refuses nothing.
        write(self.at("sql.yaml"), SMALL + "output:\n  format: sql\n")
        write(self.at("wrong.yaml"), SMALL.replace('version: "0.1"\n', 'version: "0.1"\nseed: "%s"\n' % ("s" * 129))
              + "output:\n  format: xml\n  dir: 5\n")
        cases = [
            (["sql.yaml", "--dialect", "sqlite"], ["dataset.sql", "run-note.json"]),
            (["sql.yaml", "--format", "csv"], ["a.csv", "run-note.json"]),
            (["wrong.yaml", "--seed", "1", "--format", "json"], ["dataset.json", "run-note.json"]),
        ]
        for i, (args, files) in enumerate(cases):
            with self.subTest(args=args):
                out = "out%d" % i
                code, _, err = generate(*args, "--out", out, cwd=self.dir)
                self.assertEqual(code, 0, err)
                self.assertEqual(sorted(os.listdir(self.at(out))), files)
        # Without the flags, the same recipes are refused for those settings.
        code, _, err = generate("wrong.yaml", cwd=self.dir)
        self.assertEqual(code, 3)
        self.assertEqual([l for l in err.splitlines() if l.startswith("error: ")], [
            "error: output.dir (line 11): the value has to be text and YAML read 5 as a number",
            "error: output.format (line 10): this build does not know xml",
            "error: seed (line 2): the seed is longer than this tool takes",
            "error: 3 problems in wrong.yaml",
        ])
        self.assertRefused(["sql.yaml", "--dialect", "oracle"], 3,
                           "error: this build writes sql for postgresql, mysql, sqlserver, sqlite, and the command "
                           "line asks for oracle\n" + DIALECT_TRY)

    def test_a_blank_seed_in_the_recipe_is_a_problem_of_the_recipe(self):
        # YAML reads "\t" and "\u3000" in a double-quoted text as a tab and an ideographic space.
        write(self.at("blank.yaml"), SMALL.replace('version: "0.1"\n', 'version: "0.1"\nseed: " \\t\\u3000"\n'))
        want = (report("seed (line 2): the seed is blank, so the manifest of a damage run would read as naming no seed, and "
                       "the run could not be repeated from it", "",
                       "a text with at least one character that is not white space",
                       "write a seed with a letter or a digit in it, or remove the line to run with the seed 0")
                + "error: 1 problem in blank.yaml\n" + CONFIG_TRY)
        self.assertRefused(["blank.yaml"], 3, want)
        self.assertRefused(["blank.yaml", "--dry-run"], 3, want)
        # --seed replaces the recipe's seed, so the blank one is never used and refuses nothing.
        code, _, err = generate("blank.yaml", "--seed", "7", "--out", "out", cwd=self.dir)
        self.assertEqual(code, 0, err)
        self.assertEqual(sorted(os.listdir(self.at("out"))), ["a.csv", "run-note.json"])

    def test_every_recipe_problem_is_reported_then_counted(self):
        write(self.at("bad.yaml"), SMALL.replace("    count: 3\n", "    count: -1\n    colour: red\n"))
        want = (
            report("entities.a.colour (line 5): an entity has no such key", "",
                   "count, primary_key, fields, consistency, belongs_to", "remove the line or check the spelling")
            + report("entities.a.count (line 4): the number of rows is below zero", "", "zero or more")
            + "error: 2 problems in bad.yaml\n" + CONFIG_TRY)
        self.assertRefused(["bad.yaml"], 3, want)
        self.assertRefused(["bad.yaml", "--dry-run"], 3, want)


class DryRun(Scratch):
    def test_writes_nothing_and_names_the_files_and_what_is_in_the_way(self):
        out = self.at("out")
        code, stdout, err = generate(EXAMPLE, "--out", out, "--dry-run")
        self.assertEqual((code, stdout), (0, ""))
        self.assertFalse(os.path.exists(out))
        self.assertEqual(os.listdir(self.dir), [])
        lines = err.splitlines()
        # The dry run plans the whole run: the same counts a real run writes.
        self.assertEqual(generate(EXAMPLE, "--out", self.at("real"))[0], 0)
        note = as_dict(read_note(self.at("real", "run-note.json")))
        total = sum(t["rows"] for t in note["tables"])
        self.assertEqual(lines[-2:], [
            "3 tables, %d rows would be written" % total,
            "a real run would write customer.csv, order.csv, order_line.csv and run-note.json in " + out,
        ])
        for t in note["tables"]:
            written = len(t["columns"]) + (1 if t.get("parent") else 0)  # the parent's key is a column too
            self.assertIn("       %s: %d rows, %d columns" % (t["entity"], t["rows"], written), lines)

        write(os.path.join(out, "order.csv"), "earlier\n")
        write(os.path.join(out, "run-note.json"), "earlier\n")
        os.makedirs(os.path.join(out, "customer.csv"))  # a directory is not a file that would be replaced
        before = listing(out)
        code, _, err = generate(EXAMPLE, "--out", out, "--dry-run")
        self.assertEqual(code, 0)
        self.assertEqual(err.splitlines(True)[-1],
                         "warning: a real run would find %s/order.csv and %s/run-note.json already there and stop "
                         "without writing anything, unless you add --overwrite\n" % (out, out))
        # --quiet keeps the warning and nothing else; the note of --overwrite goes with the notes.
        in_the_way = err.splitlines(True)[-1]
        self.assertEqual(generate(EXAMPLE, "--out", out, "--dry-run", "--quiet"), (0, "", in_the_way))
        self.assertEqual(generate(EXAMPLE, "--out", out, "--dry-run", "--quiet", "--overwrite"), (0, "", ""))
        code, _, err = generate(EXAMPLE, "--out", out, "--dry-run", "--overwrite")
        self.assertEqual(code, 0)
        self.assertEqual(err.splitlines(True)[-1],
                         "with --overwrite, a real run would replace what is already there: %s/order.csv and "
                         "%s/run-note.json\n" % (out, out))
        self.assertEqual(listing(out), before)

    def test_json_prints_one_line_with_the_plan(self):
        # No flag replaces a setting here: the recipe names no directory, so the run is in ".".
        code, stdout, err = generate(EXAMPLE, "--json", "--dry-run", cwd=self.dir)
        self.assertEqual(code, 0, err)
        self.assertEqual(stdout.count("\n"), 1)
        self.assertTrue(stdout.endswith('"overrides":[],"warnings":[]}\n'), stdout)
        pairs = json.loads(stdout, object_pairs_hook=lambda p: p)
        self.assertEqual([k for k, _ in pairs], ["seed", "locale", "tables", "not_done", "overrides", "warnings"])
        plan = as_dict(pairs)
        self.assertEqual((plan["seed"], plan["locale"], plan["not_done"]), ("shop-demo", "en-US", []))
        self.assertEqual([t["entity"] for t in plan["tables"]], ["customer", "order", "order_line"])
        # The summary lines are left out; the note on what a real run writes still goes to the log.
        self.assertEqual(err, "a real run would write customer.csv, order.csv, order_line.csv and run-note.json in .\n")
        self.assertEqual(os.listdir(self.dir), [])

        # A data channel that takes nothing ends the run as an IO failure.
        with open("/dev/full", "wb") as full:
            proc = subprocess.run([RVANE, "generate", EXAMPLE, "--json", "--dry-run"], stdout=full,
                                  stderr=subprocess.PIPE, cwd=self.dir, timeout=120)
        self.assertEqual(proc.returncode, 6)
        self.assertIn("error: cannot write to standard output: No space left on device\n", proc.stderr.decode())

        # A real run prints the same plan, and its lists match the run note's.
        code, stdout, err = generate(EXAMPLE, "--json", "--seed", "<&>", "--out", "out", cwd=self.dir)
        self.assertEqual(code, 0, err)
        self.assertEqual(stdout.count("\n"), 1)
        self.assertTrue(stdout.startswith('{"seed":"\\u003c\\u0026\\u003e",'), stdout)
        plan = as_dict(json.loads(stdout, object_pairs_hook=lambda p: p))
        note = as_dict(read_note(self.at("out", "run-note.json")))
        for member in ("seed", "locale", "tables", "not_done", "overrides"):
            self.assertEqual(plan[member], note[member], member)
        self.assertEqual(plan["overrides"][0], {"setting": "seed", "from_recipe": "shop-demo", "from_flag": "<&>"})

    def test_quiet_keeps_the_warnings_and_drops_notes_and_details(self):
        write(self.at("noted.yaml"), SMALL.replace("type: integer\n", "type: integer\n        bogus: 1\n")
              + "output:\n  file_per_entity: false\n")
        warnings = (
            "warning: output.file_per_entity: the csv form writes one file per table whatever this says, so it "
            "changes nothing here. The json and sql forms are the ones that read it\n")
        for extra in (["--dry-run"], []):
            with self.subTest(extra=extra):
                code, stdout, err = generate("noted.yaml", "--quiet", "--out", "out", *extra, cwd=self.dir)
                self.assertEqual((code, stdout), (0, ""))
                self.assertEqual(err, warnings + "warning: 1 part of the recipe is not checked or not carried out. Run without --quiet to "
                                 "see which.\n")
                code, _, err = generate("noted.yaml", "--out", "loud", *extra, cwd=self.dir)
                self.assertEqual(code, 0)
                self.assertTrue(err.startswith(warnings + "warning: 1 part of the recipe is not checked or not carried out"), err)
                self.assertIn("       entities.a.fields.x.bogus: the setting bogus - a field without a generator "
                              "takes no settings", err)
        note = as_dict(read_note(self.at("out", "run-note.json")))
        self.assertEqual([e["where"] for e in note["not_done"]],
                         ["output.file_per_entity", "entities.a.fields.x.bogus"])

    def test_an_empty_format_is_recorded_and_runs_as_csv(self):
        code, _, err = generate(EXAMPLE, "--format=", "--out", "out", cwd=self.dir)
        self.assertEqual(code, 0, err)
        self.assertIn("       output.format came from the command line as an empty value rather than from the "
                      "recipe as csv\n", err)
        self.assertEqual(sorted(os.listdir(self.at("out"))),
                         ["customer.csv", "order.csv", "order_line.csv", "run-note.json"])
        note = as_dict(read_note(self.at("out", "run-note.json")))
        self.assertIn({"setting": "output.format", "from_recipe": "csv", "from_flag": ""}, note["overrides"])

    def test_a_manifest_form_without_a_policy_has_nothing_to_export(self):
        write(self.at("small.yaml"), SMALL)
        unused = ("--manifest csv has nothing to export, because this recipe orders no damage and so no manifest is "
                  "written. A policy section in the recipe is what makes a run write one\n")
        for extra in (["--dry-run"], []):
            with self.subTest(extra=extra):
                code, _, err = generate("small.yaml", "--manifest", "csv", "--out", "out", *extra, cwd=self.dir)
                self.assertEqual(code, 0, err)
                self.assertIn(unused, err)
        self.assertEqual(sorted(os.listdir(self.at("out"))), ["a.csv", "run-note.json"])


class Signals(Scratch):
    """A large run stopped while it writes leaves the directory exactly as it was."""

    def signalled(self, args, sig, ready):
        """Runs generate with args and sends it sig once ready(proc) returns; gives the status and
        both channels as bytes. A run that outlives the test is killed."""
        proc = subprocess.Popen([RVANE, "generate", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            ready(proc)
            proc.send_signal(sig)
            stdout, err = proc.communicate(timeout=120)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        return proc.returncode, stdout, err

    def test_interrupt_and_terminate_leave_nothing_behind(self):
        stopped = {
            signal.SIGINT: (130, "error: stopped before the dataset was complete. No output file was left behind "
                                 "and the temporary files this run made are gone\n" + STOPPED_TRY),
            signal.SIGTERM: (143, "error: stopped by the system before the dataset was complete. No output file was "
                                  "left behind and the temporary files this run made are gone\n" + STOPPED_TRY),
        }
        runs = [
            ([], {}, ".bulk.csv.*.part"),
            (["--overwrite"], {"bulk.csv": b"earlier bulk\n", "alpha.csv": b"earlier alpha\n"}, ".bulk.csv.*.part"),
            # The nested document is written only once every row is held, and stops while it is.
            (["--format", "json"], {}, ".dataset.json.*.part"),
        ]
        for sig, (status, message) in stopped.items():
            for flags, earlier, part in runs:
                with self.subTest(signal=sig.name, flags=flags):
                    out = self.at("%s%s" % (sig.name, "".join(flags)))
                    os.makedirs(out)
                    for name, data in earlier.items():
                        with open(os.path.join(out, name), "wb") as f:
                            f.write(data)
                    before = listing(out)
                    # Stopped half way: the big table has begun and has a few megabytes on disk.
                    def writing():
                        parts = glob.glob(os.path.join(out, part))
                        return parts and os.path.getsize(parts[0]) > 4_000_000

                    code, stdout, err = self.signalled(
                        [LARGE, "--out", out, *flags], sig,
                        lambda proc: self.assertTrue(wait_for(writing, proc), "the run never got to write its big table"))
                    self.assertEqual((code, stdout, err.decode()), (status, b"", message))
                    self.assertEqual(listing(out), before)

    def test_a_signal_while_the_recipe_is_planned_ends_the_run_as_cleanly(self):
        # Ten million parent rows take the planner a second or more to share children out over.
        write(self.at("planned.yaml"), 'version: "0.1"\nentities:\n  p:\n    count: 10000000\n    fields:\n'
              "      id: { type: integer }\n  c:\n    belongs_to: { p: 1-3 }\n    fields:\n"
              "      x: { type: integer }\n")
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            for flags in ([], ["--dry-run"]):
                with self.subTest(signal=sig.name, flags=flags):
                    out = self.at("planned-%s%s" % (sig.name, "".join(flags)))
                    code, stdout, err = self.signalled([self.at("planned.yaml"), "--out", out, *flags], sig,
                                                       lambda proc: time.sleep(0.3))
                    self.assertEqual((code, stdout), (status, b""), err.decode())
                    self.assertTrue(err.decode().startswith("error: stopped "), err.decode())
                    self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
