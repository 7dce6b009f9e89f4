"""Reads CSV files written by the format tests with two outside readers and compares each
with the rows the test meant to write.

Usage: read_back.py python|sqlite EXPECTED.json

EXPECTED.json is a list of {"file", "delimiter", "rows"}; rows holds the header first. With
"python" each file is read by the csv module and must give the rows exactly. With "sqlite"
each file is imported by the sqlite3 shell (.import --csv, header as column names) into a
fresh database, which must then hold the same rows, read back by Python's sqlite3 module.
Exits 0 when every file matched; otherwise prints what differed and exits 1.
"""
import csv
import json
import os
import sqlite3
import subprocess
import sys
import tempfile


def by_python(case):
    with open(case["file"], newline="", encoding="utf-8") as f:
        got = list(csv.reader(f, delimiter=case["delimiter"], strict=True))
    return got == case["rows"], got


def by_sqlite(case):
    with tempfile.TemporaryDirectory() as where:
        db = os.path.join(where, "t.db")
        if case["delimiter"] == ",":
            commands = [f".import --csv {case['file']} t"]
        else:
            commands = [".mode csv", f".separator \"{case['delimiter']}\"",
                        f".import {case['file']} t"]
        run = subprocess.run(["sqlite3", "-bail", db], input="\n".join(commands) + "\n",
                             capture_output=True, text=True)
        if run.returncode != 0 or run.stderr:
            return False, run.stderr
        con = sqlite3.connect(db)
        header = [d[1] for d in con.execute("PRAGMA table_info(t)")]
        body = [list(r) for r in con.execute("SELECT * FROM t ORDER BY rowid")]
        con.close()
    got = [header] + body
    return got == case["rows"], got


def main():
    reader = {"python": by_python, "sqlite": by_sqlite}[sys.argv[1]]
    with open(sys.argv[2], encoding="utf-8") as f:
        cases = json.load(f)
    failed = False
    for case in cases:
        ok, got = reader(case)
        if not ok:
            failed = True
            print(f"{case['file']}: read {got!r}, wanted {case['rows']!r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
