"""Whole-program runs of rvane quick: values on standard output one to a line, the seed a run
drew on standard error, every refusal with its lines and status, and standard output that
closes early, as a user or a shell pipeline meets them.

Usage: test_quick.py <path to the rvane binary>
"""

import os
import re
import subprocess
import sys
import unittest
import uuid as uuidlib

from expected import report

import e2e

RVANE = None

NAMES = [
    "aba", "bic", "birth_date", "card", "city", "currency", "ean", "email", "first_name", "gender",
    "iban", "imei", "isbn", "last_name", "nip", "password", "pesel", "pl_id_card", "postal_code",
    "region", "regon", "sku", "ssn", "uuid", "vin",
]
GENDERS = "1, 2, f, female, k, kobieta, m, male, man, mezczyzna, m\u0119\u017cczyzna, woman"
DRAWN = re.compile(r"^drawn from seed ([0-9a-f]{16})\n$")

ROLE_WHY = (
    "one value is asked for here, so a value bound to something this generator ignores has no other "
    "column to be for. It is refused rather than accepted and forgotten"
)
COUNT_WHY = (
    "how many values to produce is written as a whole number, in ordinary digits and with nothing "
    "around them"
)
LOCALE_WHY = (
    "values of this kind are drawn from data this build carries for some locales, and it carries none "
    "for that one"
)
LOCALE_TRY = "choose a locale it is produced in with --locale. rvane help generators lists the locales of every generator"
SETTING_WHY = (
    "one value is asked for here, so a setting this generator does not take would change nothing. It is "
    "refused rather than accepted and forgotten"
)


def run(*args, stdout=subprocess.PIPE, timeout=120):
    return e2e.run(RVANE, *args, stdout=stdout, timeout=timeout)


def values(*args):
    code, out, err = run("quick", *args)
    if code != 0:
        raise AssertionError(f"rvane quick {' '.join(args)} ended with {code}: {err}")
    return out.splitlines()


class Values(unittest.TestCase):
    def test_one_value_a_line_and_the_same_seed_gives_the_same_values(self):
        code, out, err = run("quick", "pesel", "--count", "5", "--seed", "demo")
        self.assertEqual((code, err), (0, ""))
        lines = out.split("\n")
        self.assertEqual(lines[-1], "")  # every value ends its line
        self.assertEqual(len(lines[:-1]), 5)
        for line in lines[:-1]:
            self.assertRegex(line, r"^\d{11}$")
        self.assertEqual(run("quick", "pesel", "--count", "5", "--seed", "demo")[1], out)
        self.assertNotEqual(run("quick", "pesel", "--count", "5", "--seed", "other")[1], out)

    def test_a_longer_count_begins_with_a_shorter_one(self):
        for name in ("pesel", "email", "uuid", "city"):
            three = values(name, "--count", "3", "--seed", "s")
            one = values(name, "--count", "1", "--seed", "s")
            self.assertEqual(len(three), 3, name)
            self.assertEqual(one, three[:1], name)

    def test_flags_stand_before_or_after_the_generator(self):
        self.assertEqual(values("--seed", "s", "--count=4", "sku"), values("sku", "--count", "4", "--seed=s"))

    def test_locale_and_pattern(self):
        for line in values("email", "--locale", "pl-PL", "--seed", "s", "--count", "20"):
            self.assertRegex(line, r"^[^@\s]+@[^@\s]+\.[a-z]+$")
        for line in values("sku", "--pattern", "??-####", "--seed", "s", "--count", "50"):
            self.assertRegex(line, r"^[A-Z]{2}-\d{4}$")
        self.assertNotEqual(values("city", "--locale", "pl-PL", "--seed", "s", "--count", "5"),
                            values("city", "--seed", "s", "--count", "5"))

    def test_without_a_seed_the_drawn_one_is_reported_and_repeats_the_values(self):
        code, out, err = run("quick", "uuid", "--count", "3")
        self.assertEqual(code, 0)
        drawn = DRAWN.match(err)
        self.assertIsNotNone(drawn, err)
        self.assertEqual(values("uuid", "--count", "3", "--seed", drawn.group(1)), out.splitlines())
        # An empty --seed is no seed: one is drawn for it too.
        code, _, again = run("quick", "uuid", "--seed", "")
        self.assertEqual(code, 0)
        self.assertIsNotNone(DRAWN.match(again), again)
        self.assertNotEqual(DRAWN.match(again).group(1), drawn.group(1))

    def test_quiet_and_a_given_seed_print_no_note(self):
        for args in (["--quiet"], ["--seed", "s"]):
            code, out, err = run("quick", "uuid", *args)
            self.assertEqual((code, err), (0, ""), args)
            self.assertEqual(len(out.splitlines()), 1)
        code, out, err = run("--quiet", "quick", "uuid")
        self.assertEqual((code, err), (0, ""))

    def test_every_generator_is_served_under_en_us(self):
        for name in NAMES:
            code, out, err = run("quick", name, "--count", "3", "--seed", "s")
            self.assertEqual((code, err), (0, ""), name)
            lines = out.split("\n")
            self.assertEqual(len(lines), 4, name)
            self.assertTrue(all(lines[:3]), name)

    def test_a_seed_of_128_characters_is_taken(self):
        code, out, err = run("quick", "uuid", "--seed", "\u0142" * 128)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(len(out.splitlines()), 1)


