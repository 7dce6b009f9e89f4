"""Whole-program runs of rvane: exit statuses and both channels, as a user or a script sees them.

Usage: test_cli.py <path to the rvane binary>
"""

import json
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import unittest

import e2e

RVANE = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ESC_RED = "\x1b[31merror: \x1b[0m"


def run(*args, env=None, stdout=subprocess.PIPE):
    return e2e.run(RVANE, *args, env=env, stdout=stdout, errors="replace")


def run_on_terminal(*args, env=None):
    """Runs with standard error on a pseudo-terminal; gives the status and what it showed."""
    full_env = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
    full_env.update(env or {})
    leader, follower = pty.openpty()
    proc = subprocess.Popen([RVANE, *args], stdout=subprocess.DEVNULL, stderr=follower, env=full_env)
    os.close(follower)
    shown = b""
    while True:
        ready, _, _ = select.select([leader], [], [], 10)
        if not ready:
            break
        try:
            chunk = os.read(leader, 4096)
        except OSError:  # the terminal closes when the process ends
            break
        if not chunk:
            break
        shown += chunk
    os.close(leader)
    return proc.wait(timeout=10), shown.decode("utf-8", "replace").replace("\r\n", "\n")


class Refusals(unittest.TestCase):
    def test_no_arguments(self):
        code, out, err = run()
        self.assertEqual(code, 2)
        self.assertEqual(out, "")
        self.assertEqual(
            err,
            "error: no command given\n"
            "       a command says what to do, and this run said nothing\n"
            "       allowed: corrupt, generate, help, quick, validate, verify, --help, --json, --license, "
            "--no-color, --quiet, --verbose, --version, -h\n"
            "       try: rvane --help\n",
        )

    def test_unknown_flag(self):
        code, out, err = run("--frobnicate")
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(err.splitlines()[0], "error: --frobnicate is not a flag of rvane")
        self.assertEqual(err.splitlines()[3], "       try: rvane --help lists every flag this build accepts")

    def test_mistyped_command_gets_the_nearest_verb(self):
        code, out, err = run("generat", "recipe.yaml")
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(
            err,
            "error: unknown command generat\n"
            "       this build does not define that command, and generate is one small edit away\n"
            "       allowed: corrupt, generate, help, quick, validate, verify\n"
            "       try: rvane generate\n",
        )
        # A guess looser than one edit is only the nearest name.
        code, out, err = run("vrify", "m.json", "r.json")
        self.assertEqual((code, out), (2, ""))
        self.assertIn("       this build does not define that command, and verify is one small edit away\n", err)
        code, out, err = run("valdiate", "recipe.yaml")
        self.assertEqual((code, out), (2, ""))
        self.assertIn("       this build does not define that command; the nearest one it defines is validate\n", err)

    def test_quiet_with_verbose(self):
        for args in (["--quiet", "--verbose"], ["--quiet", "verify", "--verbose"]):
            code, out, err = run(*args)
            self.assertEqual((code, out), (2, ""), args)
            self.assertEqual(err.splitlines()[0], "error: --quiet and --verbose were both given")

    def test_echoed_control_characters_and_bad_bytes_are_made_plain(self):
        code, _, err = run("gen\x1b[2Jerate")
        self.assertEqual(code, 2)
        self.assertEqual(err.splitlines()[0], "error: unknown command gen\ufffd[2Jerate")
        code, _, err = run("--\x07bell")
        self.assertEqual(err.splitlines()[0], "error: --\ufffdbell is not a flag of rvane")


