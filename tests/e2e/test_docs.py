"""The recipe reference holds: each complete recipe in docs/recipe.md is valid and generates,
every fragment is YAML, every key its tables name is one the tool takes, and its table of layers
names every kind of damage the catalog describes and, of those, the ones this build applies.

Usage: test_docs.py <path to the rvane binary>
"""

import json
import os
import re
import sys
import tempfile
import unittest

import yaml

import e2e

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOC = os.path.join(ROOT, "docs", "recipe.md")
CATALOG = os.path.join(ROOT, "data", "catalog.yaml")


def blocks():
    with open(DOC, encoding="utf-8") as f:
        return re.findall(r"```yaml\n(.*?)```", f.read(), re.S)


class RecipeReference(unittest.TestCase):
    def test_complete_recipes_validate_and_generate(self):
        complete = [b for b in blocks() if b.startswith('version: "0.1"')]
        self.assertTrue(complete)
        with tempfile.TemporaryDirectory() as tmp:
            for i, text in enumerate(complete):
                path = os.path.join(tmp, f"recipe{i}.yaml")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                code, out, err = e2e.run(RVANE, "validate", path)
                self.assertEqual(code, 0, err)
                code, out, err = e2e.run(RVANE, "generate", "--out", os.path.join(tmp, f"out{i}"), path)
                self.assertEqual(code, 0, err)

    def test_what_the_output_and_the_name_are_said_to_hold(self):
        """JSON writes every value as a string and an empty one as "", SQL an empty one as NULL;
        the name is in the manifest of a damage run and in neither the run note nor the data."""
        text = ('version: "0.1"\nname: nightly-shop\nentities:\n  t:\n    count: 2\n    fields:\n'
                "      a: { type: integer }\n      b: { type: integer, empty: 100% }\n")
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "r.yaml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            code, _, err = e2e.run(RVANE, "generate", "--format", "json", "--out", os.path.join(tmp, "j"), path)
            self.assertEqual(code, 0, err)
            with open(os.path.join(tmp, "j", "dataset.json"), encoding="utf-8") as f:
                rows = json.load(f)["t"]
            self.assertTrue(all(isinstance(r["a"], str) and r["a"].isdigit() and r["b"] == "" for r in rows), rows)
            code, _, err = e2e.run(RVANE, "generate", "--format", "sql", "--dialect", "sqlite", "--out",
                                   os.path.join(tmp, "s"), path)
            self.assertEqual(code, 0, err)
            with open(os.path.join(tmp, "s", "dataset.sql"), encoding="utf-8") as f:
                inserts = [l for l in f if l.startswith("INSERT")]
            self.assertEqual(len(inserts), 2)
            self.assertTrue(all(l.rstrip().endswith(", NULL);") for l in inserts), inserts)
            for name in os.listdir(os.path.join(tmp, "s")):
                with open(os.path.join(tmp, "s", name), encoding="utf-8") as f:
                    self.assertNotIn("nightly-shop", f.read(), name)
            with open(path, "a", encoding="utf-8") as f:
                f.write('policy:\n  layers: [L2]\n  rows: "100%"\n')
            code, _, err = e2e.run(RVANE, "generate", "--out", os.path.join(tmp, "d"), path)
            self.assertEqual(code, 0, err)
            with open(os.path.join(tmp, "d", "expectation-manifest.json"), encoding="utf-8") as f:
                self.assertIn("nightly-shop", f.read())
            with open(os.path.join(tmp, "d", "run-note.json"), encoding="utf-8") as f:
                self.assertNotIn("nightly-shop", f.read())

    def test_every_fragment_is_yaml(self):
        for text in blocks():
            self.assertIsInstance(yaml.safe_load(text), dict, text)

    def test_every_key_of_a_fragment_is_taken_inside_a_recipe(self):
        """Each fragment is put where it belongs in a small recipe, which must validate."""
        base = {"version": "0.1", "entities": {"customer": {"count": 3, "primary_key": "id", "fields": {
            "id": {"type": "integer"}}}}}
        person = {"count": 3, "fields": {
            "born": {"generator": "birth_date"}, "sex": {"generator": "gender"}, "pesel": {"generator": "pesel"},
            "first": {"generator": "first_name"}, "last": {"generator": "last_name"}, "email": {"generator": "email"},
            "id": {"type": "integer"}}}
        with tempfile.TemporaryDirectory() as tmp:
            for i, text in enumerate(blocks()):
                fragment = yaml.safe_load(text)
                if "version" in fragment:
                    continue
                recipe = {**base, "entities": {**base["entities"]}}
                if "consistency" in fragment:
                    recipe["entities"]["person"] = {**person, **fragment}
                elif "policy" in fragment:
                    recipe["entities"]["customer"] = {**base["entities"]["customer"], "fields": {
                        "id": {"type": "integer"}, "name": {"generator": "first_name"}}}
                    recipe["policy"] = fragment["policy"]
                else:
                    recipe["entities"].update(fragment)
                    for entity in fragment.values():
                        entity.setdefault("fields", {"n": {"type": "integer"}})
                path = os.path.join(tmp, f"fragment{i}.yaml")
                with open(path, "w", encoding="utf-8") as f:
                    yaml.safe_dump(recipe, f)
                code, _, err = e2e.run(RVANE, "validate", path)
                self.assertEqual(code, 0, text + err)


