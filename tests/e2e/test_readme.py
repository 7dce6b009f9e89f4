"""The README's commands, run as a reader would run them.

test_readme.py <rvane binary>

Every ```sh block of the README, except those that call make (the set-up itself), runs line by
line in a fresh directory holding a copy of examples/, with rvane standing for the built
binary; each line must end with status 0. Every ```yaml block must be YAML that PyYAML reads,
and every relative link must name a file of the repository.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import yaml

import e2e

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RVANE = None


def blocks(kind):
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    return re.findall(r"^```" + kind + r"\n(.*?)^```", text, flags=re.S | re.M)


class Readme(unittest.TestCase):
    def test_every_command_runs_as_shown(self):
        work = tempfile.mkdtemp(prefix="rvane-readme-")
        try:
            shutil.copytree(os.path.join(ROOT, "examples"), os.path.join(work, "examples"))
            ran = 0
            for block in blocks("sh"):
                if re.search(r"^make\b", block, flags=re.M):
                    continue
                for line in block.splitlines():
                    words = shlex.split(line, comments=True)
                    if not words:
                        continue
                    if words[0] == "rvane":
                        code, _, err = e2e.run(RVANE, *words[1:], cwd=work)
                    elif words[0] == "python3":
                        proc = subprocess.run(["/usr/bin/python3", *words[1:]], cwd=work, capture_output=True,
                                              timeout=120)
                        code, err = proc.returncode, proc.stderr.decode(errors="replace")
                    else:
                        self.fail(f"the README runs {words[0]}, which this test does not know: {line}")
                    self.assertEqual(code, 0, f"{line}\n{err}")
                    ran += 1
            self.assertGreater(ran, 8)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_yaml_blocks_read(self):
        found = blocks("yaml")
        self.assertTrue(found)
        for block in found:
            self.assertIsInstance(yaml.safe_load(block), dict)

    def test_links_name_files(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            links = re.findall(r"\]\(([^)#:]+)\)", f.read())
        self.assertTrue(links)
        for link in links:
            self.assertTrue(os.path.exists(os.path.join(ROOT, link)), link)


    def test_make_run_runs_what_the_readme_says_it_runs(self):
        """The commands of make run are those of the README's walk-through, less the three it names
        as left to try by hand, and after the version report."""
        with open(os.path.join(ROOT, "Makefile"), encoding="utf-8") as f:
            makefile = f.read()
        recipe = re.search(r"^run: .*\n((?:\t.*\n)+)", makefile, re.M).group(1)
        made = [line.strip().replace("./$(BUILD)/rvane", "rvane").replace("/usr/bin/python3", "python3")
                for line in recipe.splitlines()]
        self.assertEqual(made[0], "rvane --version")
        shown = [line for block in blocks("sh") for line in block.splitlines() if line.startswith(("rvane ", "python3 "))]
        by_hand = ["rvane validate examples/shop/recipe.yaml", "rvane quick pesel --count 3 --seed demo",
                   "rvane corrupt --layers L2,L3 --rows 20% --dry-run examples/corrupt/contacts.csv"]
        self.assertEqual(made[1:], [line for line in shown if line not in by_hand])
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = " ".join(f.read().split())
        self.assertIn("`make run` prints `rvane --version` and then runs each command of this section and the next "
                      "but three, which are here to try by hand: `rvane validate`, `rvane quick pesel` and the "
                      "`--dry-run` of `rvane corrupt`.", readme)


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]], verbosity=2)