class FlagMistakes(unittest.TestCase):
    """A mistyped flag names the one most likely meant; a flag of one value given twice with two
    values is refused naming both; the same value twice is taken."""

    def test_each_mistake_with_its_refusal(self):
        generate_flags = ("--dialect, --dry-run, --format, --help, --json, --manifest, --no-color, --out, "
                          "--overwrite, --quiet, --seed, --verbose, -h")
        cases = [
            (["generate", "recipe.yaml", "--ouput", "x"],
             ["error: --ouput is not a flag of generate",
              "       this build does not define that flag; the nearest one it defines is --out",
              "       allowed: " + generate_flags,
              "       try: --out in place of --ouput"]),
            (["generate", "--overwirte", "recipe.yaml"],
             ["error: --overwirte is not a flag of generate",
              "       this build does not define that flag; the nearest one it defines is --overwrite",
              "       allowed: " + generate_flags,
              "       try: --overwrite in place of --overwirte"]),
            (["--verbos"],
             ["error: --verbos is not a flag of rvane",
              "       this build does not define that flag; the nearest one it defines is --verbose",
              "       allowed: --help, --json, --license, --no-color, --quiet, --verbose, --version, -h",
              "       try: --verbose in place of --verbos"]),
            # Nothing near: the general advice stays.
            (["generate", "--zzz", "recipe.yaml"],
             ["error: --zzz is not a flag of generate",
              "       this build does not define that flag",
              "       allowed: " + generate_flags,
              "       try: rvane help generate"]),
            (["generate", "--manifest", "markdown", "--manifest", "csv", "recipe.yaml"],
             ['error: flag given twice with different values: --manifest "markdown" and "csv"',
              "       that flag takes one value, so the run could follow only one of the two and drop the other",
              "       allowed: the flag once, or again with the same value",
              "       try: keep the value you meant and remove the other"]),
            (["quick", "email", "--count=1", "--count", "2"],
             ['error: flag given twice with different values: --count "1" and "2"',
              "       that flag takes one value, so the run could follow only one of the two and drop the other",
              "       allowed: the flag once, or again with the same value",
              "       try: keep the value you meant and remove the other"]),
        ]
        for args, lines in cases:
            with self.subTest(args=args):
                code, out, err = run(*args)
                self.assertEqual((code, out), (2, ""), err)
                self.assertEqual(err.splitlines(), lines)

    def test_the_same_value_twice_is_taken(self):
        once = run("quick", "email", "--seed", "s", "--count", "2")
        self.assertEqual(once[0], 0, once[2])
        self.assertEqual(run("quick", "email", "--seed", "s", "--count=2", "--seed=s", "--count", "2"), once)


