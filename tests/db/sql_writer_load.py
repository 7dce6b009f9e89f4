#!/usr/bin/python3
"""Loads datasets written by the SQL writer into a real database and reads them back.

sql_writer_load.py <sqlite|postgresql|mysql> <sql_writer_script binary>

The sql_writer_script program writes a hand-built dataset (keys holding quotes, backslashes
and line breaks, a key of two fields, a chain of parents, every shape, nullable and unique
columns, hostile texts, the longest names the database takes) twice: with create_tables into
one shared script, and without it into one file per table, for which this script creates the
tables itself. Each runs in a fresh database of a private server. Then, for every table: the
row count, every value (NULL kept apart from the empty text) equal to what was written as the
database should hold it (valid UTF-8, each run of broken bytes one U+FFFD, and NUL as U+FFFD on
PostgreSQL), and the primary and foreign keys enforced: a copied row and a row naming a
parent that does not exist are both refused. Any failure to start a server fails the test with
the reason.
"""

import json
import os
import sqlite3
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dialect_roundtrip import bq, database_main, dq, expected, mariadb_server, postgresql_server, run  # noqa: E402

NUMERIC = ("integer", "bigint", "decimal")


def loaded(result, what):
    # PostgreSQL tells of what it notices on the error channel; only the exit status counts.
    if result.returncode != 0:
        sys.stderr.buffer.write(result.stdout[-4000:] + result.stderr[-4000:])
        raise SystemExit(f"FAIL: {what} exited with {result.returncode}")


TRANSACTION = (b"BEGIN;", b"START TRANSACTION;", b"BEGIN TRANSACTION;", b"COMMIT;", b"COMMIT TRANSACTION;")


def write(tool, database, mode, layout, work):
    out = os.path.join(work, f"{mode}-{layout}")
    os.makedirs(out)
    os.chmod(out, 0o755)
    loaded(run([tool, database, mode, layout, out]), f"sql_writer_script {mode} {layout}")
    with open(os.path.join(out, "expect.json"), encoding="utf-8") as f:
        expect = json.load(f)
    files = [os.path.join(out, name) for name in expect["files"]]
    for path in files:
        os.chmod(path, 0o644)
        with open(path, "rb") as f:
            body = f.read()
        if b"\x00" in body or b"\r" in body or b"\x1a" in body:
            raise SystemExit(f"FAIL: {path} carries a raw NUL, carriage return or 0x1A")
        if mode == "plain":
            # Without CREATE TABLE every statement stands on one line of its own, whatever its
            # values hold: a line is an opening statement, the transaction's begin or commit,
            # an INSERT, a GO, or empty.
            for line in body.split(b"\n"):
                if line and line not in TRANSACTION and line != b"GO" and not line.startswith(b"SET ") and not (
                        line.startswith(b"INSERT INTO ") and line.endswith(b");")):
                    raise SystemExit(f"FAIL: {path} has a line that is no whole statement: "
                                     f"{line[:80]!r}")
    return expect, files


def own_tables(database, expect):
    """The CREATE TABLE statements of a user who loads the rows into tables of their own:
    text columns, the same keys."""
    quote = bq if database == "mysql" else dq
    statements = []
    for t in expect["tables"]:
        keyed = set(t["key"]) | set(t["unique"])
        lines = []
        columns = list(t["columns"]) + ([t["parent"]] if t["parent"] else [])
        for c in columns:
            is_key = c in keyed or c == t["parent"]
            if database == "mysql":
                kind = ("varchar(255)" if is_key else "longtext") + " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"
            else:
                kind = "text"
            lines.append(f"{quote(c)} {kind}" + (" NOT NULL" if c in t["key"] else ""))
        if t["key"]:
            lines.append("PRIMARY KEY (" + ", ".join(quote(k) for k in t["key"]) + ")")
        for u in t["unique"]:
            lines.append(f"UNIQUE ({quote(u)})")
        if t["parent"]:
            lines.append(f"FOREIGN KEY ({quote(t['parent'])}) REFERENCES {quote(t['parent'])} "
                         f"({quote(t['parent_key'])})")
        statements.append(f"CREATE TABLE {quote(t['name'])} (" + ", ".join(lines) + ");")
    return "\n".join(statements) + "\n"


