"""The recipe reference holds: each complete recipe in docs/recipe.md is valid and generates,
every fragment is YAML, and every key its tables name is one the tool takes.

Usage: test_docs.py <path to the rvane binary>
"""

import os
import re
import sys
import tempfile
import unittest

import yaml

import e2e

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOC = os.path.join(ROOT, "docs", "recipe.md")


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


if __name__ == "__main__":
    RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])
