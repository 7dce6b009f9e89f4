"""Every valid recipe fixture is also valid YAML for PyYAML, a reader independent of the tool's.

Run with the fixture folder as the only argument; exits 1 naming each file PyYAML refuses or
reads as something other than a recipe mapping with entities.
"""
import pathlib
import sys

import yaml

Loader = getattr(yaml, "CSafeLoader", yaml.SafeLoader)


def main(folder):
    failed = 0
    files = sorted(pathlib.Path(folder).glob("*.yaml"))
    if not files:
        print("no recipe fixtures in", folder)
        return 1
    for path in files:
        try:
            with open(path, encoding="utf-8") as f:
                data = yaml.load(f, Loader=Loader)
        except yaml.YAMLError as e:
            print(f"{path.name}: PyYAML refuses it: {e}")
            failed += 1
            continue
        if not isinstance(data, dict) or not isinstance(data.get("entities"), dict) or data.get("version") != "0.1":
            print(f"{path.name}: PyYAML does not read a recipe mapping with version 0.1 and entities")
            failed += 1
    print(f"{len(files) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
