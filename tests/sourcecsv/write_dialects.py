"""Writes the same awkward rows as CSV in several ways, then reads each file back with the csv
module, so that the source reader can be held to what Python reads.

Usage: write_dialects.py INPUT

INPUT holds one line: the directory to write into. Files written: excel (CRLF line ends),
excel-tab, unix (every field quoted, LF), excel with a UTF-8 byte order mark, excel with ";"
as delimiter, one column with empty values, and the rows exported by the sqlite3 shell in its
csv mode. For each file this prints "FILE <path> <delimiter as hex>", then one line per row
as Python's csv module reads it: every field as hex, fields joined by ",", "-" for an empty
field.
"""
import csv
import os
import sqlite3
import subprocess
import sys

HEADER = ["id", "name", "note", "city"]
ROWS = [
    ["1", "plain", "nothing odd", "Kraków"],
    ["2", 'with "quotes"', '"', '""'],
    ["3", "a,b", "semi;colon", "tab\there"],
    ["4", "cr\rinside", "lf\ninside", "crlf\r\ninside"],
    ["5", "", "", ""],
    ["6", "zażółć gęślą jaźń", "→§←", " lead and trail "],
    ["7", "日本語", "emoji 🦊", "ends with newline\n"],
]


def hexed(field):
    return field.encode("utf-8").hex() or "-"


def write(path, rows, encoding="utf-8", **dialect):
    with open(path, "w", newline="", encoding=encoding) as f:
        csv.writer(f, **dialect).writerows(rows)


def sqlite_export(where):
    db = os.path.join(where, "rows.db")
    con = sqlite3.connect(db)
    con.execute("CREATE TABLE t (%s)" % ", ".join(HEADER))
    con.executemany("INSERT INTO t VALUES (?, ?, ?, ?)", ROWS)
    con.commit()
    con.close()
    out = subprocess.run(["sqlite3", "-csv", "-header", db, "SELECT * FROM t ORDER BY rowid"],
                         capture_output=True, check=True).stdout
    path = os.path.join(where, "sqlite.csv")
    with open(path, "wb") as f:
        f.write(out)
    return path


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        where = f.read().strip()
    rows = [HEADER] + ROWS
    files = []

    path = os.path.join(where, "excel.csv")
    write(path, rows, dialect="excel")
    files.append((path, ",", "utf-8"))
    path = os.path.join(where, "excel_tab.csv")
    write(path, rows, dialect="excel-tab")
    files.append((path, "\t", "utf-8"))
    path = os.path.join(where, "unix.csv")
    write(path, rows, dialect="unix")
    files.append((path, ",", "utf-8"))
    path = os.path.join(where, "marked.csv")
    write(path, rows, encoding="utf-8-sig", dialect="excel", quoting=csv.QUOTE_NONNUMERIC)
    files.append((path, ",", "utf-8-sig"))
    path = os.path.join(where, "semicolons.csv")
    write(path, rows, dialect="excel", delimiter=";")
    files.append((path, ";", "utf-8"))
    path = os.path.join(where, "one_column.csv")
    write(path, [["value"], ["a"], [""], ["b"], [""]], dialect="excel")
    files.append((path, ",", "utf-8"))
    files.append((sqlite_export(where), ",", "utf-8"))

    for path, delimiter, encoding in files:
        print("FILE", path, delimiter.encode("utf-8").hex())
        with open(path, newline="", encoding=encoding) as f:
            for row in csv.reader(f, delimiter=delimiter, strict=True):
                print(",".join(hexed(field) for field in row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
