"""corrupt's survey on files it did not write: which columns it closes to damage an importer
is expected to take although it changes the value, and the advice its refusals give.

test_survey.py <rvane binary>

The files are real CSV files from Debian data packages (fixtures/survey/debian, with their
NOTICE), files of the shapes users bring (fixtures/survey/user), the tool's own generated
patients, customers and members read back as a user's files, and files refused for their first
lines or comments (fixtures/survey/refused). Each column is labelled here as a careful importer
sees it: validated (a code, a number, a unit, a closed set), or free text (names, places,
prose). A validated column takes no damage to be taken that changes its value; every column of
free text takes some. Each refusal's advice, followed as it says, makes the file readable.
"""

import csv
import json
import os
import shutil
import sys
import tempfile
import unicodedata
import unittest

import e2e  # noqa: E402

RVANE = None
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures", "survey")
REPO = os.path.join(HERE, "..", "..")
CLOSED = "; damage an importer is expected to take although it changes the value is aimed at other columns"

# file, the columns a careful importer validates; every other column is free text.
LABELLED = [
    ("debian/airports.csv", {"iata", "state", "country", "latitude", "longitude"}),
    ("debian/seattle-weather.csv", {"date", "precipitation", "temp_max", "temp_min", "wind", "weather"}),
    ("debian/grunfeld.csv", {"invest", "value", "capital", "firm", "year"}),
    ("debian/statecrime.csv", {"violent", "murder", "hs_grad", "poverty", "single", "white", "urban"}),
    ("user/nachname_stadt.csv", set()),
    ("user/legs.csv", {"leg", "miles"}),
    ("user/uk_addresses.csv", {"id", "postcode"}),
    ("user/weights.csv", {"sku", "weight"}),
    ("user/pesel.csv", {"pesel"}),
]

# A member file of the tool's own: first names under another header, cities, regions.
MEMBERS = """version: "0.1"
seed: "members"
locale: en-US
name: club
entities:
  member:
    count: 1500
    fields:
      id: {type: integer, min_value: 1, max_value: 9999999}
      first_name: {generator: first_name}
      last_name: {generator: last_name}
      nickname: {generator: first_name}
      email: {generator: email}
      city: {generator: city}
      region: {generator: region}
"""


def run(*args, cwd=None):
    return e2e.run(RVANE, *args, cwd=cwd, timeout=300)


def changes_the_value(d):
    """An applied entry to be taken that changes the text: not a rewrite in another
    normalisation form, and not a REV entry, which writes a value valid in its column's kind."""
    if not d["applied"] or d["expectation"] != "acceptance" or d["mutator"].startswith("REV."):
        return False
    return unicodedata.normalize("NFC", d["value_after"]) != unicodedata.normalize("NFC", d["value_before"])


