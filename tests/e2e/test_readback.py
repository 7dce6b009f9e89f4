"""Every manifest a run writes reads back, and one that contradicts itself does not: the example recipes, the bench recipe under the bench's
own damage policy in every output form, and corrupt over the example file, each generated, answered
by the stand-in application of examples/damage/respond.py (which does what the manifest says) and
compared by verify, which must take the manifest and pass that application.

Usage: test_readback.py <path to the rvane binary>
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import e2e

RVANE = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESPOND = os.path.join(ROOT, "examples", "damage", "respond.py")

# The bench's damaging run (bench/generate/measure.py): every layer that holds entries, a share of
# the rows, several defects a row; here at a row count a test can afford, and at every share so
# that small tables are damaged too.
BENCH_POLICY = 'policy:\n  layers: [L0, L1, L2, L3, L4, L5, REV, UNI]\n  rows: "%s"\n  per_row: any\n'
BENCH_ROWS = 3000


def bench_recipe(work, output, share):
    with open(os.path.join(ROOT, "bench", "generate", "people.yaml"), encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"count: \d+", "count: %d" % BENCH_ROWS, text)
    text = re.sub(r"output:\n(  .*\n)*", "output:\n" + "".join("  %s: %s\n" % kv for kv in output.items()), text)
    path = os.path.join(work, "people-%s-%s.yaml" % ("-".join(output.values()), share.rstrip("%")))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + BENCH_POLICY % share)
    return path


class ReadsBack(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rvane-readback-")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def verified(self, out):
        """verify over the manifest in out and the stand-in's answer to it."""
        manifest = os.path.join(out, "expectation-manifest.json")
        response = os.path.join(out, "response.json")
        with open(manifest, encoding="utf-8") as f:
            doc = json.load(f)
        subprocess.run(["/usr/bin/python3", RESPOND, manifest, response], check=True)
        code, _, err = e2e.run(RVANE, "--quiet", "verify", manifest, response)
        self.assertEqual((code, err), (0, ""))
        return doc

    def generated(self, recipe, name):
        out = os.path.join(self.work, name)
        code, _, err = e2e.run(RVANE, "--quiet", "generate", "--out", out, recipe, timeout=300)
        self.assertEqual(code, 0, err)
        return self.verified(out)

    def test_the_example_recipes(self):
        for example in ("damage", "verify"):
            with self.subTest(example):
                doc = self.generated(os.path.join(ROOT, "examples", example, "recipe.yaml"), example)
                self.assertTrue(any(d["applied"] for d in doc["defects"]))

    def test_the_bench_recipe_in_every_form(self):
        forms = [{"format": "csv"}, {"format": "json"}] + [
            {"format": "sql", "dialect": d} for d in ("postgresql", "mysql", "sqlserver", "sqlite")]
        for output in forms:
            for share in ("5%", "100%"):
                with self.subTest(output=output, share=share):
                    doc = self.generated(bench_recipe(self.work, output, share), "-".join(output.values()) + share)
                    self.assertTrue(any(d["applied"] for d in doc["defects"]))

    def test_the_example_file_corrupted(self):
        source = os.path.join(ROOT, "examples", "corrupt", "contacts.csv")
        for per_row in ("exactly_one", "any"):
            with self.subTest(per_row):
                out = os.path.join(self.work, "corrupt-" + per_row)
                code, _, err = e2e.run(RVANE, "--quiet", "corrupt", "--layers", "L0,L1,L2,L3,L4,L5,REV,UNI",
                                       "--rows", "100%", "--per-row", per_row, "--out", out, source)
                self.assertEqual(code, 0, err)
                doc = self.verified(out)
                self.assertTrue(any(d["applied"] for d in doc["defects"]))


def entry(entity, row, field, mutator, expectation, confidence, after="x", before=None):
    e = {"id": "%s-%d-%s" % (entity, row, mutator), "location": {"entity": entity, "row": row, "field": field},
         "mutator": mutator, "layer": mutator.split(".")[0], "applied": True}
    if before is not None:
        e["value_before"] = before
    e.update({"value_after": after, "expectation": expectation, "confidence": confidence,
              "rationale": "A damaged value."})
    return e


EMPTIED = entry("orders", 2, "email", "L2.type.string_in_numeric", "rejection", "hard")
TAKEN = entry("orders", 2, "surname", "REV.name.apostrophe", "acceptance", "hard", "O'Brien")


