#!/usr/bin/env python3
"""Reads the CSV form of an expectation manifest with Python's csv module and compares every
cell with what the manifest held, so the export's quoting is judged by a reader it did not
write. Usage: manifest_csv_oracle.py <export.csv> <expected.json>, where the JSON document is a
list of rows, the header first, each a list of cell texts. Exits 1 with the first difference."""

import csv
import json
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    export, expected_path = sys.argv[1], sys.argv[2]
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    with open(export, "rb") as f:
        raw = f.read()
    if raw and not raw.endswith(b"\n"):
        print(f"{export} does not end with a line feed", file=sys.stderr)
        return 1
    with open(export, newline="", encoding="utf-8", errors="strict") as f:
        rows = list(csv.reader(f, strict=True))
    if len(rows) != len(expected):
        print(f"{export} holds {len(rows)} rows and {len(expected)} were expected", file=sys.stderr)
        return 1
    for number, (got, want) in enumerate(zip(rows, expected), start=1):
        if got != want:
            print(f"row {number} reads {got!r} and was expected as {want!r}", file=sys.stderr)
            return 1
    print(f"{export}: {len(rows)} rows read back as written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