class Statuses(unittest.TestCase):
    """Each run ends with the status the exit table gives it, and says why in the words of the flag
    or the path it was given."""

    RECIPE = ('version: "0.1"\nentities:\n  a:\n    count: 2\n    fields:\n      x: {type: integer}\n'
              "output:\n  format: csv\n  file_per_entity: true\n")

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rvane-statuses-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.work], check=True))
        self.recipe = os.path.join(self.work, "recipe.yaml")
        with open(self.recipe, "w", encoding="utf-8") as f:
            f.write(self.RECIPE)

    def test_each_status_as_the_table_gives_it(self):
        contacts = os.path.join(ROOT, "examples", "corrupt", "contacts.csv")
        manifest = os.path.join(ROOT, "examples", "verify", "expectation-manifest.json")
        record = os.path.join(ROOT, "examples", "verify", "response.json")
        out = os.path.join(self.work, "out")
        blank_seed = ['error: a blank seed: " "',
                      "       the seed is what makes a run reproducible, and the manifest records it so that anybody "
                      "can repeat the run, which a seed of nothing but white space cannot do",
                      "       allowed: a text with at least one character that is not white space"]
        empty_out = ["error: --out was given an empty directory",
                     "       an empty value is most often a variable of a script that was never set, and read as the "
                     "current directory it would put the files where nobody asked for them",
                     "       allowed: a directory, . for the current one",
                     "       try: give the directory, such as --out out"]

        def device_recipe(path):
            return ["error: cannot read the recipe at " + path,
                    "       that path is a device, which gives no document or never ends, and a recipe is a single "
                    "file",
                    "       allowed: a path to one recipe file",
                    "       try: name the recipe file, such as rvane validate recipes/customer.yaml"]

        repeated = ['error: --layers names "L3" more than once, and each layer is walked once, so a repeat would '
                    "order the same damage twice on one row",
                    "       try: name each layer once"]
        cases = [
            # A value outside the set a flag takes: 2.
            (["quick", "pesel", "--locale", "banana", "--seed", "s"], 2,
             ["error: this build has no data for the locale banana",
              "       a locale names the data values are drawn from, and one this build knows nothing about is most "
              "likely a misspelling that would pass unseen here",
              "       allowed: en-US, pl-PL",
              "       try: rvane quick pesel --locale pl-PL"]),
            (["quick", "uuid", "--locale", "pl_PL"], 2,
             ["error: this build has no data for the locale pl_PL",
              "       a locale names the data values are drawn from, and one this build knows nothing about is most "
              "likely a misspelling that would pass unseen here",
              "       allowed: en-US, pl-PL",
              "       try: pl-PL in place of pl_PL"]),
            (["quick", "--seed", " ", "pesel"], 2,
             blank_seed + ["       try: give a seed such as --seed 42, or leave --seed out and let the run draw one"]),
            (["quick", "--seed", "\t", "pesel"], 2,
             ['error: a blank seed: "\\t"'] + blank_seed[1:] +
             ["       try: give a seed such as --seed 42, or leave --seed out and let the run draw one"]),
            (["corrupt", "--layers", "L3,L3", "--out", out, contacts], 2, repeated),
            (["corrupt", "--layers", "L3,L3", "--dry-run", contacts], 2, repeated),
            # An empty --out is a flag without its value, not the current directory.
            (["generate", self.recipe, "--out", ""], 2, empty_out),
            (["generate", self.recipe, "--out=", "--dry-run"], 2, empty_out),
            (["corrupt", "--layers", "L3", "--out", "", contacts], 2, empty_out),
            # A device where a file is wanted: 6.
            (["validate", "/dev/zero"], 6, device_recipe("/dev/zero")),
            (["validate", "/dev/null"], 6, device_recipe("/dev/null")),
            (["generate", "/dev/null", "--dry-run"], 6, device_recipe("/dev/null")),
            (["verify", "/dev/zero", record], 6,
             ["error: cannot read the manifest /dev/zero: the path is a device rather than a file",
              "       try: give the path of the manifest file a run wrote"]),
            (["verify", manifest, "/dev/zero"], 6,
             ["error: cannot read the response record /dev/zero: the path is a device rather than a file",
              "       try: give the path of the record your test wrote, or of the named pipe it writes to"]),
        ]
        for args, status, lines in cases:
            with self.subTest(args=args):
                code, stdout, err = run(*args)
                self.assertEqual((code, stdout), (status, ""), err)
                self.assertEqual(err.splitlines(), lines)
        self.assertEqual(os.listdir(self.work), ["recipe.yaml"])

    def test_an_empty_seed_is_none_and_a_setting_the_form_does_not_read_is_told_either_way(self):
        code, stdout, err = run("quick", "uuid", "--seed", "")
        self.assertEqual(code, 0, err)
        self.assertRegex(err, r"^drawn from seed [0-9a-f]{16}\n$")
        told = ("warning: output.file_per_entity: the csv form writes one file per table whatever this says, so it "
                "changes nothing here. The json and sql forms are the ones that read it")
        for value in ("true", "false"):
            with open(self.recipe, "w", encoding="utf-8") as f:
                f.write(self.RECIPE.replace("true", value))
            code, stdout, err = run("validate", self.recipe)
            self.assertEqual(code, 0, err)
            self.assertEqual(err.splitlines(), [told, self.recipe + " can be used. Understood 1 entity and 1 field.",
                                                "A run of it would write 2 rows in 1 table."], value)


