"""Whole-program runs of bad inputs, one table: for each, the command, the files it is given, the
exit status, the lines the log channel must hold exactly and the phrases it must not hold. Every
run is in a scratch directory of its own, and a refused run must leave nothing in it but what it
was given.

Usage: test_hints.py <path to the rvane binary>
"""

import os
import shutil
import sys
import tempfile
import unittest

import e2e

RVANE = None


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
    + fits("bic", 9, "a value of bic is 8 or 11 characters long, and id accepts 9",
           "raise max_length to 11 or more, or leave it out")
    + fits("gender", 5, "a value of gender is 4 or 6 characters long, and id accepts 5",
           "raise max_length to 6 or more, or leave it out")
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
                    shown = err.splitlines()
                    for line in lines:
                        self.assertIn(line, shown, err)
                    for phrase in never:
                        self.assertNotIn(phrase, err)
                    if status != 0:
                        self.assertEqual(sorted(os.listdir(scratch)), sorted(files), "a refused run wrote something")
                finally:
                    shutil.rmtree(scratch)


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