class Survey(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rvane-survey-")

    def tearDown(self):
        shutil.rmtree(self.work)

    def corrupt(self, path, layers="UNI,REV"):
        out = os.path.join(self.work, os.path.basename(path) + ".out")
        code, _, err = run("corrupt", "--layers", layers, "--rows", "100%", "--per-row", "any", "--seed", "survey",
                           "--out", out, "--overwrite", path)
        self.assertEqual(code, 0, err)
        with open(os.path.join(out, "expectation-manifest.json"), encoding="utf-8") as f:
            return json.load(f), err

    def assertLabelled(self, path, validated, free=None):
        """Closed exactly where validated; every free column (all the others unless named) takes
        damage that changes its value, and no validated one does."""
        manifest, err = self.corrupt(path)
        columns = manifest["run"]["schema_inference"]["columns"]
        bases = {c["field"]: c["basis"] for c in columns}
        free = set(bases) - validated if free is None else free
        # An identifier of a numbering scheme has that scheme's fixed shape.
        closed = {c["field"] for c in columns if c["basis"].endswith(CLOSED) or "numbering_scheme" in c}
        self.assertEqual(closed & free, set(), {f: bases[f] for f in closed & free})
        self.assertEqual(validated - closed, set(), {f: bases[f] for f in validated - closed})
        taken = {}
        for d in manifest["defects"]:
            if changes_the_value(d):
                taken.setdefault(d["location"]["field"], []).append(d["id"])
        self.assertEqual({f: ids for f, ids in taken.items() if f in validated}, {})
        self.assertEqual(free - set(taken), set())
        for field, basis in bases.items():
            self.assertIn(f"       {field} taken for a column of ", err)

    def test_real_and_user_shaped_files(self):
        for name, validated in LABELLED:
            with self.subTest(name):
                self.assertLabelled(os.path.join(FIXTURES, name), validated)

    def test_surnames_are_free_text_under_any_header(self):
        with open(os.path.join(FIXTURES, "user", "nachname_stadt.csv"), newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        for header in ("Nachname", "apellido", "name", "customer_name", "first", "last", "fname", "lname",
                       "nickname"):
            with self.subTest(header):
                path = os.path.join(self.work, header + ".csv")
                with open(path, "w", newline="", encoding="utf-8") as f:
                    csv.writer(f, lineterminator="\n").writerows([[header, "Stadt"]] + rows[1:])
                self.assertLabelled(path, set())

    def test_the_tools_own_people_keep_names_and_places_open(self):
        recipes = [(os.path.join(REPO, "examples", "damage", "recipe.yaml"), "patient.csv"),
                   (os.path.join(REPO, "examples", "shop", "recipe.yaml"), "customer.csv")]
        members = os.path.join(self.work, "members.yaml")
        with open(members, "w", encoding="utf-8") as f:
            f.write(MEMBERS)
        recipes.append((members, "member.csv"))
        for recipe, table in recipes:
            with self.subTest(table):
                data = os.path.join(self.work, table + ".data")
                code, _, err = run("generate", recipe, "--out", data, "--format", "csv")
                self.assertEqual(code, 0, err)
                path = os.path.join(data, table)
                with open(path, newline="", encoding="utf-8") as f:
                    header = next(csv.reader(f))
                free = {"city", "nickname", "first_name", "last_name"} & set(header)
                validated = {"id", "email", "born", "gender", "sex", "region", "postal_code", "ssn"} & set(header)
                self.assertLabelled(path, validated, free)

    def test_each_refusal_gives_advice_that_followed_makes_the_file_readable(self):
        def quote_last_field(lines):
            head = lines[0]
            columns = head.count(",") + 1
            out = [head]
            for line in lines[1:]:
                fields = line.split(",", columns - 1)
                last = fields[-1]
                if "," in last:
                    fields[-1] = '"' + last.replace('"', '""') + '"'
                out.append(",".join(fields))
            return out

        cases = [
            ("agencies.csv", "wrap the last field in quotation marks on each line where it holds the delimiter, with "
                             "any quotation mark inside it written twice, and run this again", quote_last_field),
            ("counts_above.csv", "remove the first line, so that the file begins with the line that names its "
                                 "columns, and run this again", lambda lines: lines[1:]),
            ("comments_below.csv", "remove the comment line 22 below the header, and any other line like it, and run "
                                   "this again", lambda lines: [l for l in lines if not l.startswith("#")]),
        ]
        for name, advice, follow in cases:
            with self.subTest(name):
                path = os.path.join(FIXTURES, "refused", name)
                code, _, err = run("corrupt", "--layers", "UNI", "--dry-run", path)
                self.assertEqual(code, 5, err)
                self.assertIn("       try: " + advice, err.splitlines())
                with open(path, encoding="utf-8") as f:
                    lines = f.read().split("\n")[:-1]
                followed = os.path.join(self.work, name)
                with open(followed, "w", encoding="utf-8") as f:
                    f.write("\n".join(follow(lines)) + "\n")
                code, _, err = run("corrupt", "--layers", "UNI", "--dry-run", followed)
                self.assertEqual(code, 0, err)

    def test_the_closing_line_names_suited_layers_the_draw_missed(self):
        """On 60 rows with a valid PESEL, a quarter of the rows draws few of the kinds that suit;
        the line says which asked layers had such damage and how to reach it."""
        path = os.path.join(FIXTURES, "user", "pesel.csv")
        out = os.path.join(self.work, "pesel.out")
        code, _, err = run("corrupt", "--layers", "L2,L3,L4,UNI,REV", "--rows", "25%", "--seed", "0", "--out", out,
                           path)
        self.assertEqual(code, 0, err)
        last = err.splitlines()[-1]
        missed = "L3 has damage that suits these columns, but none of it was applied in this run, as the draw of " \
                 "rows and kinds fell elsewhere; a larger --rows or another --seed can reach it"
        self.assertIn(missed, last)
        self.assertIn("L2 and L4 have none that suits these columns", last)
        # As it says: every row reaches the check-digit damage of L3.
        code, _, err = run("corrupt", "--layers", "L2,L3,L4,UNI,REV", "--rows", "100%", "--seed", "0", "--out", out,
                           "--overwrite", path)
        self.assertEqual(code, 0, err)
        with open(os.path.join(out, "expectation-manifest.json"), encoding="utf-8") as f:
            layers = {d["layer"] for d in json.load(f)["defects"] if d["applied"]}
        self.assertIn("L3", layers)
        self.assertNotIn(missed, err)


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]], verbosity=2)