class Misplaced(unittest.TestCase):
    """A document given to a command that does not read it is named as what it is, with the
    command that reads it."""

    def test_each_document_given_to_the_wrong_command(self):
        recipe = os.path.join(ROOT, "examples", "damage", "recipe.yaml")
        manifest = os.path.join(ROOT, "examples", "verify", "expectation-manifest.json")
        record = os.path.join(ROOT, "examples", "verify", "response.json")
        is_recipe = "is a recipe rather than %s. It says what a dataset is to hold, so check it with validate, or " \
                    "give it to generate"
        is_manifest = "is an expectation manifest rather than %s. It says what a run damaged and what it expects " \
                      "of the application, so pass it to verify as the first path, before the response record"
        is_record = "is an application response record rather than %s. It says what an application did with the " \
                    "rows it was given, so pass it to verify as the second path, after the manifest"
        verify_try = ("       try: check that each file is the document it is meant to be. The message above names "
                      "which one and what was wrong with it")
        validate_try = ("       try: the message above is what this command found in the recipe. Change it there "
                        "and run this again")
        corrupt_try = "       try: give corrupt the file of records to damage"
        csv = "a comma separated file of records"
        cases = [
            (["verify", manifest, manifest],
             ["error: " + manifest + " " + is_manifest % "an application response record", verify_try]),
            (["verify", record, record],
             ["error: " + record + " " + is_record % "an expectation manifest", verify_try]),
            (["validate", manifest],
             ["error: the file " + is_manifest % "a recipe", "error: 1 problem in " + manifest, validate_try]),
            (["validate", record],
             ["error: the file " + is_record % "a recipe", "error: 1 problem in " + record, validate_try]),
            (["generate", manifest, "--dry-run"],
             ["error: the file " + is_manifest % "a recipe", "error: 1 problem in " + manifest,
              "       try: rvane validate <recipe> reports every problem the recipe has at once"]),
            (["corrupt", "--layers", "L3", "--dry-run", recipe],
             ["error: " + recipe + " " + is_recipe % csv, corrupt_try]),
            (["corrupt", "--layers", "L3", "--dry-run", manifest],
             ["error: " + manifest + " " + is_manifest % csv, corrupt_try]),
            (["corrupt", "--layers", "L3", "--dry-run", "--delimiter", ";", record],
             ["error: " + record + " " + is_record % "a semicolon separated file of records", corrupt_try]),
        ]
        for args, lines in cases:
            with self.subTest(args=args):
                code, stdout, err = run(*args)
                self.assertEqual((code, stdout), (3, ""), err)
                self.assertEqual(err.splitlines(), lines)


class JsonWithoutJson(unittest.TestCase):
    def test_a_command_without_json_output_warns_and_runs_as_without_it(self):
        contacts = os.path.join(ROOT, "examples", "corrupt", "contacts.csv")
        manifest = os.path.join(ROOT, "examples", "verify", "expectation-manifest.json")
        response = os.path.join(ROOT, "examples", "verify", "response.json")
        cases = [
            ("quick", ["quick", "email", "--seed", "j", "--count", "2"]),
            ("verify", ["verify", manifest, response]),
            ("corrupt", ["corrupt", "--layers", "L2", "--dry-run", contacts]),
            ("help", ["help", "quick"]),
        ]
        for name, args in cases:
            plain = run(*args)
            for flagged in ([*args, "--json"], ["--json", *args]):
                with self.subTest(args=flagged):
                    code, out, err = run(*flagged)
                    self.assertEqual((code, out), plain[:2])
                    self.assertEqual(err, "warning: --json changes nothing for %s, which has no machine readable "
                                          "output; generate, validate, --version and --license have one\n%s"
                                     % (name, plain[2]))
        # The commands that have one print it and say nothing of it.
        code, out, err = run("validate", "--json", os.path.join(ROOT, "examples", "shop", "recipe.yaml"))
        self.assertEqual((code, err), (0, ""))
        self.assertIsInstance(json.loads(out), dict)