def layer_rows():
    """The rows of the table of layers: {layer: (kinds, applied)}, each a list of identifiers."""
    with open(DOC, encoding="utf-8") as f:
        section = f.read().split("### The layers", 1)[1]
    rows = {}
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 6 or not cells[0].startswith("`"):
            continue
        named = [re.findall(r"`([^`]+)`", c) for c in cells[:4]]
        rows[named[0][0]] = (named[2], named[3])
    return rows


def implemented(tmp, layers):
    """The kinds this build applies, by what its manifest says of each: a run at 100 % with up to
    three defects a row, over more rows than the walk has kinds, orders every kind at least once."""
    recipe = os.path.join(tmp, "every-kind.yaml")
    with open(recipe, "w", encoding="utf-8") as f:
        yaml.safe_dump({"version": "0.1", "entities": {"t": {"count": 60, "fields": {"n": {"type": "integer"}}}},
                        "policy": {"layers": layers, "rows": "100%", "per_row": "any"}}, f)
    code, _, err = e2e.run(RVANE, "generate", "--out", os.path.join(tmp, "out"), recipe)
    if code != 0:
        raise AssertionError(err)
    with open(os.path.join(tmp, "out", "expectation-manifest.json"), encoding="utf-8") as f:
        defects = json.load(f)["defects"]
    return {d["mutator"] for d in defects if d.get("failure_kind") != "unimplemented"}, {d["mutator"] for d in defects}


class Layers(unittest.TestCase):
    def test_the_table_of_layers_is_the_catalog_and_the_registry(self):
        with open(CATALOG, encoding="utf-8") as f:
            entries = yaml.safe_load(f)["mutators"]
        layers = list(dict.fromkeys(e["layer"] for e in entries))
        rows = layer_rows()
        self.assertEqual(list(rows), layers, "one row per layer the catalog describes damage in, in its order")
        with tempfile.TemporaryDirectory() as tmp:
            applied, ordered = implemented(tmp, layers)
        self.assertEqual(ordered, {e["id"] for e in entries})
        for layer, (kinds, said) in rows.items():
            described = [e["id"] for e in entries if e["layer"] == layer]
            self.assertEqual(kinds, described, layer)
            self.assertEqual(said, [k for k in described if k in applied], layer)

    def test_the_policy_names_the_layers_of_the_table_and_sec_is_refused(self):
        with open(DOC, encoding="utf-8") as f:
            key = next(line for line in f if line.startswith("| `layers` |"))
        self.assertEqual(re.findall(r"`(L\d|[A-Z]{3})`", key), list(layer_rows()))
        with tempfile.TemporaryDirectory() as tmp:
            recipe = os.path.join(tmp, "sec.yaml")
            with open(recipe, "w", encoding="utf-8") as f:
                yaml.safe_dump({"version": "0.1", "entities": {"t": {"count": 1, "fields": {"n": {"type": "integer"}}}},
                                "policy": {"layers": ["SEC"]}}, f)
            code, _, err = e2e.run(RVANE, "validate", recipe)
        self.assertNotEqual(code, 0)
        self.assertIn('policy.layers names "SEC", and this build describes no damage in that layer', err)


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
