"""The fuzz gate of CI (scripts/fuzz.sh), run on a fake build whose targets act out what
libFuzzer does: what fails the gate, what is only a note, and what each target is given."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "fuzz.sh")

# A stand-in for a libFuzzer target. It appends the arguments and environment it was given to
# files beside where it was built (the gate runs a copy of it, so it is told that place), then
# does what the file "mode" there says for its name: write a slow unit, crash with a finding,
# or run clean.
STUB = r"""#!/bin/bash
here="@HERE@"
name="@NAME@"
echo "$*" >>"$here/args-$name"
env | sort >"$here/env-$name"
echo "$0" >"$here/argv0-$name"
readlink -f "$0" >"$here/runs-from-$name"
prefix=""
for a in "$@"; do case "$a" in -artifact_prefix=*) prefix="${a#-artifact_prefix=}" ;; esac; done
mode="$(grep "^$name " "$here/mode" | cut -d' ' -f2)"
case "$mode" in
  slow) printf 'slow input' >"${prefix}slow-unit-0123" ;;
  crash) printf 'crashing input' >"${prefix}crash-4567"; echo "==1==ERROR: AddressSanitizer: heap-buffer-overflow"; exit 1 ;;
esac
printf '#100\tDONE   cov: 7 ft: 8 corp: 9/10b lim: 11 exec/s: 12 rss: 13Mb\n'
echo "stat::number_of_executed_units: 100"
"""


def rows():
    """The rows of the gate's table, each split into its words."""
    with open(SCRIPT, encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("targets=(") : text.index("\n)", text.index("targets=("))]
    return [line.split() for line in re.findall(r'^\s*"([^"]*)"', table, re.M)]


def binaries():
    """The target binaries the gate's table names, relative to the build."""
    return sorted({row[1] for row in rows()})


class FuzzGateTest(unittest.TestCase):
    def setUp(self):
        self.build = tempfile.mkdtemp(prefix="rvane-fuzz-gate-")
        self.addCleanup(shutil.rmtree, self.build)
        self.stubs = []
        for binary in binaries():
            path = os.path.join(self.build, binary)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(STUB.replace("@HERE@", os.path.dirname(path)).replace("@NAME@", os.path.basename(path)))
            os.chmod(path, 0o755)
            self.stubs.append(path)

    def gate(self, modes, *flags):
        for path in self.stubs:
            with open(os.path.join(os.path.dirname(path), "mode"), "w", encoding="utf-8") as f:
                f.writelines(f"{name} {mode}\n" for name, mode in modes.items())
        return subprocess.run(["bash", SCRIPT, self.build, *flags], capture_output=True, text=True, timeout=120)

    def beside(self, binary, what):
        with open(os.path.join(os.path.dirname(binary), f"{what}-{os.path.basename(binary)}"), encoding="utf-8") as f:
            return f.read()

    def test_a_slow_input_is_a_note_and_a_crash_a_failure(self):
        slow, crashing = os.path.basename(self.stubs[0]), os.path.basename(self.stubs[1])
        cases = [
            ({}, 0, [], ["FOUND SOMETHING", "note:"]),
            ({slow: "slow"}, 0, [f"note: {slow}: an input of 10 bytes took more than"], ["FOUND SOMETHING"]),
            ({slow: "slow", crashing: "crash"}, 1,
             [f"=== {crashing}: FOUND SOMETHING (exit status 1) ===", "heap-buffer-overflow",
              f"the input crash-4567, 14 bytes"], [f"=== {slow}: FOUND"]),
        ]
        for modes, status, said, unsaid in cases:
            with self.subTest(modes=modes):
                run = self.gate(modes)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                for text in said:
                    self.assertIn(text, run.stdout)
                for text in unsaid:
                    self.assertNotIn(text, run.stdout)

    def test_every_target_gets_a_fixed_seed_and_count_and_the_same_surroundings(self):
        run = self.gate({})
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertRegex(run.stdout, r"nothing found \(100 inputs run; cov: 7 ft: 8 corp: 9/10b lim: 11\)")
        for stub in self.stubs:
            for args in self.beside(stub, "args").splitlines():
                self.assertIn("-seed=1 ", args)
                self.assertRegex(args, r"-runs=\d+ ")
                self.assertNotIn("max_total_time", args)
                # Every path a target is given is relative, so that no clone's place shows.
                self.assertNotIn(self.build, args)
                self.assertNotIn("/tmp", args)
            self.assertEqual(self.beside(stub, "argv0").strip(), "./target")
            # It runs from a copy in its scratch directory, not from the build it was made in.
            self.assertFalse(self.beside(stub, "runs-from").startswith(self.build), self.beside(stub, "runs-from"))
            names = [line.split("=", 1)[0] for line in self.beside(stub, "env").splitlines()]
            self.assertNotIn("HOME", names)
            self.assertIn("TMPDIR=tmp", self.beside(stub, "env").splitlines())

    def test_a_target_with_a_dictionary_is_given_its_copy(self):
        # Each dictionary is one the fuzzer reads: comments, blank lines and quoted words.
        word = re.compile(r'^(\w+=)?"([^"\\]|\\(["\\]|x[0-9a-fA-F]{2}))*"$')
        given = {}
        for name, binary, _, _, dictionary, *corpora in rows():
            self.assertTrue(corpora, name)
            for folder in corpora:
                self.assertTrue(os.listdir(os.path.join(ROOT, folder)), folder)
            if dictionary == "-":
                continue
            given[os.path.basename(binary)] = True
            with open(os.path.join(ROOT, dictionary), encoding="utf-8") as f:
                for line in f.read().splitlines():
                    if line and not line.startswith("#"):
                        self.assertRegex(line, word, dictionary)
        self.assertTrue(given)
        run = self.gate({})
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        for stub in self.stubs:
            args = self.beside(stub, "args").splitlines()
            for line in args:
                if os.path.basename(stub) in given:
                    self.assertIn(" -dict=dictionary ", line)
                else:
                    self.assertNotIn("-dict", line)

    def test_a_person_may_fuzz_for_a_time_or_for_more_inputs(self):
        for flags, wanted in [(["--seconds", "7"], "-max_total_time=7 "), (["--runs", "5"], "-runs=5 ")]:
            with self.subTest(flags=flags):
                run = self.gate({}, *flags)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                for stub in self.stubs:
                    self.assertIn(wanted, self.beside(stub, "args").splitlines()[-1])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