def want_rows(database, t):
    rows = []
    for r in t["rows"]:
        rows.append(tuple(None if v is None else expected(database, bytes.fromhex(v)) for v in r))
    return rows


def normal(database, mode, t, row):
    """SQLite keeps the numbers of a numeric column as numbers, which come back in their own
    form (12.5 for 12.50): those are compared as numbers there."""
    if database != "sqlite" or mode != "create":
        return row
    types = list(t["types"]) + ([""] if t["parent"] else [])
    return tuple(str(Decimal(v.decode()).normalize()).encode() if v is not None and kind in NUMERIC
                 else v for kind, v in zip(types, row))


def compare(database, mode, expect, read):
    """read(table) gives the table's rows as tuples of bytes or None, in column order with the
    parent column last."""
    failures = 0
    for t in expect["tables"]:
        want = [normal(database, mode, t, r) for r in want_rows(database, t)]
        got = [normal(database, mode, t, r) for r in read(t)]
        if len(got) != len(want):
            failures += 1
            print(f"{t['name'][:40]}: {len(got)} rows read back, {len(want)} written")
            continue
        key = lambda row: [b"" if v is None else v for v in row]  # noqa: E731
        want.sort(key=key)
        got.sort(key=key)
        for w, g in zip(want, got):
            if w != g:
                failures += 1
                print(f"{t['name'][:40]}: want {[v[:40] if v else v for v in w]}")
                print(f"{' ' * min(len(t['name']), 40)}  got  {[v[:40] if v else v for v in g]}")
                break
    if failures:
        raise SystemExit(f"FAIL: {failures} tables came back changed from {database} ({mode})")
    total = sum(len(t["rows"]) for t in expect["tables"])
    print(f"{database} ({mode}): {len(expect['tables'])} tables, {total} rows read back as written")


def refused(result, what):
    if result.returncode == 0:
        raise SystemExit(f"FAIL: the database took {what}")


def copy_row(quote, t):
    columns = ", ".join(quote(c) for c in t["columns"] + ([t["parent"]] if t["parent"] else []))
    name = quote(t["name"])
    return f"INSERT INTO {name} ({columns}) SELECT {columns} FROM {name} LIMIT 1;"


def orphan(quote, t):
    return f"UPDATE {quote(t['name'])} SET {quote(t['parent'])} = 'no such parent';"


def check_keys(expect, quote, execute):
    """execute(sql) runs one statement in the loaded database and gives the process result."""
    for t in expect["tables"]:
        if t["key"] and t["rows"]:
            refused(execute(copy_row(quote, t)), f"a second row with the key of {t['name'][:40]}")
        if t["parent"] and t["rows"]:
            refused(execute(orphan(quote, t)), f"a row of {t['name']} naming no {t['parent']}")


def sqlite_rows(db, t):
    conn = sqlite3.connect(db)
    columns = t["columns"] + ([t["parent"]] if t["parent"] else [])
    select = ", ".join(f"CASE WHEN {dq(c)} IS NULL THEN NULL ELSE hex({dq(c)}) END" for c in columns)
    rows = conn.execute(f"SELECT {select} FROM {dq(t['name'])}").fetchall()
    conn.close()
    return [tuple(None if v is None else bytes.fromhex(v) for v in r) for r in rows]


