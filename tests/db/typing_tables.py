#!/usr/bin/python3
"""Has a real database take the CREATE TABLE statements of one dialect.

typing_tables.py <sqlite|postgresql|mysql> <typing_script binary>

The typing_script program writes a few awkward tables (names at and past the limits, a
composite key, unique columns, a parent and child, every shape); the script runs in a private
server started for the test, and every table must then exist in the database.
The servers are started as in dialect_roundtrip.py, whose helpers this borrows.
"""

import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dialect_roundtrip import database_main, mariadb_server, postgresql_server, run  # noqa: E402


def loaded(result, what):
    # PostgreSQL tells of the names it cuts on the error channel; only the exit status counts.
    if result.returncode != 0:
        sys.stderr.buffer.write(result.stdout[-4000:] + result.stderr[-4000:])
        raise SystemExit(f"FAIL: {what} exited with {result.returncode}")


def write_script(tool, database, work):
    script = os.path.join(work, "tables.sql")
    made = run([tool, database, script])
    loaded(made, "typing_script")
    return script, int(made.stdout.decode().strip())


def expect_tables(database, got, want):
    if got != want:
        raise SystemExit(f"FAIL: {database} holds {got} tables, not {want}")
    print(f"{database}: took all {want} tables")


def test_sqlite(tool, work):
    script, count = write_script(tool, "sqlite", work)
    db = os.path.join(work, "test.sqlite")
    with open(script, "rb") as f:
        loaded(run(["sqlite3", "-bail", db], stdin=f), "sqlite3")
    conn = sqlite3.connect(db)
    got = conn.execute("SELECT count(*) FROM sqlite_master WHERE type = 'table'").fetchone()[0]
    conn.close()
    expect_tables("sqlite", got, count)


def test_postgresql(tool, work):
    with postgresql_server(work) as psql:
        script, count = write_script(tool, "postgresql", work)
        loaded(run(psql + ["-f", script]), "psql loading the script")
        read = run(psql + ["-A", "-t", "-c",
                           "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"])
        loaded(read, "psql counting tables")
        expect_tables("postgresql", int(read.stdout.decode().strip()), count)
        # Why two names cut to one are refused before writing: the server refuses the table.
        cut = "c" * 63
        clash = run(psql + ["-c", f'CREATE TABLE clash ("{cut}1" int, "{cut}2" int)'])
        if clash.returncode == 0 or b"more than once" not in clash.stderr:
            raise SystemExit("FAIL: PostgreSQL took two columns cut to the same name")


def test_mysql(tool, work):
    with mariadb_server(work, "STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION") as client:
        loaded(run(client + ["-e", "CREATE DATABASE typing"]), "mariadb creating a database")
        script, count = write_script(tool, "mysql", work)
        with open(script, "rb") as f:
            loaded(run(client + ["-D", "typing"], stdin=f), "mariadb loading the script")
        read = run(client + ["-N", "-B", "-e", "SELECT count(*) FROM information_schema.tables "
                             "WHERE table_schema = 'typing'"])
        loaded(read, "mariadb counting tables")
        expect_tables("mysql", int(read.stdout.decode().strip()), count)
        # Why a foreign-key name of 64 bytes is refused before writing: MariaDB refuses it.
        table = "t" * 57
        long_fk = run(client + ["-D", "typing", "-e",
                                f"CREATE TABLE {table} (a varchar(255) COLLATE utf8mb4_bin, "
                                f"FOREIGN KEY (a) REFERENCES `customer's \"list\"` (id))"])
        if long_fk.returncode == 0 or b"Identifier name" not in long_fk.stderr:
            raise SystemExit("FAIL: MariaDB took a foreign-key name of 64 bytes")


def main():
    database_main("typing_tables.py", "typing_script", "rvane-typing-",
                  {"sqlite": test_sqlite, "postgresql": test_postgresql, "mysql": test_mysql})


if __name__ == "__main__":
    main()