class Reports(unittest.TestCase):
    def test_version_as_text_and_json(self):
        self.assertEqual(
            run("--version"),
            (0, "rvane 0.3.0\ncorruption catalog 0.1\nmanifest format 0.2\nrecipe schema 0.1\n", ""),
        )
        code, out, err = run("--json", "--version")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out.count("\n"), 1)
        report = json.loads(out)
        self.assertEqual(
            out, '{"tool":"0.3.0","catalog":"0.1","manifest_format":"0.2","recipe_schema":"0.1","hashing":"%s"}\n'
            % report.get("hashing")
        )
        # The hashing in use is the fastest the processor's flags, as the kernel lists them, allow.
        flags = set()
        if os.path.exists("/proc/cpuinfo"):
            with open("/proc/cpuinfo", encoding="utf-8") as f:
                flags = {w for line in f if line.startswith("flags") for w in line.split(":", 1)[1].split()}
        if not flags:
            self.skipTest("no processor flags to tell the hashing by")
        instructions = {"sha_ni", "sse4_1", "ssse3"} <= flags
        expected = "vectors" if instructions and "avx512f" in flags else "instructions" if instructions else "portable"
        self.assertEqual(report["hashing"], expected)

    def test_a_reader_that_stops_early_leaves_the_status_and_says_nothing(self):
        # Each run writes more than a pipe holds, so the reader leaves while it still writes:
        # head after one byte, and a pipe nobody reads at all. The run ends with the status it
        # would have had, and its own messages, if any, are all it says.
        with tempfile.TemporaryDirectory() as tmp:
            broken = os.path.join(tmp, "broken.yaml")
            with open(broken, "w", encoding="utf-8") as f:
                f.write('version: "0.1"\nentities:\n  a:\n    count: 1\n    fields:\n      x: {generator: nope}\n')
            plain_broken = run("validate", "--json", broken)
            cases = [
                (["--license"], 0, ""),
                (["--license", "--json"], 0, ""),
                (["--version", "--license"], 0, ""),
                (["quick", "email", "--count", "100000", "--seed", "p"], 0, ""),
                (["validate", "--json", broken], 3, plain_broken[2]),
            ]
            for args, code, err in cases:
                with self.subTest(args=args, reader="head -c1"):
                    proc = subprocess.run(["bash", "-c", '"$0" "$@" | head -c1 >/dev/null; echo "${PIPESTATUS[0]}"',
                                           RVANE, *args], capture_output=True, text=True, timeout=60)
                    self.assertEqual((proc.stdout, proc.stderr), ("%d\n" % code, err))
                with self.subTest(args=args, reader="none"):
                    reader, writer = os.pipe()
                    os.close(reader)
                    try:
                        self.assertEqual(run(*args, stdout=writer), (code, None, err))
                    finally:
                        os.close(writer)

    def test_a_full_disk_on_standard_output_is_an_io_failure(self):
        with open("/dev/full", "wb") as full:
            code, _, err = run("--version", stdout=full)
        self.assertEqual(code, 6)
        lines = err.splitlines()
        self.assertEqual(lines[0], "error: cannot write to standard output: No space left on device")
        self.assertTrue(lines[1].startswith("       try: whatever the output was sent to stopped taking it"))


