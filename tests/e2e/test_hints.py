"""Whole-program runs of bad inputs, one table: for each, the command, the files it is given, the
exit status, the lines the log channel must hold exactly and the phrases it must not hold. Every
run is in a scratch directory of its own, and a refused run must leave nothing in it but what it
was given.

Usage: test_hints.py <path to the rvane binary>
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

import e2e

RVANE = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MANIFEST = os.path.join(ROOT, "examples", "verify", "expectation-manifest.json")
CONTACTS = os.path.join(ROOT, "examples", "corrupt", "contacts.csv")
LEDGER = ('version: "0.1"\nentities:\n  person:\n    count: 3\n    fields:\n      id: { type: integer }\n'
          "policy:\n  layers: []\n  rows: \"abc%\"\n  exclude_fields: [nosuch]\n")


def recipe(field, count=3):
    """A recipe of one entity person whose one field id is declared as given, on line 6."""
    return ('version: "0.1"\nentities:\n  person:\n    count: %d\n    fields:\n      id: { %s }\n'
            % (count, field))


def fits(generator, limit, what, instead):
    """The cases of a maximum length the generator's values cannot fit: validate and both kinds
    of generate refuse it at the field, with its line, before anything is written."""
    line = "error: entities.person.fields.id (line 6): " + what
    try_line = "       try: " + instead
    body = {"r.yaml": recipe("generator: %s, max_length: %d" % (generator, limit))}
    never = ["can be used", "produced a value of"]
    return [
        ("validate " + generator, ["validate", "r.yaml"], body, 3, [line, try_line], never),
        ("dry run " + generator, ["generate", "--dry-run", "r.yaml"], body, 3, [line, try_line], never),
        ("real run " + generator, ["generate", "--out", "out", "r.yaml"], body, 3, [line, try_line], never),
    ]


CASES = (
    fits("pesel", 5, "every value of pesel is 11 characters long, and id accepts 5",
         "raise max_length to 11 or more, or leave it out")
    + fits("uuid", 5, "every value of uuid is 36 characters long, and id accepts 5",
           "raise max_length to 36 or more, or leave it out")
    + fits("nip", 9, "every value of nip is 10 characters long, and id accepts 9",
           "raise max_length to 10 or more, or leave it out")
    + fits("iban", 27, "every value of iban is 28 characters long, and id accepts 27",
           "raise max_length to 28 or more, or leave it out")
    + fits("bic", 7, "a value of bic is 8 or 11 characters long, and id accepts 7",
           "raise max_length to 8 or more, or leave it out")
    + fits("gender", 3, "a value of gender is 4 or 6 characters long, and id accepts 3",
           "raise max_length to 4 or more, or leave it out")
    + fits("city", 2, "the shortest entry of cities for en-US is 3 characters long, and id accepts 2",
           "raise max_length to 3 or more, or leave it out")
    + fits("email", 3, "an email address here is at least 13 characters, one letter, the at sign and a domain "
           "such as example.com, and id accepts 3", "raise max_length to 13 or more")
    + [
        # The same field at the least limit its values fit is a run, not a refusal.
        ("pesel at its width", ["validate", "r.yaml"], {"r.yaml": recipe("generator: pesel, max_length: 11")}, 0,
         ["r.yaml can be used. Understood 1 entity and 1 field.", "A run of it would write 3 rows in 1 table."],
         ["error:"]),
        ("bic at its width", ["generate", "--out", "out", "r.yaml"],
         {"r.yaml": recipe("generator: bic, max_length: 11", count=200)}, 0, ["1 table, 200 rows written"],
         ["error:"]),
        # A field written over several lines is told at the line of its key.
        ("block field", ["validate", "r.yaml"],
         {"r.yaml": 'version: "0.1"\nentities:\n  person:\n    count: 3\n    fields:\n      name:\n'
                    '        type: integer\n      id:\n        generator: vin\n        max_length: 16\n'},
         3, ["error: entities.person.fields.id (line 8): every value of vin is 17 characters long, and id "
             "accepts 16"], ["(line 0)"]),
        # Every problem of a policy at once, and no layer offered that the policy may not ask for.
        ("policy without layers", ["validate", "r.yaml"], {"r.yaml": LEDGER}, 3,
         ["error: policy.layers (line 8): the policy names no layers, so it orders no damage",
          "       allowed: one or more of L0, L1, L2, L3, L4, L5, UNI, REV",
          'error: policy.rows (line 9): policy.rows says "abc%", which is not a number followed by a percent sign',
          "       allowed: a percentage from 0% to 100%, such as 5%",
          "       try: write a plain number between 0 and 100 followed by a percent sign",
          'error: policy.exclude_fields (line 10): policy.exclude_fields names "nosuch", and no table has a field '
          "of that name, so the column it was meant to spare would be damaged",
          "error: 3 problems in r.yaml"], ["SEC"]),
        # Hints that fit what was written.
        ("a count in words", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer").replace("count: 3", "count: ten")}, 3,
         ["error: entities.person.count (line 4): the number of rows has to be a whole number",
          "       try: write it in digits, such as count: 100"], ["quotes"]),
        ("a quoted count", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer").replace("count: 3", 'count: "10"')}, 3,
         ["       try: write it without quotes, such as count: 100"], []),
        ("a switch written yes", ["validate", "r.yaml"], {"r.yaml": recipe("type: integer, unique: yes")}, 3,
         ["error: entities.person.fields.id.unique (line 6): this has to be true or false",
          "       try: write true or false, the only words YAML reads as a switch"], ["quotes"]),
        ("an unclosed brace", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer") [:-2] + "\n      name: { type: integer }\n"}, 3,
         ["error: line 6 is not valid YAML: a { opened here is never closed (the YAML reader says: missing comma "
          "in flow mapping)"], ["line 7"]),
        ("a misspelt flag", ["generate", "--ouput", "x", "r.yaml"], {"r.yaml": recipe("type: integer")}, 2,
         ["error: --ouput is not a flag of generate", "       try: --out in place of --ouput"],
         ["provided but not defined", " -ouput"]),
        ("a row without its number", ["verify", MANIFEST, "r.json"],
         {"r.json": '{"spec_version": "0.2", "rows": [{"verdict": "accepted"}]}'}, 3,
         ['error: r.json cannot be compared: a row does not say which row it is, and each names its number under '
          '"row", the first record after the header being 1'], ["numbered 0"]),
        ("a record cut short", ["verify", MANIFEST, "r.json"],
         {"r.json": '{"spec_version": "0.2", "rows": [{"row": 1, "verd'}, 3,
         ["error: r.json is not a response record this build can read, because it is not whole JSON: not valid "
          "JSON at line 1, column 50: the document ends inside the text that opens at line 1, column 45"],
         ["member names"]),
        ("a record naming an unknown entity", ["verify", MANIFEST, "r.json"],
         {"r.json": '{"spec_version": "0.2", "rows": [{"entity": "nosuch", "row": 1, "verdict": "accepted"}]}'}, 3,
         ["       try: name each row's entity as the manifest lists it, which every row needs when the dataset has "
          "more than one table"], ["number the rows"]),
        # A misspelt name anywhere the tool knows the set is answered with the nearest one.
        ("a misspelt generator to quick", ["quick", "pesl"], {}, 2,
         ["error: no generator called pesl", "       try: pesel in place of pesl"], []),
        ("a misspelt generator to validate", ["validate", "r.yaml"], {"r.yaml": recipe("generator: fist_name")}, 3,
         ["       try: first_name in place of fist_name"], []),
        ("a misspelt generator to generate", ["generate", "--dry-run", "r.yaml"],
         {"r.yaml": recipe("generator: fist_name")}, 3, ["       try: first_name in place of fist_name"], []),
        ("a misspelt top-level key", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer").replace("entities:", "entites:")}, 3,
         ["error: entites (line 2): the recipe has no such key", "       try: entities in place of entites"], []),
        ("a misspelt output key", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer") + "output:\n  format: sql\n  dilect: postgresql\n"}, 3,
         ["       try: dialect in place of dilect"], []),
        ("a misspelt dialect in the recipe", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer") + "output:\n  format: sql\n  dialect: postgres\n"}, 3,
         ["error: output.dialect (line 9): this build does not know postgres",
          "       try: postgresql in place of postgres", "error: 1 problem in r.yaml"], ["does not say which"]),
        ("a misspelt key field", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer").replace("    fields:", "    primary_key: idd\n    fields:")}, 3,
         ["error: entities.person.primary_key (line 5): the entity has no field idd", "       try: id in place of idd"],
         []),
        ("a misspelt field to spare", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer") + "policy:\n  layers: [L2]\n  exclude_fields: [idd]\n"}, 3,
         ['       try: write "id", as the field is spelled'], []),
        ("a layer in lower case in the recipe", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer") + "policy:\n  layers: [l3]\n"}, 3,
         ["       try: L3 in place of l3"], []),
        ("a misspelt field in a rule", ["validate", "r.yaml"],
         {"r.yaml": recipe("generator: pesel") + "      born: { generator: birth_date }\n"
                    "    consistency:\n      - id matches: [bron]\n"}, 3,
         ["error: entities.person.consistency[0] (line 9): the entity has no field bron",
          "       try: born in place of bron"], []),
        ("a misspelt parent", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer") + "  order:\n    belongs_to: { persn: 1-2 }\n    fields:\n"
                    "      n: { type: integer }\n"}, 3,
         ["error: entities.order.belongs_to.persn (line 8): the recipe has no such entity",
          "       try: person in place of persn"], []),
        ("a misspelt type with bounds", ["validate", "r.yaml"], {"r.yaml": recipe("type: intger, max_value: 5")}, 3,
         ["       try: integer in place of intger"], []),
        # A flag value the file cannot answer, or a source of the wrong kind, is told before the survey.
        ("a column the file lacks", ["corrupt", "--layers", "L2", "--exclude-fields", "PESEL", "--dry-run", CONTACTS],
         {}, 3, ['error: --exclude-fields names "PESEL", and no table has a field of that name, so the column it was '
                 'meant to spare would be damaged', '       try: write "pesel", as the field is spelled'],
         ["nothing declared what any of them holds", "taken for a column"]),
        ("a directory as the source", ["corrupt", "--layers", "L2", "."], {}, 6,
         ["error: . is a directory rather than a file. This mode reads its source twice, once to count the records "
          "and once to damage them, so the source has to be a file that is still there the second time"], []),
        ("a directory as the recipe", ["generate", "."], {}, 6, ["error: cannot read the recipe at ."], []),
        ("a file as the output directory of a dry run", ["generate", "--dry-run", "--out", "afile", "r.yaml"],
         {"r.yaml": recipe("type: integer"), "afile": "x"}, 6,
         ["error: cannot make the output directory afile, because afile is a file rather than a folder: Not a "
          "directory", "       try: choose another folder, or move that file out of the way"], ["would be written"]),
        ("a file as the output directory of corrupt", ["corrupt", "--layers", "L2", "--out", "afile", CONTACTS],
         {"afile": "x"}, 6,
         ["error: cannot make the output directory afile, because afile is a file rather than a folder: Not a "
          "directory"], ["nothing declared what any of them holds"]),
        ("a flag without its value", ["generate", "r.yaml", "--seed"], {"r.yaml": recipe("type: integer")}, 2,
         ["error: flag needs an argument: --seed"], [" -seed"]),
        ("a misspelt dialect flag", ["generate", "--dry-run", "--format", "sql", "--dialect", "postgres", "r.yaml"],
         {"r.yaml": recipe("type: integer")}, 3, ["       try: postgresql in place of postgres"], []),
        ("a misspelt manifest form", ["generate", "--manifest", "markdwn", "r.yaml"],
         {"r.yaml": recipe("type: integer")}, 2, ["       try: markdown in place of markdwn"], []),
        ("a layer in lower case", ["corrupt", "--layers", "l3", "--dry-run", CONTACTS], {}, 2,
         ["error: this build describes no damage in the layer l3", "       try: L3 in place of l3"], []),
        ("a misspelt type", ["validate", "r.yaml"], {"r.yaml": recipe("type: strng")}, 0,
         ['warning: entities.person.fields.id: this build produces no value for a field declared only as "strng", '
          "so the column will be empty. Did you mean string?"], []),
        ("a short type", ["validate", "r.yaml"], {"r.yaml": recipe("type: dat")}, 0,
         ["warning: entities.person.fields.id: this build produces no value for a field declared only as \"dat\", "
          "so the column will be empty. Did you mean date?"], []),
        ("a type with two letters swapped", ["validate", "r.yaml"], {"r.yaml": recipe("type: emial")}, 0,
         ["warning: entities.person.fields.id: this build produces no value for a field declared only as "
          "\"emial\", so the column will be empty. Did you mean email?"], []),
        # What the help of the generators says of locales is what a recipe may name.
        ("the locales of the generators", ["help", "generators"], {}, 0,
         ["The locale columns are the locales this build carries word lists for, and the only",
          "ones a recipe or corrupt --locale may name. quick --locale may name another, and then",
          "only the generators that need no list can be filled."], ["A recipe may"]),
        ("a recipe of another locale", ["validate", "r.yaml"],
         {"r.yaml": recipe("type: integer").replace('version: "0.1"\n', 'version: "0.1"\nlocale: de-DE\n')}, 3,
         ["error: locale (line 2): this build does not know de-DE", "       allowed: en-US, pl-PL"], []),
        ("a type spelled right is no misspelling", ["validate", "r.yaml"], {"r.yaml": recipe("type: string")}, 0,
         ['warning: entities.person.fields.id: this build produces no value for a field declared only as '
          '"string", so the column will be empty'], ["Did you mean"]),
    ]
)


class Hints(unittest.TestCase):
    def test_each_bad_input_gets_the_hint_that_fits_it(self):
        for name, args, files, status, lines, never in CASES:
            with self.subTest(name):
                scratch = tempfile.mkdtemp(prefix="rvane-hints-")
                try:
                    for path, text in files.items():
                        with open(os.path.join(scratch, path), "w", encoding="utf-8") as f:
                            f.write(text)
                    got, out, err = e2e.run(RVANE, *args, cwd=scratch)
                    self.assertEqual(got, status, err)
                    shown = out.splitlines() + err.splitlines()
                    for line in lines:
                        self.assertIn(line, shown, err)
                    for phrase in never:
                        self.assertNotIn(phrase, err)
                    if status != 0:
                        self.assertEqual(sorted(os.listdir(scratch)), sorted(files), "a refused run wrote something")
                finally:
                    shutil.rmtree(scratch)

    def test_a_write_stopped_by_the_file_size_limit_says_so(self):
        scratch = tempfile.mkdtemp(prefix="rvane-hints-")
        try:
            with open(os.path.join(scratch, "r.yaml"), "w", encoding="utf-8") as f:
                f.write(recipe("type: integer", count=100000))
            limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (16384, 16384))
            proc = subprocess.run([RVANE, "generate", "--out", "out", "r.yaml"], cwd=scratch, preexec_fn=limit,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
            err = proc.stderr.decode("utf-8", "replace")
            self.assertEqual(proc.returncode, 6, err)
            self.assertIn("       try: the disk, a quota or the limit on how large a file may grow (ulimit -f) stopped "
                          "the write, and nothing was left behind. Make room or raise the limit, or write elsewhere "
                          "with --out", err.splitlines())
            self.assertNotIn("may read it", err)
            self.assertEqual(os.listdir(scratch), ["r.yaml"])
        finally:
            shutil.rmtree(scratch)


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
