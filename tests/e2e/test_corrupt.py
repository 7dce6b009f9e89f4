"""corrupt on CSV files the tool did not write.

test_corrupt.py <rvane binary>

The same people are written by Python's csv module in its dialects (excel with CRLF, excel-tab,
unix), with a byte order mark and every field quoted, with semicolons, and by sqlite3 -csv. Each
file is surveyed, inferred and damaged; the damaged copy is read back by Python's csv module
with the same rows and columns, every applied defect's value_after in its cell and every other
cell as the source had it, the source unchanged byte for byte, and verify ends 0 for an
application that does what the manifest says.
"""

import csv
import hashlib
import io
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unicodedata
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples", "damage"))
from respond import respond  # noqa: E402  the example's application that does what it is told

import e2e  # noqa: E402
from expected import report, shown  # noqa: E402

RVANE = None
ROWS = 60


def run(*args, cwd=None, timeout=120):
    return e2e.run(RVANE, *args, cwd=cwd, timeout=timeout)


def made(generator, locale="en-US"):
    code, out, err = run("quick", generator, "--count", str(ROWS), "--seed", "corrupt", "--locale", locale)
    assert code == 0, err
    return out.split("\n")[:ROWS]


def encoded(pesel):
    """The birth date and gender a PESEL carries."""
    month = int(pesel[2:4])
    year = {0: 1900, 1: 2000, 2: 2100, 3: 2200, 4: 1800}[month // 20] + int(pesel[0:2])
    return f"{year:04d}-{month % 20:02d}-{pesel[4:6]}", "M" if int(pesel[9]) % 2 else "K"


def people():
    """The header and ROWS records: identifiers the tool's schemes accept, a birth date and a
    gender agreeing with each PESEL, and free text with commas, quotes and a line break."""
    pesels, nips, ibans = made("pesel", "pl-PL"), made("nip", "pl-PL"), made("iban", "pl-PL")
    emails, postal = made("email"), made("postal_code")
    rows = [["id", "pesel", "birth_date", "plec", "nip", "iban", "email", "postal_code", "note"]]
    for i in range(ROWS):
        born, sex = encoded(pesels[i])
        note = f'said "hi", twice\non line {i}' if i % 7 == 0 else f"note {i}"
        rows.append([str(i + 1), pesels[i], born, sex, nips[i], ibans[i], emails[i], postal[i], note])
    return rows


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def read_rows(path, delimiter=",", encoding="utf-8"):
    with open(path, newline="", encoding=encoding) as f:
        return list(csv.reader(f, delimiter=delimiter))


class Damaging:
    """What every source of the same records is checked for once corrupt has damaged it; the
    test class sets rows (the records written) and work (a directory of its own)."""

    def damaged(self, path, delimiter=",", bom=False):
        """corrupt over the file, then every check of the copy, the manifest and verify."""
        out = os.path.join(self.work, os.path.basename(path) + ".out")
        before = digest(path)
        code, stdout, err = run("corrupt", "--layers", "L1,L2,L3", "--rows", "60%", "--per-row", "any",
                                "--delimiter", delimiter, "--seed", "dialects", "--out", out, path)
        self.assertEqual(code, 0, err)
        self.assertEqual(stdout, "")
        self.assertEqual(digest(path), before, "the source changed")
        self.assertIn("pesel taken for a column of PL.pesel values", err)
        self.assertIn("iban taken for a column of iban values", err)
        self.assertIn("nip taken for a column of PL.nip values", err)
        self.assertIn("pesel taken to agree with birth_date on date", err)
        self.assertIn("pesel taken to agree with plec on gender", err)
        self.assertEqual("the source begins with a byte order mark" in err, bom)

        entity = os.path.splitext(os.path.basename(path))[0]
        copy = read_rows(os.path.join(out, entity + ".corrupted.csv"), delimiter)
        self.assertEqual(len(copy), len(self.rows))
        self.assertTrue(all(len(r) == len(self.rows[0]) for r in copy))
        self.assertEqual(copy[0], self.rows[0])
        with open(os.path.join(out, "expectation-manifest.json"), encoding="utf-8") as f:
            manifest = json.load(f)
        self.assertEqual(manifest["run"]["source"], path)
        self.assertEqual(manifest["run"]["rows_total"], ROWS)
        changed = set()
        applied = 0
        for entry in manifest["defects"]:
            if not entry["applied"]:
                continue
            applied += 1
            where = entry["location"]
            column = self.rows[0].index(where["field"])
            self.assertEqual(copy[where["row"]][column], entry.get("value_after", ""), entry["id"])
            changed.add((where["row"], column))
        self.assertGreater(applied, 5)
        for r, record in enumerate(self.rows):
            for c, value in enumerate(record):
                if (r, c) not in changed:
                    self.assertEqual(copy[r][c], value, (r, c))

        response = os.path.join(out, "response.json")
        with open(response, "w", encoding="utf-8") as f:
            json.dump(respond(manifest), f)
        code, _, err = run("verify", os.path.join(out, "expectation-manifest.json"), response)
        self.assertEqual(code, 0, err)


class Sources(Damaging, unittest.TestCase):
    """Each way of writing the same records is damaged into a copy Python reads back."""

    @classmethod
    def setUpClass(cls):
        cls.rows = people()
        cls.work = tempfile.mkdtemp(prefix="rvane-corrupt-")
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)

    def written(self, name, write):
        path = os.path.join(self.work, name)
        write(path)
        return path

    def python(self, name, encoding="utf-8", **formatting):
        def write(path):
            with open(path, "w", newline="", encoding=encoding) as f:
                csv.writer(f, **formatting).writerows(self.rows)
        return self.written(name, write)

    def sqlite(self, name):
        def write(path):
            db = os.path.join(self.work, "people.sqlite")
            conn = sqlite3.connect(db)
            header = self.rows[0]
            conn.execute("CREATE TABLE people (" + ", ".join(f'"{h}" TEXT' for h in header) + ")")
            conn.executemany("INSERT INTO people VALUES (" + ", ".join("?" * len(header)) + ")", self.rows[1:])
            conn.commit()
            conn.close()
            with open(path, "wb") as f:
                subprocess.run(["sqlite3", "-csv", "-header", db, "SELECT * FROM people ORDER BY rowid"],
                               stdout=f, check=True)
        return self.written(name, write)

    def test_excel_with_crlf(self):
        self.damaged(self.python("excel.csv", dialect="excel"))

    def test_excel_tab(self):
        self.damaged(self.python("excel_tab.csv", dialect="excel-tab"), delimiter="\t")

    def test_unix_every_field_quoted(self):
        self.damaged(self.python("unix.csv", dialect="unix"))

    def test_byte_order_mark_and_every_field_quoted(self):
        self.damaged(self.python("marked.csv", encoding="utf-8-sig", quoting=csv.QUOTE_ALL), bom=True)

    def test_semicolons(self):
        self.damaged(self.python("semicolons.csv", delimiter=";"), delimiter=";")

    def test_sqlite3_csv_mode(self):
        self.damaged(self.sqlite("sqlite.csv"))

    def test_windows_1250_is_refused_with_its_line(self):
        rows = [["id", "miasto"], ["1", "Gdynia"], ["2", "Łódź"]]
        path = os.path.join(self.work, "cp1250.csv")
        with open(path, "w", newline="", encoding="cp1250") as f:
            csv.writer(f).writerows(rows)
        out = os.path.join(self.work, "cp1250.out")
        code, _, err = run("corrupt", "--layers", "L2", "--out", out, path)
        self.assertEqual(code, 5, err)
        self.assertIn("line 3", err.splitlines()[0])
        self.assertIn("UTF-8", err.splitlines()[0])
        self.assertFalse(os.path.exists(out))