def manifest(defects, rows=3, mutated=None, **run):
    doc = {"spec_version": "0.2", "defects": defects,
           "run": {"generated_at": "2024-05-01T10:00:00Z", "seed": "42", "locale": "en-US", "catalog_version": "0.1",
                   "rows_total": rows, "entities": [{"entity": "orders", "rows_total": rows}],
                   "rows_mutated": len({(d["location"]["entity"], d["location"]["row"]) for d in defects})
                   if mutated is None else mutated}}
    doc["run"].update(run)
    return doc


def changed(d, **members):
    return dict(d, **members)


def at(d, **location):
    return dict(d, location=dict(d["location"], **location))


# A manifest that contradicts itself, and what verify says of it: each problem, every one at once.
CONTRADICTIONS = [
    ("an entry on row 4 of a table of 3", manifest([at(EMPTIED, row=4)], mutated=1),
     "orders-2-L2.type.string_in_numeric: names row 4 of \"orders\", which the envelope says has 3 rows"),
    ("opposite hard expectations on one row", manifest([EMPTIED, TAKEN]),
     "orders-2-L2.type.string_in_numeric and orders-2-REV.name.apostrophe: both are hard, one expects row 2 of "
     "\"orders\" to be refused and the other expects it to be taken, and a row gets one answer, so no application "
     "can meet both"),
    ("two values in one cell", manifest([EMPTIED, changed(EMPTIED, id="again", value_after="y")]),
     "orders-2-L2.type.string_in_numeric and again: both damage \"email\" in row 2 of \"orders\" and leave "
     "different values in it, so at most one of them describes the dataset"),
    ("more rows mutated than the entries name", manifest([EMPTIED], mutated=3),
     "the envelope says 3 rows were mutated and the entries name 1"),
    ("negative places, and a related row past the table",
     manifest([at(EMPTIED, byte_offset=-5, related=[{"entity": "orders", "row": -7}, {"entity": "orders", "row": 99}])]),
     "orders-2-L2.type.string_in_numeric: a related place names row -7, and rows are counted from 1. "
     "orders-2-L2.type.string_in_numeric: a related place names row 99 of \"orders\", which the envelope says has 3 "
     "rows. orders-2-L2.type.string_in_numeric: names byte offset -5, and offsets are counted from 0"),
    ("a change nobody made", manifest([changed(EMPTIED, value_before="x")]),
     "orders-2-L2.type.string_in_numeric: applied and leaving the value as it was before, so it describes a change "
     "nobody made"),
    ("what the catalog says otherwise",
     manifest([changed(EMPTIED, layer="L3", confidence="soft"), changed(TAKEN, id="gone", mutator="REV.name.gone")]),
     "gone: the catalog this build carries has no entry \"REV.name.gone\", and only an entry refused as undescribed "
     "may name one it lacks. orders-2-L2.type.string_in_numeric: confidence \"soft\" where the catalog holds "
     "\"L2.type.string_in_numeric\" with \"hard\". orders-2-L2.type.string_in_numeric: layer \"L3\" where the "
     "catalog puts \"L2.type.string_in_numeric\" in \"L2\""),
    ("an envelope that cannot be read", manifest([EMPTIED], generated_at="noon", catalog_version="one"),
     "the envelope's catalog_version \"one\" is not a version of the catalog this build carries, 0.1, so nothing "
     "says which catalog these identifiers came from. The envelope's generated_at \"noon\" is not a time such as "
     "2024-05-01T10:00:00Z, so nothing says when this ran"),
]

TRY_FILES = ("       try: check that each file is the document it is meant to be. The message above names which one "
             "and what was wrong with it\n")


class Contradictions(unittest.TestCase):
    def test_table(self):
        work = tempfile.mkdtemp(prefix="rvane-contradictions-")
        self.addCleanup(shutil.rmtree, work, True)
        response = os.path.join(work, "response.json")
        with open(response, "w", encoding="utf-8") as f:
            json.dump({"spec_version": "0.2", "rows": [{"row": n, "verdict": "rejected" if n == 2 else "accepted",
                                                        "stored": {}, "warnings": []} for n in (1, 2, 3)]}, f)
        for name, doc, said in CONTRADICTIONS:
            with self.subTest(name):
                path = os.path.join(work, "expectation-manifest.json")
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(doc, f)
                code, out, err = e2e.run(RVANE, "verify", path, response)
                self.assertEqual((code, out), (3, ""))
                self.assertEqual(err, "error: " + path + " is a manifest this build would not have written: " + said
                                 + "\n" + TRY_FILES)


