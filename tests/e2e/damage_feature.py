"""Generates the damaged ledger of test_damage.py with --manifest gherkin, and beside it the
cells a Gherkin parser has to read back from the feature file: one row for every applied entry
of the JSON manifest that does not expect a warning, in the manifest's order. gherkin/parse.mjs
then reads the feature with the real parser and compares.

Usage: damage_feature.py <path to the rvane binary> <directory>
"""

import json
import os
import shutil
import subprocess
import sys

from test_damage import ledger


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    rvane, directory = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    recipe = os.path.join(directory, "ledger.yaml")
    with open(recipe, "w", encoding="utf-8") as f:
        f.write(ledger(rows="60%"))
    out = os.path.join(directory, "out")
    proc = subprocess.run([rvane, "generate", recipe, "--out", out, "--manifest", "gherkin"],
                          capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        print(proc.stderr, file=sys.stderr)
        return 1
    with open(os.path.join(out, "expectation-manifest.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    rows = [[str(d["location"]["row"]), d["location"]["entity"], d["location"]["field"], d["mutator"],
             d["expectation"]]
            for d in manifest["defects"] if d["applied"] and d["expectation"] != "warning"]
    if not rows:
        print("the run applied nothing a feature file would hold", file=sys.stderr)
        return 1
    with open(os.path.join(directory, "expected.json"), "w", encoding="utf-8") as f:
        json.dump({"header": ["row", "entity", "field", "mutator", "expectation"], "rows": rows}, f,
                  ensure_ascii=False)
    print("%s: %d rows to read back" % (os.path.join(out, "expectation-manifest.feature"), len(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