class Oracles(unittest.TestCase):
    """The values checked by python3-stdnum and Python's own uuid module."""

    def test_pesel_carries_the_agreed_birth_date_and_gender(self):
        from stdnum.pl import pesel
        import datetime

        for gender, want in (("f", "F"), ("K", "F"), ("male", "M"), ("2", "F"), ("1", "M")):
            for value in values("pesel", "--count", "20", "--seed", "s", "--gender", gender,
                                "--birth-date", "2004-02-29"):
                self.assertTrue(pesel.is_valid(value), value)
                self.assertEqual(pesel.get_birth_date(value), datetime.date(2004, 2, 29), value)
                self.assertEqual(pesel.get_gender(value), want, (gender, value))

    def test_check_digits(self):
        from stdnum import ean, iban, imei, isbn, luhn
        from stdnum.pl import nip, pesel, regon
        from stdnum.us import rtn

        checks = {
            "pesel": pesel.is_valid, "nip": nip.is_valid, "regon": regon.is_valid, "iban": iban.is_valid,
            "ean": ean.is_valid, "isbn": isbn.is_valid, "imei": imei.is_valid, "card": luhn.is_valid,
            "aba": rtn.is_valid,
        }
        for name, valid in checks.items():
            for value in values(name, "--count", "50", "--seed", "oracle"):
                self.assertTrue(valid(value), f"{name}: {value}")

    def test_uuids_read_as_uuids(self):
        for value in values("uuid", "--count", "50", "--seed", "oracle"):
            self.assertEqual(str(uuidlib.UUID(value)), value)