class Help(unittest.TestCase):
    def test_the_general_help_on_the_data_channel_ending_with_the_last_exit_code(self):
        for args in (["--help"], ["-h"], ["help"], ["--no-color", "help"]):
            code, out, err = run(*args)
            self.assertEqual((code, err), (0, ""), args)
            self.assertTrue(out.startswith("rvane produces test data"), args)
            self.assertTrue(out.endswith("\n  143  TERMINATED   stopped by the system (SIGTERM)\n"), args)

    def test_the_exit_codes_are_those_of_the_readme(self):
        _, out, _ = run("help")
        listed = re.findall(r"^ +([0-9]+)  [A-Z]+ +", out.split("Exit codes:\n")[1], re.M)
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            documented = re.findall(r"^\| ([0-9]+) \| ", f.read(), re.M)
        self.assertEqual(listed, documented)
        self.assertEqual(listed, ["0", "1", "2", "3", "4", "5", "6", "129", "130", "131", "143"])

    def test_generators_show_the_settings_each_takes(self):
        code, out, err = run("help", "generators")
        self.assertEqual((code, err), (0, ""))
        lines = out.splitlines()
        header = [l for l in lines if l.startswith("  generator ")]
        self.assertEqual(len(header), 1)
        self.assertTrue(header[0].endswith("   en-US   pl-PL   settings"), header[0])
        table = lines[lines.index(header[0]) + 1:]
        rows = {l.split()[0]: l.split()[-1] for l in table[:table.index("")]}
        self.assertEqual(len(rows), 25)
        with_settings = {name: last for name, last in rows.items() if last not in ("yes", "no")}
        self.assertEqual(with_settings, {"sku": "pattern"})
        # What the column says is what a recipe is held to: sku takes a pattern, email none.
        with tempfile.TemporaryDirectory() as tmp:
            recipe = os.path.join(tmp, "recipe.yaml")
            with open(recipe, "w", encoding="utf-8") as f:
                f.write('version: "0.1"\nentities:\n  t:\n    count: 2\n    fields:\n'
                        '      code: { generator: sku, pattern: "SKU-??####" }\n'
                        '      email: { generator: email, pattern: "x" }\n')
            code, _, err = run("validate", recipe)
            self.assertEqual(code, 0, err)
            self.assertNotIn("fields.code.pattern", err)
            self.assertIn("fields.email.pattern: the setting pattern - email takes no settings", err)

    def test_help_of_every_command_in_both_spellings(self):
        for name in ("generate", "verify", "corrupt", "validate", "quick", "help"):
            code, out, err = run("help", name)
            self.assertEqual((code, err), (0, ""), name)
            self.assertEqual(run(name, "--help"), (0, out, ""), name)
            self.assertIn("\nUsage:\n  rvane " + name, out)

    def test_a_report_and_help_together_and_json_with_help(self):
        code, out, err = run("--version", "--license")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("rvane 0.3.0\ncorruption catalog 0.1\nmanifest format 0.2\nrecipe schema 0.1\n\nrvane 0.3.0 is under the MIT licence:\n"))
        code, out, err = run("--json", "--help")
        self.assertEqual((code, out), (2, ""))


class License(unittest.TestCase):
    LIBRARIES = ["libfyaml", "RE2", "simdjson", "OpenSSL libcrypto", "ICU", "libstdc++, the C++ runtime"]

    def test_json_lists_exactly_what_this_build_contains(self):
        code, out, err = run("--license", "--json")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out.count("\n"), 1)
        for raw in ("<", ">", "&"):  # written the classic way
            self.assertNotIn(raw, out)
        doc = json.loads(out)
        self.assertEqual(list(doc), ["tool", "libraries", "data", "data_notice"])
        self.assertEqual(doc["tool"]["license"], "MIT")
        with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
            self.assertEqual(doc["tool"]["notice"], f.read())
        self.assertEqual([l["name"] for l in doc["libraries"]], self.LIBRARIES)
        for library in doc["libraries"]:
            self.assertEqual(list(library), ["name", "version", "license", "source", "notice"])
        self.assertEqual([(d["project"], d["license"], len(d["lists"])) for d in doc["data"]],
                         [("@faker-js/faker", "MIT", 9), ("zipcodes", "BSD-3-Clause", 1)])
        self.assertEqual(doc["data"][1]["lists"], ["en-US/postal-places"])
        with open(os.path.join(ROOT, "data", "NOTICE"), encoding="utf-8") as f:
            self.assertEqual(doc["data_notice"], f.read())
        # The rows speak of nothing but what is built in: no window program, typeface or icon
        # set, and no public-domain postal list. The notices are the packages' own words.
        rows = json.dumps([doc["libraries"], doc["data"]]).lower()
        for library in doc["libraries"]:
            rows = rows.replace(json.dumps(library["notice"]).lower(), "")
        for absent in ("typeface", "font", "icon", "window", "public domain", "public-domain", "embedded"):
            self.assertFalse(absent in rows, absent)

    def test_text_gives_the_same_rows_as_the_json(self):
        code, out, err = run("--license")
        self.assertEqual((code, err), (0, ""))
        doc = json.loads(run("--license", "--json")[1])
        self.assertTrue(out.startswith("rvane 0.3.0 is under the MIT licence:\n\nMIT License\n"))
        for library in doc["libraries"]:
            row = [line for line in out.splitlines() if line.startswith("  " + library["name"] + " ")]
            self.assertEqual(len(row), 1, library["name"])
            self.assertEqual(row[0].split()[-1], library["source"])
            self.assertIn("  " + library["version"] + "  ", row[0])
            self.assertIn("  " + library["license"] + "  ", row[0])
            self.assertIn(library["notice"].rstrip("\n"), out)
        self.assertIn("\n  zipcodes 8.0.0          BSD-3-Clause  https://github.com/davglass/zipcodes\n"
                      "      en-US/postal-places\n", out)
        self.assertIn(doc["data_notice"].rstrip("\n"), out)