def write_csv(path, rows, bom=False):
    with open(path, "w", newline="", encoding="utf-8-sig" if bom else "utf-8") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)
    return path


class Command(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rvane-corrupt-command-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.source = write_csv(os.path.join(self.work, "records.csv"),
                                [["id", "name"]] + [[str(i), f"name {i}" + (" kept aside" if i % 2 else "")]
                                                    for i in range(1, 21)])

    def listing(self, directory):
        return sorted(os.listdir(directory)) if os.path.isdir(directory) else []

    def test_refusals_before_the_file_is_opened(self):
        missing = os.path.join(self.work, "missing.csv")
        cases = [
            (["corrupt"], "error: corrupt takes one file"),
            (["corrupt", "a.csv", "b.csv"], "error: corrupt takes one file"),
            (["corrupt", missing], "error: corrupt was not told which layers to damage"),
            (["corrupt", "--layers", "L2,SEC", missing], "error: this build describes no damage in the layer SEC"),
            (["corrupt", "--layers", "L2", "--delimiter", ";;", missing],
             "error: the delimiter has to be one character other than a quote or a line end, and this run was "
             "given \";;\""),
            (["corrupt", "--layers", "L2", "--seed", " \t", missing], 'error: a blank seed: " \\t"'),
            (["corrupt", "--layers", "L2", "--seed", "", missing], 'error: a blank seed: ""'),
            (["corrupt", "--layers", "L2", "--rows", "lots", missing],
             'error: --rows says "lots", and this build reads a percentage such as 5%. Particular row numbers are '
             "not read yet"),
            (["corrupt", "--layers", "L2", "--rows", "150%", missing],
             'error: --rows says "150%", and a share of rows runs from 0% to 100%'),
            (["corrupt", "--layers", "L2", "--rows", "5", missing],
             'error: --rows says "5", which has no percent sign and could mean 5%, or a count of rows, which this '
             "build does not read yet"),
            (["corrupt", "--layers", "L2", "--locale", "de-DE", missing], "error: this build has no data for the locale de-DE"),
        ]
        for args, first in cases:
            code, out, err = run(*args)
            self.assertEqual((code, out), (2, ""), args)
            self.assertEqual(err.splitlines()[0], first, args)
        code, _, err = run("corrupt", missing)
        self.assertEqual(err.splitlines()[2],
                         "       allowed: L0, L1, L2, L3, L4, L5, REV, UNI")

    def test_a_blank_file_stem_is_refused_before_the_file_is_read(self):
        # Each stem names no table; the files are readable, so only the name can refuse them,
        # and one that is not there at all is refused the same way, since nothing is read.
        for stem in [" ", "\t", "\u00a0", " \u00a0 "]:
            with self.subTest(stem=stem):
                out = os.path.join(self.work, "out")
                source = os.path.join(self.work, stem + ".csv")
                for present in (True, False):
                    if present:
                        with open(self.source, "rb") as f, open(source, "wb") as g:
                            g.write(f.read())
                    for flags in ([], ["--dry-run"]):
                        code, stdout, err = run("corrupt", "--layers", "L2", "--out", out, *flags, source)
                        self.assertEqual((code, stdout), (2, ""))
                        self.assertEqual(err, report(
                            f"the source {shown(source)} gives the table name {shown(stem)}, which is blank",
                            "the file's name without its extension names the table in every defect of the "
                            f"manifest and names the damaged copy, {shown(stem + '.corrupted.csv')}, and a blank "
                            "name names nothing",
                            "a file name with a letter or a digit before its extension",
                            "copy the file under a name such as records.csv and damage the copy"))
                        self.assertEqual(self.listing(out), [])
                    if present:
                        os.remove(source)

    def test_share_and_delimiter_refusals_in_full(self):
        missing = os.path.join(self.work, "missing.csv")
        cases = [
            # The share is refused in the words a recipe's policy.rows is, under the flag's name.
            (["--rows", "150%"], report(
                '--rows says "150%", and a share of rows runs from 0% to 100%', "",
                "a percentage from 0% to 100%, such as 5%", "write 100% to damage every row")),
            (["--rows", "5"], report(
                '--rows says "5", which has no percent sign and could mean 5%, or a count of rows, which this build '
                "does not read yet", "",
                "a percentage from 0% to 100%, such as 5%", "write 5% if that is the share meant")),
            (["--rows", "150"], report(
                '--rows says "150", and this build reads a percentage such as 5%. Particular row numbers are not '
                "read yet", "",
                "a percentage from 0% to 100%, such as 5%",
                "write a percentage, or leave --rows out for the default of 5%")),
            # The try line is pasted into a shell, where a bare semicolon would end the command.
            (["--delimiter", ";;"], report(
                "the delimiter has to be one character other than a quote or a line end, and this run was given \";;\"",
                "it is the character that separates the fields of one line, both when this reads the file and when "
                "it writes it back, and a quote or a line end already means something there",
                "one character other than a quote or a line end, such as a comma, a semicolon or a tab",
                "rvane corrupt --delimiter ';' --layers L2,L3 records.csv")),
        ]
        for flags, want in cases:
            code, out, err = run("corrupt", "--layers", "L2", *flags, missing)
            self.assertEqual((code, out, err), (2, "", want), flags)

    def test_a_layer_list_with_blanks_reads_as_without(self):
        plain = run("corrupt", "--layers", "L2,L3", "--dry-run", self.source, cwd=self.work)
        blanks = run("corrupt", "--layers", "L2, L3 ,", "--dry-run", self.source, cwd=self.work)
        self.assertEqual(plain[0], 0, plain[2])
        self.assertEqual(blanks[2].replace("L2, L3 ,", "L2,L3"), plain[2])

    def test_the_source_is_never_written_over(self):
        out = os.path.join(self.work, "out")
        os.mkdir(out)
        os.symlink(self.source, os.path.join(out, "records.corrupted.csv"))
        code, _, err = run("corrupt", "--layers", "L2", "--out", out, "--overwrite", self.source)
        self.assertEqual(code, 2, err)
        self.assertEqual(err.splitlines()[0], "error: this run would write over the file it is reading, " + self.source)
        os.remove(os.path.join(out, "records.corrupted.csv"))
        os.link(self.source, os.path.join(out, "expectation-manifest.json"))
        code, _, err = run("corrupt", "--layers", "L2", "--out", out, "--overwrite", self.source)
        self.assertEqual(code, 2, err)
        # The source named as one of the outputs, in the directory written to.
        manifest_named = write_csv(os.path.join(self.work, "expectation-manifest.csv"), [["a"], ["1"]])
        code, _, err = run("corrupt", "--layers", "L2", "--manifest", "csv", "--out", self.work, manifest_named)
        self.assertEqual(code, 2, err)
        self.assertEqual(self.listing(out), ["expectation-manifest.json"])

    def test_dry_run_refuses_what_the_real_run_would(self):
        device = write_csv(os.path.join(self.work, "con.csv"), [["a"], ["1"]])
        # A value outside the set --layers takes ends 2, as the exit table lists it; a name or a
        # column of the file ends 3.
        cases = [
            (["--layers", "L2", device], 'error: "con.corrupted.csv" is the name of a device', 3),
            (["--layers", "L2", "--exclude-fields", "nmae", self.source],
             'error: --exclude-fields names "nmae", and no table has a field of that name', 3),
            (["--layers", "L2", "--exclude-fields", "id,name", self.source],
             "error: --exclude-fields leaves nothing to damage in records", 3),
            (["--layers", "L2,L2", self.source], 'error: --layers names "L2" more than once', 2),
        ]
        out = os.path.join(self.work, "out")
        for args, first, status in cases:
            for dry in (["--dry-run"], []):
                code, _, err = run("corrupt", "--out", out, *dry, *args)
                self.assertEqual(code, status, (args, dry, err))
                refusal = [line for line in err.splitlines() if line.startswith("error: ")]
                self.assertEqual(len(refusal), 1, (args, dry, err))
                self.assertTrue(refusal[0].startswith(first), (args, dry, err))
        self.assertFalse(os.path.exists(out))

    def test_a_wide_file_names_fifty_columns_then_counts_the_rest(self):
        header = [f"c{i}" for i in range(60)]
        wide = write_csv(os.path.join(self.work, "wide.csv"), [header] + [[str(i)] * 60 for i in range(3)])
        code, _, err = run("corrupt", "--layers", "L2", "--dry-run", wide, cwd=self.work)
        self.assertEqual(code, 0, err)
        lines = err.splitlines()
        self.assertEqual(lines[0], "wide: 3 rows, 60 columns, nothing declared what any of them holds")
        named = [line for line in lines if " taken for a column of " in line]
        self.assertEqual(len(named), 50)
        self.assertIn("       10 more columns worked out the same way and not named here. Run this without "
                      "--dry-run and the manifest names every one.", lines)

    def test_no_row_chosen_still_writes_the_copy(self):
        out = os.path.join(self.work, "out")
        code, _, err = run("corrupt", "--layers", "L2", "--rows", "0%", "--out", out, self.source)
        self.assertEqual(code, 0, err)
        self.assertIn("warning: the random pick took none of the rows, so nothing was damaged. Raise --rows, up to "
                      "100% for every row, or try another seed", err)
        with open(self.source, "rb") as a, open(os.path.join(out, "records.corrupted.csv"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_both_runs_say_which_asked_layers_can_give_damage(self):
        dry = ("none of L1, L2 and L5 holds damage this build can apply to these columns. L1 and L5 have none "
               "implemented. L2 has none that suits these columns")
        real = ("this run applied damage from none of L1, L2 and L5. L1 and L5 have none implemented. L2 has none "
                "that suits these columns")
        # layers, flags, what the run says of them (None: nothing). Every kind of UNI can land on
        # the column of free text (the numbers of id are closed), which a dry run goes by; a real
        # run says it when fewer than half its orders were applied, as one answer a record and one
        # defect a cell leave here.
        cases = [("L1,L2,L5", [], real), ("L1,L2,L5", ["--dry-run"], dry),
                 ("UNI", [], "this run applied damage from UNI, and 6 of the 6 kinds asked can land on these columns"),
                 ("UNI", ["--dry-run"], None)]
        for layers, flags, line in cases:
            with self.subTest(layers=layers, flags=flags):
                code, _, err = run("corrupt", "--layers", layers, "--rows", "100%", "--per-row", "any",
                                   "--out", os.path.join(self.work, "out"), "--overwrite", *flags, self.source)
                self.assertEqual(code, 0, err)
                said = [l for l in err.splitlines() if "damage this build can apply" in l or "this run applied" in l]
                self.assertEqual(said, [line] if line else [])

    def test_verbose_shows_the_copy_as_it_goes_on_the_log_channel_only(self):
        out = os.path.join(self.work, "out")
        for verbose in (False, True):
            flags = ["--verbose"] if verbose else []
            code, stdout, err = run("corrupt", *flags, "--layers", "L2", "--out", out, "--overwrite", self.source)
            self.assertEqual((code, stdout), (0, ""), err)
            took = [line for line in err.splitlines() if line.startswith("records: 20 rows written in ")]
            self.assertEqual(len(took), 1 if verbose else 0, err)

    def test_byte_order_mark_warned_in_both_runs_and_manifest_forms_named(self):
        marked = write_csv(os.path.join(self.work, "marked.csv"), [["id", "v"], ["1", "a"], ["2", "b"]], bom=True)
        out = os.path.join(self.work, "out")
        for extra in (["--dry-run"], ["--manifest", "csv"]):
            code, _, err = run("corrupt", "--layers", "L2", "--rows", "100%", "--out", out, *extra, marked)
            self.assertEqual(code, 0, err)
            self.assertIn("warning: the source begins with a byte order mark and the output does not.", err)
        self.assertIn("manifest in expectation-manifest.json and expectation-manifest.csv", err)
        self.assertIn("\nmarked.corrupted.csv, expectation-manifest.json and expectation-manifest.csv written to "
                      + out, err)
        with open(os.path.join(out, "marked.corrupted.csv"), "rb") as f:
            self.assertFalse(f.read().startswith(b"\xef\xbb\xbf"))

    def test_all_outputs_or_none(self):
        out = os.path.join(self.work, "out")
        os.mkdir(out)
        with open(os.path.join(out, "expectation-manifest.json"), "w") as f:
            f.write("kept")
        code, _, err = run("corrupt", "--layers", "L2", "--out", out, self.source)
        self.assertEqual(code, 6, err)
        self.assertEqual(self.listing(out), ["expectation-manifest.json"])
        with open(os.path.join(out, "expectation-manifest.json")) as f:
            self.assertEqual(f.read(), "kept")
        code, _, err = run("corrupt", "--layers", "L2", "--out", out, "--overwrite", self.source)
        self.assertEqual(code, 0, err)
        self.assertEqual(self.listing(out), ["expectation-manifest.json", "records.corrupted.csv"])

    def interrupted(self, path, out, into=None):
        """SIGINT a real run, status 130 and no file of the run left: once it is a share into of
        the way through what a dry run of the same file does (the survey and the inference), or,
        with no share given, once the copy it stages in out has grown past a mebibyte, which
        only a run that is still copying can show."""
        env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
        args = ["corrupt", "--layers", "L2,L3", "--rows", "100%", "--out", out, path]
        survey = 0.0
        if into is not None:
            start = time.monotonic()
            code, _, err = run(*args, "--dry-run")
            self.assertEqual(code, 0, err)
            survey = time.monotonic() - start
        else:
            os.makedirs(out, exist_ok=True)
        proc = subprocess.Popen([RVANE, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        if into is not None:
            time.sleep(survey * into)
        else:
            deadline = time.monotonic() + 60
            while not self.staged_past(out, 1 << 20):
                self.assertIsNone(proc.poll(), "the run ended before its copy was seen growing")
                self.assertLess(time.monotonic(), deadline, "no staged copy grew in a minute")
                time.sleep(0.002)
        proc.send_signal(signal.SIGINT)
        _, err = proc.communicate(timeout=120)
        self.assertEqual(proc.returncode, 130, err.decode())
        self.assertEqual(self.listing(out), [])

    @staticmethod
    def staged_past(out, size):
        """Whether a file in out holds more than size bytes."""
        for name in os.listdir(out):
            try:
                if os.path.getsize(os.path.join(out, name)) > size:
                    return True
            except OSError:
                pass
        return False

    def test_an_interrupt_during_the_copy_or_the_survey_leaves_nothing(self):
        big = os.path.join(self.work, "big.csv")
        with open(big, "w", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow(["id", "name", "note"])
            for i in range(600000):
                w.writerow([i, f"name {i}", "some words here"])
        # Past the survey, in the copy: its staged file is seen growing.
        self.interrupted(big, os.path.join(self.work, "big-out"))
        # Two thousand columns: the time goes to the survey and to working the columns out.
        wide = os.path.join(self.work, "wide.csv")
        with open(wide, "w", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow([f"c{i}" for i in range(2000)])
            for r in range(2000):
                w.writerow([f"v{r}-{c}" for c in range(2000)])
        self.interrupted(wide, os.path.join(self.work, "wide-out"), 0.5)


class RealFiles(unittest.TestCase):
    """Files as people have them: empty lines, quoted empty fields, marks, tabs, blanks around
    names, no header. Each is copied with nothing damaged (--rows 0%) or refused, and the copy,
    the log and the manifest say exactly what happened."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rvane-corrupt-real-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def source(self, name, data):
        path = os.path.join(self.work, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def copied(self, name, data, *flags):
        """corrupt with nothing damaged: the copy's bytes, the log and the manifest."""
        path = self.source(name, data)
        out = os.path.join(self.work, name + ".out")
        code, _, err = run("corrupt", "--layers", "L2", "--rows", "0%", "--out", out, *flags, path)
        self.assertEqual(code, 0, err)
        entity = os.path.splitext(name)[0]
        with open(os.path.join(out, entity + ".corrupted.csv"), "rb") as f:
            copy = f.read()
        with open(os.path.join(out, "expectation-manifest.json"), encoding="utf-8") as f:
            manifest = json.load(f)
        return copy, err, manifest

    def test_copies(self):
        tab = "warning: the header reads as one column and holds a tab, so the file looks tab separated. If it " \
              "is, run this again with --delimiter tab"
        cases = [
            # name, source, flags, the copy, rows, empty lines left out, a line the log holds or None
            ("trailing.csv", b"id,name\n1,a\n2,b\n\n", [], b"id,name\n1,a\n2,b\n", 2, 1,
             "1 empty line of the source was left out: in a file of several columns a line with nothing on it is "
             "no record, so it is not damaged, takes no row number and is not in the copy, and the manifest "
             "counts it"),
            ("among.csv", b"id,name\r\n\r\n1,a\r\n\r\n\r\n2,b\r\n", [], b"id,name\n1,a\n2,b\n", 2, 3,
             "3 empty lines of the source were left out: in a file of several columns a line with nothing on it "
             "is no record, so it is not damaged, takes no row number and is not in the copy, and the manifest "
             "counts it"),
            # One column: an empty line is a record, and the copy keeps it as it was, beside a "".
            ("single.csv", b"v\n\na\n", [], b"v\n\na\n", 2, 0,
             "       the output is written as UTF-8 with newline line endings and this tool's quoting, whatever "
             "the source used, except that an empty field written \"\" keeps its quotation marks, which tell an "
             "empty text from a missing value; every record of the source comes back, an empty line as an empty "
             "line, which a loader reads as it read the source's"),
            ("both.csv", b'v\r\n\r\n""\r\na\r\n\r\n', [], b'v\n\n""\na\n\n', 4, 0, None),
            ("quoted.csv", b'id,headsign,n\n1,"",\n2,x,""\n"3","",""\n', [],
             b'id,headsign,n\n1,"",\n2,x,""\n3,"",""\n', 3, 0, None),
            ("marked.csv", b'"\xef\xbb\xbfid",b\n1,2\n', [], b"id,b\n1,2\n", 1, 0,
             "warning: the source begins with a byte order mark and the output does not. That is a consequence "
             "of writing rather than damage that was ordered, so it is not in the manifest"),
            ("escaped.tsv", b"id\tname\n1\tAnn\n", ["--delimiter", "\\t"], b"id\tname\n1\tAnn\n", 1, 0, None),
            ("named.tsv", b"id\tname\n1\tAnn\n", ["--delimiter", "tab"], b"id\tname\n1\tAnn\n", 1, 0, None),
            ("plain.tsv", b"id\tname\n1\tAnn\n", [], b"id\tname\n1\tAnn\n", 1, 0, tab),
            ("semi.csv", b"id;name\n1;Ann\n", [], b"id;name\n1;Ann\n", 1, 0,
             "warning: the header reads as one column and holds a semicolon, so the file looks semicolon "
             "separated. If it is, run this again with --delimiter ';'"),
        ]
        for name, data, flags, want, rows, left_out, line in cases:
            with self.subTest(name):
                copy, err, manifest = self.copied(name, data, *flags)
                self.assertEqual(copy, want)
                self.assertEqual(manifest["run"]["rows_total"], rows)
                inference = manifest["run"]["schema_inference"]
                self.assertEqual(inference.get("empty_lines_left_out", 0), left_out)
                header = want.split(b"\n")[0].decode()
                self.assertEqual([c["field"] for c in inference["columns"]],
                                 header.split("\t") if flags else header.split(","))
                if line is not None:
                    self.assertIn(line, err.splitlines())
                self.assertEqual("left out:" in err, left_out > 0, err)
                self.assertEqual("looks tab separated" in err, line == tab, err)

    def test_refusals(self):
        headerless = "The first line is read as the header, so a file without one needs a header line added " \
                     "above its records"
        cases = [
            # name, source, flags, the error line, the try line
            ("twice.csv", b"\xef\xbb\xbf\xef\xbb\xbfa,b\n1,2\n", [],
             "begins with two byte order marks: line 1, column 1 holds a second one. A file has one mark at "
             "most, at its very start, and one anywhere else is a character of the data, here an invisible "
             "first character of the first column's name",
             "remove the first three bytes of the file (EF BB BF), and with them one of the marks, and run this "
             "again"),
            ("twice_quoted.csv", b'\xef\xbb\xbf"\xef\xbb\xbfa",b\n1,2\n', [],
             "begins with two byte order marks: line 1, column 2 holds a second one. A file has one mark at "
             "most, at its very start, and one anywhere else is a character of the data, here an invisible "
             "first character of the first column's name",
             "remove the first three bytes of the file (EF BB BF), and with them one of the marks, and run this "
             "again"),
            ("ragged.tsv", b"id\tname\n1\tSmith, Ann\n", [],
             "cannot be read as comma separated data: line 2 has 2 fields and the header row has 1",
             "its header reads as one column holding a tab, so the file looks tab separated: run this again with "
             "--delimiter tab"),
            # A release table that leaves the empty fields at the end of a line off.
            ("releases.csv", b"version,codename,released,eol,eol_lts\n12,bookworm,2023-06-10,,\n"
                             b"11,bullseye,2021-08-14,2024-08-14,2026-08-31\n13,trixie\n", [],
             "cannot be read as comma separated data: line 4 has 2 fields and the header row has 5. Its quoting "
             "is balanced, so the empty fields at its end look left off: a line needs the delimiters of its "
             "empty fields too, even at its end",
             "write out the delimiters of the empty fields at the end of each short line (3 more on line 4), or "
             "say which delimiter this file uses"),
            ("joined.csv", b'a,b,c\n1,2,3\n4,"5,6"\n', [],
             "cannot be read as comma separated data: line 3 has 2 fields and the header row has 3. A quoted "
             "field on it holds the delimiter or a line break, which joins what may have been meant as separate "
             "fields",
             "check the quoting on that line, or say which delimiter this file uses"),
            # A sample set whose first line counts its records and columns.
            ("sample_set.csv", b"150,4,setosa\n5.1,3.5,1.4,0.2,0\n4.9,3.0,1.4,0.2,0\n7.0,3.2,4.7,1.4,1\n", [],
             "cannot be read as comma separated data: line 2 has 5 fields and the header row has 3. The first "
             "line may not be the header: 3 of the 3 records read under it have more fields than it, so it may "
             "be a title or a note above the line that names the columns",
             "remove the lines above the header, so that the file begins with the line that names its columns, "
             "and run this again"),
            ("one_wide_line.csv", b"a,b\n1,2\n3,4,5\n6,7\n8,9\n", [],
             "cannot be read as comma separated data: line 3 has 3 fields and the header row has 2",
             "check the quoting on that line, or say which delimiter this file uses"),
            ("quote.csv", b'id;name\n1;A"nn\n', ["--delimiter", ";"],
             "cannot be read as semicolon separated data: line 2, column 4 has a quotation mark inside a field "
             "that does not start with one. A field holding a quotation mark has to be wrapped in quotation "
             "marks, with the one inside written twice",
             "check the quoting on that line, or say which delimiter this file uses"),
            ("nameless.csv", b"1430,,x\n1431,,y\n", [],
             "has a column with no name, at position 2. Every column needs a name, because the manifest says "
             "which column each defect landed in. " + headerless,
             "add a header name and run this again, or a header line if the file has none"),
            ("repeated.csv", b"1430,1430,x\n1431,1431,y\n", [],
             "has two columns called 1430. Names have to differ, because a manifest naming that column would "
             "point at either of them. " + headerless,
             "rename one of them and run this again, or add a header line if the file has none"),
        ]
        for name, data, flags, error, instead in cases:
            with self.subTest(name):
                path = self.source(name, data)
                out = os.path.join(self.work, name + ".out")
                code, _, err = run("corrupt", "--layers", "L2", "--out", out, *flags, path)
                self.assertEqual(code, 5, err)
                self.assertEqual(err.splitlines()[:2], ["error: " + path + " " + error, "       try: " + instead])
                self.assertFalse(os.path.exists(out))

    def test_names_with_blanks_are_excluded_by_their_trimmed_names(self):
        path = self.source("blanks.csv", b"id, note \n" + b"".join(b"%d,text %d\n" % (i, i) for i in range(20)))
        out = os.path.join(self.work, "blanks.out")
        for excluded, damaged in (([], {"id", " note "}), (["--exclude-fields", " note "], {"id"})):
            code, _, err = run("corrupt", "--layers", "L2,UNI", "--rows", "100%", *excluded, "--out", out,
                               "--overwrite", path)
            self.assertEqual(code, 0, err)
            with open(os.path.join(out, "expectation-manifest.json"), encoding="utf-8") as f:
                fields = {e["location"]["field"] for e in json.load(f)["defects"]}
            self.assertEqual(fields, damaged, excluded)
        code, _, err = run("corrupt", "--layers", "L2", "--exclude-fields", "id, note", "--out", out, path)
        self.assertEqual(code, 3, err)
        self.assertEqual(err.splitlines()[-2:],
                         ["error: --exclude-fields leaves nothing to damage in blanks, because it names every "
                          "field the entity has", "       try: remove a name from the list, or name fewer columns"])
        code, _, err = run("corrupt", "--layers", "L2", "--exclude-fields", "nte", "--out", out, path)
        self.assertEqual(code, 3, err)
        self.assertEqual(err.splitlines()[-1], '       try: write "note", as the field is spelled')

    def test_a_column_most_values_of_one_scheme_pass_is_text_and_says_how_many(self):
        ibans = made("iban", "pl-PL")[:9]
        path = self.source("accounts.csv", ("account\n" + "\n".join(ibans + ["n/a"]) + "\n").encode())
        code, _, err = run("corrupt", "--layers", "L2", "--dry-run", path)
        self.assertEqual(code, 0, err)
        self.assertIn("       account taken for a column of string values, because 9 of 10 values of this column "
                      "pass the iban check; the rest do not, so the column is read as text, and none of 10 values of "
                      "this column holds a blank or reads as a word of a language, as codes do, so it is read as "
                      "values of one fixed shape" + CLOSED, err.splitlines())

    def test_relations_drive_the_damage_of_their_own_kind(self):
        """Birth-date damage lands on a PESEL inference tied to a date column, gender damage only
        where it is tied to a gender column: on the example, and on it without its gender."""
        example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "corrupt", "contacts.csv")
        rows = read_rows(example)
        dated = write_csv(os.path.join(self.work, "dated.csv"), [r[:3] for r in rows])
        cases = [
            (example, {"L4.coherence.national_id_vs_birthdate": True, "L4.coherence.national_id_vs_gender": True}),
            (dated, {"L4.coherence.national_id_vs_birthdate": True, "L4.coherence.national_id_vs_gender": False}),
        ]
        for path, applied in cases:
            with self.subTest(os.path.basename(path)):
                out = os.path.join(self.work, os.path.basename(path) + ".out")
                code, _, err = run("corrupt", "--layers", "L4", "--rows", "100%", "--out", out, path)
                self.assertEqual(code, 0, err)
                with open(os.path.join(out, "expectation-manifest.json"), encoding="utf-8") as f:
                    entries = json.load(f)["defects"]
                for mutator, landed in applied.items():
                    mine = [e for e in entries if e["mutator"] == mutator]
                    self.assertTrue(mine, mutator)
                    self.assertEqual({e["applied"] for e in mine}, {landed}, mutator)
                    if not landed:
                        self.assertEqual({e["failure_reason"] for e in mine},
                                         {"this damage needs to land on a column tied by a consistency rule to a "
                                          'column of genders, and the column "pesel" is not one'})


# Damage an importer is expected to take; only another normalisation form of the same text may
# land on a closed column, since it keeps the value.
TAKEN = ("acceptance", "warning")
SAME_TEXT = "UNI.normalization.nfc_vs_nfd"
CLOSED = "; damage an importer is expected to take although it changes the value is aimed at other columns"
# The survey line that says when a column is closed to such damage.
RULE = ("       damage an importer is expected to take although it changes the value lands on every column of names, "
        "places or prose, whatever its header and whether or not its values hold a blank. A column is closed to it "
        "for what its values are: e-mail addresses, UUIDs, numbers, hexadecimal digits, numbers with a unit (129 lb), "
        "codes in capitals or in a few shapes of capitals and digits (IW3R 6HA), values of one shape or one length, a "
        "set of values that repeat far more than words of free text do (50 states over 1,000 rows), and a key with a "
        "column of references to it, both of numbers or codes")


class ClosedColumns(unittest.TestCase):
    """Text columns an importer checks value by value (one value, codes, e-mail addresses, a few
    words, a gender a PESEL encodes) get no damage the manifest says to take, and the manifest
    and the log say why each is closed."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rvane-corrupt-closed-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def damage(self, path, layers, seed="0"):
        out = os.path.join(self.work, os.path.basename(path) + "." + seed + ".out")
        code, _, err = run("corrupt", "--layers", layers, "--rows", "100%", "--per-row", "any", "--seed", seed,
                           "--out", out, path)
        self.assertEqual(code, 0, err)
        with open(os.path.join(out, "expectation-manifest.json"), encoding="utf-8") as f:
            return json.load(f), err

    def landed(self, manifest):
        """The columns damage to be taken was applied to, by mutator, normalisation left out."""
        out = {}
        for d in manifest["defects"]:
            if d["applied"] and d["expectation"] in TAKEN and d["mutator"] != SAME_TEXT:
                out.setdefault(d["location"]["field"], set()).add(d["mutator"])
        return out

    def test_one_value_codes_emails_and_few_words_are_closed(self):
        emails = made("email")[:40]
        weather = ["rain", "snow", "fog", "sunny", "cloudy"]
        rows = [["id", "country", "airport", "email", "weather", "note"]]
        for i in range(40):
            code = chr(65 + i % 26) + chr(65 + (i * 7) % 26) + chr(65 + (i * 11 + 3) % 26)
            note = f"called {i} times" + (", no answer" if i % 3 else "")
            rows.append([str(i + 1), "USA", code, emails[i], weather[i % 5], note])
        path = write_csv(os.path.join(self.work, "places.csv"), rows)
        manifest, err = self.damage(path, "UNI,L3")
        self.assertEqual(self.landed(manifest), {"note": {"UNI.emoji.basic", "UNI.emoji.zwj_sequence",
                                                          "UNI.case.turkish_dotless_i"}})
        text = ("not every one of 40 values of this column passes the check of any one numbering scheme, and none "
                "takes most of them, so the column is read as text, and ")
        shape = " (9 standing for digits, A for a capital letter and a for another letter), so it is read as " \
                "values of one fixed shape"
        bases = {
            "id": text + 'every one of 40 values of this column is written in the one shape "9"' + shape + CLOSED,
            "country": text + 'every one of 40 values of this column is "USA", so it is read as a closed set of '
                              "values" + CLOSED,
            "airport": text + 'every one of 40 values of this column is written in the one shape "AAA"' + shape +
                       CLOSED,
            "email": text + "every one of 40 values of this column is written as an e-mail address, so it is read "
                            "as values of one fixed shape" + CLOSED,
            "weather": text + "40 values of this column hold only 5 distinct ones, each coming back 8 times on "
                              "average, where names, places and prose of that many values repeat far less, so it is "
                              "read as a closed set of values" + CLOSED,
            "note": text[:-len(", and ")],
        }
        columns = manifest["run"]["schema_inference"]["columns"]
        self.assertEqual({c["field"]: c["basis"] for c in columns}, bases)
        for field, basis in bases.items():
            self.assertIn(f"       {field} taken for a column of string values, because {basis}", err.splitlines())

    def test_each_kind_of_closed_column_takes_nothing_a_careful_importer_refuses(self):
        """Each fixture holds one kind of column a careful importer checks value by value beside a
        column of free text. The importer takes any text in the note and, in every other column,
        only a value the file already held there (a code, a unit, a key changed is refused): it
        agrees with every entry the manifest says to take, and the note still takes some."""
        fixtures = os.path.join(os.path.dirname(__file__), "fixtures", "closed")
        shape = ", so it is read as values of one fixed shape"
        closed_set = ", so it is read as a closed set of values"
        cases = [
            ("hexadecimal.csv", {"assignment": "every one of 40 values of this column is written in hexadecimal "
                                               "digits alone, 0 to 9 and A to F" + shape}),
            ("capitals.csv", {"abbreviation": "every one of 40 values of this column is written without a blank and "
                                              "without a lower-case letter, as codes and acronyms are" + shape}),
            ("states.csv", {"state": "40 values of this column hold only 15 distinct ones, fewer than half their "
                                     "number, where free text of that many values hardly repeats" + closed_set}),
            ("units.csv", {"canonical_units": "40 values of this column hold only 8 distinct ones, each coming back "
                                              "5 times on average, where names, places and prose of that many "
                                              "values repeat far less" + closed_set}),
            ("uuids.csv", {"customer": "every one of 40 values of this column is written as a UUID" + shape}),
            ("numbers.csv", {"p_value": "none of 40 values of this column holds a letter outside the exponent of a "
                                        "number (1.5e-12), as numbers, amounts and dates do not" + shape}),
        ]
        for name, closed in cases:
            with self.subTest(fixture=name):
                path = os.path.join(fixtures, name)
                rows = read_rows(path)
                held = {column: {r[i] for r in rows[1:]} for i, column in enumerate(rows[0])}
                manifest, err = self.damage(path, "UNI,REV")
                taken = [d for d in manifest["defects"] if d["applied"] and d["expectation"] in TAKEN]
                refused = [d["id"] for d in taken if d["location"]["field"] != "note" and
                           unicodedata.normalize("NFC", d["value_after"]) not in held[d["location"]["field"]]]
                self.assertEqual(refused, [])
                self.assertTrue(any(d["location"]["field"] == "note" for d in taken))
                bases = {c["field"]: c["basis"] for c in manifest["run"]["schema_inference"]["columns"]}
                for column, because in closed.items():
                    self.assertTrue(bases[column].endswith(", so the column is read as text, and " + because + CLOSED),
                                    bases[column])
                self.assertTrue(bases["note"].endswith(", so the column is read as text"), bases["note"])
                self.assertIn(RULE, err.splitlines())

    def test_two_columns_of_words_sharing_their_values_stay_free_text(self):
        """Titles and the titles they point at share every value, as from and to or billing and
        shipping do; they read as words, not as a key and its reference, so both take damage."""
        path = os.path.join(os.path.dirname(__file__), "fixtures", "closed", "references.csv")
        manifest, err = self.damage(path, "UNI,REV")
        bases = {c["field"]: c["basis"] for c in manifest["run"]["schema_inference"]["columns"]}
        for column in ("title", "see_also", "note"):
            self.assertTrue(bases[column].endswith(", so the column is read as text"), bases[column])
        taken = {d["location"]["field"] for d in manifest["defects"] if d["applied"] and d["expectation"] in TAKEN}
        self.assertEqual(taken, {"title", "see_also", "note"})

    def test_an_entry_no_column_can_carry_names_each_it_passed_over(self):
        fixtures = os.path.join(os.path.dirname(__file__), "fixtures", "closed")
        codes = read_rows(os.path.join(fixtures, "hexadecimal.csv"))
        states = read_rows(os.path.join(fixtures, "states.csv"))
        path = write_csv(os.path.join(self.work, "closed.csv"),
                         [["assignment", "state"]] + [[a[0], b[0]] for a, b in zip(codes[1:], states[1:])])
        manifest, _ = self.damage(path, "UNI")
        reasons = {d["failure_reason"] for d in manifest["defects"]
                   if d["mutator"] in ("UNI.emoji.basic", "UNI.emoji.zwj_sequence", "UNI.case.turkish_dotless_i")}
        self.assertEqual(reasons, {
            'this damage needs to land on a column of free text rather than of values from a closed set or of one '
            'fixed shape, and the column "assignment" is not one, nor is "state"'})

    def test_nothing_to_be_taken_lands_on_a_checked_column_of_the_example(self):
        example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "corrupt", "contacts.csv")
        checked = {"plec", "birth_date", "pesel", "nip", "iban", "email", "postal_code"}
        seen = set()
        for seed in ("0", "1", "2", "3"):
            manifest, err = self.damage(example, "L2,L3,L4,UNI,REV", seed)
            landed = self.landed(manifest)
            self.assertFalse(checked & set(landed), (seed, landed))
            seen |= set(landed)
            bases = {c["field"]: c["basis"] for c in manifest["run"]["schema_inference"]["columns"]}
            self.assertTrue(bases["plec"].endswith(
                ", and it carries the gender encoded in pesel, so it is read as a closed set of values" + CLOSED))
            self.assertTrue(bases["birth_date"].endswith(
                ", and it carries the date encoded in pesel, so it is read as values of one fixed shape" + CLOSED))
        self.assertEqual(seen, {"note"})

    def test_a_gender_column_a_pesel_encodes_is_closed_by_the_relation(self):
        rows = people()
        # The gender written as words; the relation, asked first, is what the basis names.
        words = {"K": "kobieta", "M": "m\u0119\u017cczyzna"}
        path = write_csv(os.path.join(self.work, "genders.csv"),
                         [["pesel", "plec", "note"]] + [[r[1], words[r[3]], r[8]] for r in rows[1:]])
        manifest, err = self.damage(path, "UNI")
        self.assertEqual(set(self.landed(manifest)), {"note"})
        plec = manifest["run"]["schema_inference"]["columns"][1]
        self.assertTrue(plec["basis"].endswith(
            ", and it carries the gender encoded in pesel, so it is read as a closed set of values" + CLOSED),
            plec["basis"])


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]], verbosity=2)