def test_sqlite(tool, work):
    for mode, layout in (("create", "shared"), ("plain", "per-table")):
        expect, files = write(tool, "sqlite", mode, layout, work)
        db = os.path.join(work, f"{mode}.sqlite")
        shell = ["sqlite3", "-bail", db]
        if mode == "plain":
            loaded(run(shell, input=own_tables("sqlite", expect).encode()), "sqlite3 making tables")
        for path in files:
            with open(path, "rb") as f:
                # The foreign keys are checked as the rows arrive, as the other databases do.
                loaded(run(shell, input=b"PRAGMA foreign_keys = ON;\n" + f.read()), f"sqlite3 {path}")
        compare("sqlite", mode, expect, lambda t: sqlite_rows(db, t))
        conn = sqlite3.connect(db)
        broken = conn.execute("PRAGMA foreign_key_check").fetchall()
        conn.close()
        if broken:
            raise SystemExit(f"FAIL: sqlite finds rows naming no parent: {broken[:5]}")

        def execute(sql):
            return run(shell, input=b"PRAGMA foreign_keys = ON;\n" + sql.encode())

        check_keys(expect, dq, execute)


def pg_rows(psql, t):
    columns = t["columns"] + ([t["parent"]] if t["parent"] else [])
    select = ", ".join(
        f"coalesce(encode(convert_to({dq(c)}::text, 'UTF8'), 'hex'), 'NULL')" for c in columns)
    read = run(psql + ["-A", "-t", "-F", "|", "-c", f"SELECT {select} FROM {dq(t['name'])}"])
    loaded(read, "psql reading back")
    rows = []
    for line in read.stdout.decode().splitlines():
        rows.append(tuple(None if v == "NULL" else bytes.fromhex(v) for v in line.split("|")))
    return rows


def test_postgresql(tool, work):
    with postgresql_server(work) as psql:
        for mode, layout in (("create", "shared"), ("plain", "per-table")):
            expect, files = write(tool, "postgresql", mode, layout, work)
            loaded(run(psql + ["-c", f"CREATE DATABASE load_{mode}"]), "psql creating a database")
            at = psql.index("-d")
            db = psql[:at + 1] + [f"load_{mode}"] + psql[at + 2:]
            if mode == "plain":
                loaded(run(db, input=own_tables("postgresql", expect).encode()), "psql making tables")
            for path in files:
                loaded(run(db + ["-f", path]), f"psql loading {path}")
            compare("postgresql", mode, expect, lambda t: pg_rows(db, t))
            check_keys(expect, dq, lambda sql: run(db + ["-c", sql]))


def mysql_rows(client, t):
    columns = t["columns"] + ([t["parent"]] if t["parent"] else [])
    select = ", ".join(
        f"coalesce(hex(cast({bq(c)} AS char character set utf8mb4)), 'NULL')" for c in columns)
    read = run(client + ["-N", "-B", "-e", f"SELECT {select} FROM {bq(t['name'])}"])
    loaded(read, "mariadb reading back")
    rows = []
    for line in read.stdout.decode().splitlines():
        rows.append(tuple(None if v == "NULL" else bytes.fromhex(v) for v in line.split("\t")))
    return rows


def test_mysql(tool, work):
    # NO_BACKSLASH_ESCAPES among the server's modes: the script's opening has to take it out.
    with mariadb_server(work, "STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION") as client:
        client = client + ["--default-character-set=utf8mb4"]
        for mode, layout in (("create", "shared"), ("plain", "per-table")):
            expect, files = write(tool, "mysql", mode, layout, work)
            loaded(run(client + ["-e", f"CREATE DATABASE load_{mode}"]), "mariadb creating a database")
            db = client + ["-D", f"load_{mode}"]
            if mode == "plain":
                loaded(run(db, input=own_tables("mysql", expect).encode()), "mariadb making tables")
            for path in files:
                with open(path, "rb") as f:
                    loaded(run(db, stdin=f), f"mariadb loading {path}")
            compare("mysql", mode, expect, lambda t: mysql_rows(db, t))
            check_keys(expect, bq, lambda sql: run(db + ["-e", sql]))


def main():
    database_main("sql_writer_load.py", "sql_writer_script", "rvane-sqlwriter-",
                  {"sqlite": test_sqlite, "postgresql": test_postgresql, "mysql": test_mysql})


if __name__ == "__main__":
    main()