LIMIT = ("a table or column name may be at most 63 bytes, the most that every SQL dialect this build writes takes "
         "whole")


class LongNames(unittest.TestCase):
    """A name every entry of a manifest would repeat is bounded: a longer one in a recipe or a CSV header is
    refused before anything is written, with where it stands and the limit."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rvane-long-names-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def write(self, name, text):
        path = os.path.join(self.work, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_a_recipe(self):
        for length, refused in ((63, False), (64, True), (100000, True)):
            with self.subTest(length):
                recipe = self.write("r%d.yaml" % length,
                                    'version: "0.1"\nentities:\n  people:\n    count: 3\n    fields:\n'
                                    "      id: {type: integer}\n      %s: {type: integer}\n" % ("x" * length))
                out = os.path.join(self.work, "out%d" % length)
                code, _, err = e2e.run(RVANE, "generate", "--out", out, recipe)
                if not refused:
                    self.assertEqual(code, 0, err)
                    continue
                self.assertEqual(code, 3)
                self.assertEqual(err, "error: entities.people.fields (line 7): a field name is %d bytes long, and %s\n"
                                      "       try: shorten the name of the field\n"
                                      "error: 1 problem in %s\n"
                                      "       try: rvane validate <recipe> reports every problem the recipe has at "
                                      "once\n" % (length, LIMIT, recipe))
                self.assertFalse(os.path.exists(out))
                code, _, err = e2e.run(RVANE, "validate", recipe)
                self.assertEqual(code, 3)
                self.assertTrue(err.startswith("error: entities.people.fields (line 7): a field name is %d bytes "
                                               "long" % length), err)

    def test_a_csv_header(self):
        name = "x" * 100000
        source = self.write("wide.csv", "id,%s\n1,2\n3,4\n" % name)
        out = os.path.join(self.work, "out")
        code, stdout, err = e2e.run(RVANE, "corrupt", "--layers", "L2", "--out", out, source)
        self.assertEqual((code, stdout), (5, ""))
        self.assertEqual(err, "error: %s has a column name of 100000 bytes at position 2, %s... (shortened), and a "
                              "column name may be at most 63 bytes, the most that every SQL dialect takes whole. "
                              "Every defect the manifest records repeats the name of its column. The first line is "
                              "read as the header, so a file without one needs a header line added above its "
                              "records\n"
                              "       try: shorten the name in the header line and run this again\n"
                              % (source, "x" * 200))
        self.assertFalse(os.path.exists(out))


CAUSE = ("A manifest holds an entry for every defect ordered, and each entry quotes the value it damaged whole, so "
         "its size is the defects ordered times the size of each, long values included")
ADVICE = ("order fewer defects: a smaller share of rows, fewer layers or fewer rows, or leave the columns of long "
          "values out of the damage")
HEAVY = 'version: "0.1"\nseed: "w"\nentities:\n  t:\n    count: %d\n    fields:\n      name: {generator: first_name}\n' \
        'policy:\n  layers: [L2]\n  rows: "%s"\n'
MIB = 1024 * 1024
RECORD_CAUSE = ("A record answers every row of the dataset, so its size follows the rows. To stay within it, write "
                "fewer rows, or split the dataset into runs of their own")


def smallest_record_mib(rows):
    """The smallest record answering rows 1..rows of one table, in whole MiB rounded up."""
    size = len('{"spec_version":"0.2","rows":[]}') + sum(len('{"row":%d,"verdict":"accepted"},' % n)
                                                            for n in range(1, rows + 1))
    return (size + MIB - 1) // MIB


class ManifestWeight(unittest.TestCase):
    """A run whose manifest or record verify would refuse says so before it writes anything, with the cause, the
    other document's size and what to change; a run below the bounds closes the loop, however far past the size
    of a document read whole it goes; and verify's refusal of a document over its bound says what can pass."""

    def work(self):
        work = tempfile.mkdtemp(prefix="rvane-weight-")
        self.addCleanup(shutil.rmtree, work, True)
        return work

    def recipe(self, work, rows, share):
        path = os.path.join(work, "heavy.yaml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(HEAVY % (rows, share))
        return path

    def test_a_manifest_past_what_was_read_whole_closes_the_loop(self):
        work = self.work()
        out = os.path.join(work, "out")
        code, _, err = e2e.run(RVANE, "--quiet", "generate", "--out", out, self.recipe(work, 120000, "100%"))
        self.assertEqual((code, err), (0, ""))
        manifest = os.path.join(out, "expectation-manifest.json")
        self.assertGreater(os.path.getsize(manifest), 48 * MIB)
        response = os.path.join(work, "response.json")
        proc = subprocess.run(["/usr/bin/python3", RESPOND, manifest, response], capture_output=True, timeout=300)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        code, _, err = e2e.run(RVANE, "--quiet", "verify", manifest, response)
        self.assertEqual((code, err), (0, ""))

    def test_said_before_writing_with_the_other_documents_size(self):
        # A dry run weighs what a real run would write; these rows are never drawn.
        manifest_over = re.compile(
            r"warning: the manifest would come to about (\d+) MiB, and verify reads a manifest of at most 2048 MiB: "
            r"about (\d+) defects would be ordered, at about \d+ bytes each, beside a response record of at least "
            r"(\d+) MiB that answers every row\. " + re.escape(CAUSE + ". To stay within it, " + ADVICE) + "\n")
        record_over = re.compile(
            r"warning: the response record that answers every row would come to at least (\d+) MiB, and verify reads "
            r"a record of at most 16384 MiB, beside a manifest of about (\d+) MiB\. " + re.escape(RECORD_CAUSE) + "\n")
        cases = [
            # rows, share, the manifest over its bound, the record over its bound
            (10_000_000, "100%", True, False),
            (500_000_000, "0.1%", False, True),
            (600_000_000, "100%", True, True),
            (10_000_000, "5%", False, False),
        ]
        for rows, share, manifest_big, record_big in cases:
            with self.subTest(rows=rows, share=share):
                work = self.work()
                out = os.path.join(work, "out")
                code, _, err = e2e.run(RVANE, "--quiet", "generate", "--dry-run", "--out", out,
                                       self.recipe(work, rows, share))
                self.assertEqual(code, 0, err)
                self.assertFalse(os.path.exists(out))
                m, r = manifest_over.findall(err), record_over.findall(err)
                self.assertEqual((len(m), len(r)), (int(manifest_big), int(record_big)), err)
                # Beside them, only the warning of a dataset past 1 GiB, which these are from 500 million rows.
                lines = [l for l in err.splitlines(keepends=True) if not l.startswith("warning: entities.t: the dataset")]
                self.assertEqual(len(lines), len(m) + len(r), err)
                self.assertEqual(len(lines) < len(err.splitlines()), rows >= 500_000_000, err)
                if m and r:
                    self.assertEqual(m[0][0], r[0][1])
                    self.assertEqual(m[0][2], r[0][0])

    def test_the_record_weight_is_the_smallest_record(self):
        # The weight beside the manifest's is that of the smallest record answering every row.
        work = self.work()
        code, _, err = e2e.run(RVANE, "--quiet", "generate", "--dry-run", "--out", os.path.join(work, "out"),
                               self.recipe(work, 5_000_000, "100%"))
        self.assertEqual(code, 0, err)
        said = re.search(r"beside a response record of at least (\d+) MiB", err)
        self.assertIsNotNone(said, err)
        self.assertEqual(int(said.group(1)), smallest_record_mib(5_000_000))

    def test_verify_refuses_a_document_over_its_bound_with_advice_that_can_pass(self):
        work = self.work()
        small = os.path.join(work, "small")
        code, _, err = e2e.run(RVANE, "--quiet", "generate", "--out", small, self.recipe(work, 3, "100%"))
        self.assertEqual((code, err), (0, ""))
        manifest = os.path.join(small, "expectation-manifest.json")
        response = os.path.join(work, "response.json")
        with open(response, "w", encoding="utf-8") as f:
            f.write('{"spec_version": "0.2", "rows": []}')
        # Files with holes: refused from their size, before a byte is read.
        big_manifest = os.path.join(work, "big-manifest.json")
        with open(big_manifest, "wb") as f:
            f.truncate(2048 * MIB + 1)
        big_record = os.path.join(work, "big-response.json")
        with open(big_record, "wb") as f:
            f.truncate(16384 * MIB + 1)
        cases = [
            (big_manifest, response, "error: %s is larger than 2048 MiB, which is as much of a manifest as this build "
             "reads back at once. %s\n       try: produce it again and %s\n" % (big_manifest, CAUSE, ADVICE)),
            (manifest, big_record, "error: %s is larger than 16 GiB, which is as much of a response record as this "
             "build reads\n       try: split the run into smaller datasets, each with its own manifest and record, "
             "and verify each record against its own manifest\n" % big_record),
        ]
        for m, r, want in cases:
            with self.subTest(m=m, r=r):
                self.assertEqual(e2e.run(RVANE, "verify", m, r), (5, "", want))

    def test_long_values_are_weighed_and_named_by_a_dry_run_of_corrupt(self):
        """Few defects, each quoting a long value whole: the weight counts the values as the survey
        saw them, and the cause and the advice name the column."""
        work = tempfile.mkdtemp(prefix="rvane-weight-")
        self.addCleanup(shutil.rmtree, work, True)
        source = os.path.join(work, "notes.csv")
        # Long enough that some 1200 entries quoting them come to more than verify reads back; all
        # of one length, so that the survey's sample of them has the average of them all.
        note = "a long note about the delivery " * 33000
        notes = [(f"visit {i} " * (i % 5) + note)[:1000000] for i in range(400)]
        with open(source, "w", encoding="utf-8") as f:
            f.write("note\n" + "".join(n + "\n" for n in notes))
        average = sum(len(n) for n in notes) // len(notes)
        out = os.path.join(work, "out")
        code, _, err = e2e.run(RVANE, "--quiet", "corrupt", "--layers", "UNI", "--rows", "100%", "--per-row", "any", "--dry-run", "--out",
                               out, source)
        self.assertEqual(code, 0, err)
        self.assertRegex(err, r"warning: the manifest would come to about \d+ MiB, and verify reads a manifest of at "
                              r"most 2048 MiB: about 1200 defects would be ordered, at about \d+ bytes each, beside a "
                              r"response record of at least 1 MiB that answers every row\. An entry "
                              r"quotes the value it damaged whole, before and after, and the values of note are "
                              r"about %d bytes long, so the values make up most of it\. To stay within it, "
                              r"exclude note from the damage, or damage fewer rows\n" % average)
        self.assertFalse(os.path.exists(out))

    def test_said_by_a_dry_run_of_corrupt(self):
        work = self.work()
        out = os.path.join(work, "out")
        cases = [(120_000, False), (6_000_000, True)]
        for rows, said in cases:
            with self.subTest(rows=rows):
                source = os.path.join(work, "names.csv")
                with open(source, "w", encoding="utf-8") as f:
                    f.write("name\n" + "Anna\n" * rows)
                code, _, err = e2e.run(RVANE, "--quiet", "corrupt", "--layers", "L2", "--rows", "100%", "--dry-run",
                                       "--out", out, source)
                self.assertEqual(code, 0, err)
                self.assertFalse(os.path.exists(out))
                if not said:
                    self.assertEqual(err, "")
                    continue
                self.assertIn(CAUSE + ". To stay within it, " + ADVICE + "\n", err)
                self.assertRegex(err, r"warning: the manifest would come to about \d+ MiB, and verify reads a manifest "
                                      r"of at most 2048 MiB: about %d defects would be ordered" % rows)


class DataChannelAfterCommit(unittest.TestCase):
    def test_a_full_data_channel_after_the_files_are_in_place_says_so(self):
        work = tempfile.mkdtemp(prefix="rvane-full-")
        self.addCleanup(shutil.rmtree, work, True)
        out = os.path.join(work, "out")
        with open("/dev/full", "wb") as full:
            proc = subprocess.run([RVANE, "--quiet", "generate", "--json", "--out", out,
                                   os.path.join(ROOT, "examples", "shop", "recipe.yaml")],
                                  stdout=full, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(proc.returncode, 6)
        self.assertEqual(proc.stderr.decode(),
                         "error: cannot write to standard output: No space left on device\n"
                         "       try: nothing needs running again: the run is done and its files are in place, "
                         "customer.csv, order.csv, order_line.csv and run-note.json in " + out + ", and only what it "
                         "prints here is cut short. Check the program reading it, or the room left on the disk it is "
                         "written to\n")
        self.assertEqual(sorted(os.listdir(out)), ["customer.csv", "order.csv", "order_line.csv", "run-note.json"])


if __name__ == "__main__":
    RVANE = sys.argv.pop(1)
    unittest.main()