class Verbose(unittest.TestCase):
    RECIPE = """version: "0.1"
seed: "progress"
entities:
  customers:
    count: 3000
    primary_key: id
    fields:
      id: { type: integer }
      email: { generator: email }
  orders:
    count: 20
    fields:
      id: { type: integer }
"""

    def test_progress_of_each_table_on_the_log_channel_only(self):
        with tempfile.TemporaryDirectory() as tmp:
            recipe = os.path.join(tmp, "recipe.yaml")
            with open(recipe, "w", encoding="utf-8") as f:
                f.write(self.RECIPE)
            code, out, err = run("generate", "--verbose", "--out", os.path.join(tmp, "v"), recipe)
            self.assertEqual((code, out), (0, ""), err)
            lines = err.splitlines()
            self.assertIn("customers: writing 3000 rows", lines)
            self.assertIn("orders: writing 20 rows", lines)
            took = [l for l in lines if " rows written in " in l]
            self.assertEqual([l.split(" in ")[0] for l in took], ["customers: 3000 rows written", "orders: 20 rows written"])
            for line in took:
                self.assertRegex(line, r" in [0-9]+\.[0-9]{3} s$")
            code, out, plain = run("generate", "--out", os.path.join(tmp, "p"), recipe)
            self.assertEqual((code, out), (0, ""))
            self.assertNotIn("rows written in", plain)
            self.assertNotIn("writing", plain)
            with open(os.path.join(tmp, "v", "customers.csv"), "rb") as a, open(os.path.join(tmp, "p", "customers.csv"), "rb") as b:
                self.assertEqual(a.read(), b.read())


class Colour(unittest.TestCase):
    def test_labels_are_coloured_only_on_a_terminal(self):
        code, shown = run_on_terminal("zzz")
        self.assertEqual(code, 2)
        self.assertTrue(shown.startswith(ESC_RED + "unknown command zzz\n"), shown)
        # Nothing but the label is painted.
        self.assertEqual(shown.count("\x1b["), 2)
        _, _, piped = run("zzz")
        self.assertNotIn("\x1b[", piped)

    def test_colour_turned_off_and_back_on(self):
        cases = [
            ([], {"NO_COLOR": "1"}, False),
            ([], {"NO_COLOR": ""}, True),  # set but empty does not count
            (["--no-color"], {}, False),
            (["--no-color=false"], {}, True),
            (["--no-color=0"], {}, True),
            (["--no-color=true"], {}, False),
            (["--no-color", "--no-color=False"], {}, True),
            (["--no-color=false"], {"NO_COLOR": "yes"}, False),
        ]
        for flags, env, coloured in cases:
            _, shown = run_on_terminal(*flags, "zzz", env=env)
            self.assertEqual(shown.startswith(ESC_RED), coloured, (flags, env, shown))
        # The scan covers the command's own arguments too.
        _, shown = run_on_terminal("verify", "--no-color", "--bogus")
        self.assertTrue(shown.startswith("error: --bogus is not a flag of verify"), shown)


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