class Refusals(unittest.TestCase):
    def assertRefused(self, args, want):
        code, out, err = run("quick", *args)
        self.assertEqual((code, out), (2, ""), args)
        self.assertEqual(err, want, args)

    def test_every_refusal_in_its_words(self):
        cases = [
            ([], report("quick takes one generator",
                        "it produces values of the kind named, without a recipe and without writing anything",
                        "one generator name, such as pesel", "rvane quick pesel")),
            (["pesel", "nip"], report("quick takes one generator",
                                      "it produces values of the kind named, without a recipe and without writing "
                                      "anything",
                                      "one generator name, such as pesel", "rvane quick pesel")),
            (["uuid", "--seed", "s" * 129],
             report("a seed longer than this tool takes: 129 characters",
                    "a seed is hashed for every value produced, and past this length that hashing stops fitting "
                    "in the space set aside for it, which costs an allocation on every value rather than on "
                    "every run",
                    "128 characters or fewer", "shorten the seed, or leave it out and let the run draw one")),
            (["no_such"], report("no generator called no_such",
                                 "the value asked for is not one this build can produce", ", ".join(NAMES),
                                 "rvane help generators lists every one with what it produces")),
            (["iban", "--gender", "female"],
             report("no account is taken of that value by iban, which was given a gender", ROLE_WHY,
                    "first_name, pesel", "leave the flag out, or ask for a value that does take account of it")),
            (["iban", "--gender", "female", "--locale", "pl-PL"],
             report("no account is taken of that value by iban, which was given a gender in pl-PL", ROLE_WHY,
                    "first_name, last_name, pesel",
                    "leave the flag out, or ask for a value that does take account of it")),
            (["uuid", "--birth-date", "1980-01-01"],
             report("no account is taken of that value by uuid, which was given a birth_date", ROLE_WHY,
                    "pesel", "leave the flag out, or ask for a value that does take account of it")),
            (["pesel", "--gender", "x"],
             report("not a gender this command takes: x",
                    "a gender may be written several ways, including the digits a database export gives, and "
                    "this is not one of them",
                    GENDERS, "rvane quick pesel --gender female")),
            (["pesel", "--birth-date", "1980-13-01"],
             report("not a date this command takes: 1980-13-01",
                    "a date of birth is read as a calendar date, and the scheme carrying it accepts one way of "
                    "writing one",
                    "a calendar date written as YYYY-MM-DD", "rvane quick pesel --birth-date 1980-05-05")),
            (["pesel", "--count", "0"],
             report("not a number of values this command takes: 0",
                    "this command answers a request for a value, and a run producing none cannot be told apart "
                    "from one that failed without printing anything",
                    "one or more", "rvane quick pesel --count 10")),
            (["pesel", "--count", "-3"],
             report("not a number of values this command takes: -3",
                    "this command answers a request for a value, and a run producing none cannot be told apart "
                    "from one that failed without printing anything",
                    "one or more", "rvane quick pesel --count 10")),
            (["pesel", "--count", "ten"],
             report("not a number of values: ten", COUNT_WHY, "", "rvane quick pesel --count 10")),
            (["pesel", "--count", "9" * 20],
             report("more values than this build can count to: " + "9" * 20,
                    "the number given is larger than a whole number this machine holds, so it was never a "
                    "number of values that could be produced",
                    "", "ask for a number of values a machine could actually write")),
            # The count is read before the generator is looked up.
            (["no_such", "--count", "ten"],
             report("not a number of values: ten", COUNT_WHY, "", "rvane quick pesel --count 10")),
            (["first_name", "--locale", "de-DE"],
             report("this build cannot produce first_name in de-DE", LOCALE_WHY, "en-US, pl-PL", LOCALE_TRY)),
            (["postal_code", "--locale", "pl-PL"],
             report("this build cannot produce postal_code in pl-PL", LOCALE_WHY, "en-US", LOCALE_TRY)),
            (["email", "--pattern", "X#"],
             report("--pattern is not a setting of email", SETTING_WHY, "sku",
                    "leave the flag out, or ask for a value that takes it")),
            (["sku", "--pattern", ""],
             report("--pattern cannot be used: the pattern is empty",
                    "a generator checks what it is told before it draws anything, so no value was written", "",
                    'write a pattern such as "???-#####", in quotes. Unquoted in a recipe, a # after a space '
                    "starts a comment, so pattern: ### is read as nothing")),
        ]
        for args, want in cases:
            self.assertRefused(args, want)

    def test_refusals_of_the_engine_come_in_order(self):
        firsts = [
            (["no_such", "--count", "0", "--locale", "de-DE", "--gender", "x"], "error: no generator called no_such"),
            (["first_name", "--count", "0", "--locale", "de-DE"],
             "error: not a number of values this command takes: 0"),
            (["first_name", "--locale", "de-DE", "--birth-date", "x"],
             "error: this build cannot produce first_name in de-DE"),
            (["iban", "--gender", "x"], "error: no account is taken of that value by iban, which was given a gender"),
            (["pesel", "--gender", "x", "--birth-date", "x"], "error: not a gender this command takes: x"),
            (["sku", "--gender", "f", "--pattern", ""],
             "error: no account is taken of that value by sku, which was given a gender"),
            (["last_name", "--gender", "f"],
             "error: no account is taken of that value by last_name, which was given a gender"),
        ]
        for args, first in firsts:
            code, out, err = run("quick", *args)
            self.assertEqual((code, out), (2, ""), args)
            self.assertEqual(err.splitlines()[0], first, args)

    def test_an_agreement_a_generator_reads_is_served(self):
        self.assertEqual(len(values("last_name", "--gender", "f", "--locale", "pl-PL", "--seed", "s")), 1)
        self.assertEqual(len(values("pesel", "--gender", "K", "--seed", "s")), 1)

    def test_a_drawn_seed_is_not_reported_for_a_refused_run(self):
        code, out, err = run("quick", "pesel", "--gender", "x")
        self.assertEqual((code, out), (2, ""))
        self.assertNotIn("drawn from seed", err)


class ClosedOutput(unittest.TestCase):
    """A reader that stops early (head) asked for no more: the run stops drawing and ends as it
    would have, with no message. A write that fails for another reason stays an IO failure."""

    def test_head_takes_one_line_and_the_run_ends_as_it_would_have(self):
        proc = subprocess.run(
            ["bash", "-c", '"$0" quick uuid --count 100000 --seed s | head -n 1; echo "${PIPESTATUS[0]}"', RVANE],
            capture_output=True, text=True, timeout=120,
        )
        self.assertEqual(proc.stdout.splitlines(), [values("uuid", "--seed", "s")[0], "0"])
        self.assertEqual(proc.stderr, "")

    def test_production_stops_with_the_first_failed_write(self):
        # A trillion values would take days; a run that stops drawing once its output is gone
        # ends at once.
        proc = subprocess.run(
            ["bash", "-c", '"$0" quick email --count 1000000000000 | head -n 1 >/dev/null; echo "${PIPESTATUS[0]}"',
             RVANE],
            capture_output=True, text=True, timeout=60,
        )
        self.assertEqual(proc.stdout, "0\n")
        # The values that were written came from a drawn seed, so it is still reported, and
        # nothing else is said.
        self.assertRegex(proc.stderr, r"\Adrawn from seed [0-9a-f]{16}\n\Z")

    def test_output_closed_before_the_first_write(self):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            code, out, err = run("quick", "pesel", "--seed", "s", stdout=writer)
        finally:
            os.close(writer)
        self.assertEqual((code, err), (0, ""))

    def test_a_full_disk_is_an_io_failure(self):
        with open("/dev/full", "wb") as full:
            code, _, err = run("quick", "pesel", "--seed", "s", "--count", "5", stdout=full)
        self.assertEqual(code, 6)
        self.assertEqual(err.splitlines()[0], "error: cannot write to standard output: No space left on device")


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
