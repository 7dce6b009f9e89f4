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
        # Why a name of more than 63 bytes is refused before writing: the server takes it and
        # keeps it cut, so the column is not found under the recipe's name.
        cut = "c" * 63
        made = run(psql + ["-c", f'CREATE TABLE cut ("{cut}1" int)'])
        loaded(made, "psql creating a table with a long column name")
        kept = run(psql + ["-A", "-t", "-c", "SELECT column_name FROM information_schema.columns "
                           "WHERE table_name = 'cut'"])
        loaded(kept, "psql reading the column name")
        if kept.stdout.decode().strip() != cut:
            raise SystemExit(f"FAIL: PostgreSQL kept the 64-byte name as {kept.stdout!r}")
        # Why an empty name is refused in the recipe.
        empty = run(psql + ["-c", 'CREATE TABLE "" ("" int)'])
        if empty.returncode == 0 or b"zero-length delimited identifier" not in empty.stderr:
            raise SystemExit("FAIL: PostgreSQL took an empty name")
        # The index limit the writer holds a key to: the widest value of the 673-character key
        # column (4 bytes a character, none of them repeating) goes in; one character more,
        # in a column wide enough to take it, makes an entry the index refuses.
        wide = "".join(chr(0x10000 + (i * 7919) % 0xF0000) for i in range(674))
        table = 'customer\'s "list"'.replace('"', '""')
        fits = run(psql + ["-c", f'INSERT INTO "{table}" (id, code) VALUES (\'wide\', \'{wide[:673]}\')'])
        loaded(fits, "psql inserting a key of 2692 bytes")
        loaded(run(psql + ["-c", "CREATE TABLE wider (code varchar(674) UNIQUE)"]), "psql")
        over = run(psql + ["-c", f"INSERT INTO wider VALUES ('{wide}')"])
        if over.returncode == 0 or b"index row size" not in over.stderr:
            raise SystemExit("FAIL: PostgreSQL took an index entry of 2712 bytes: "
                             + over.stderr.decode(errors="replace")[-300:])
        print("postgresql: keeps a 64-byte name cut, refuses an empty one, indexes a key of "
              "2692 bytes and refuses one of 2696")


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

        def refuses(sql, said, what):
            done = run(client + ["-D", "typing", "-e", sql])
            if done.returncode == 0 or said not in done.stderr:
                raise SystemExit(f"FAIL: MariaDB took {what}: {done.stderr[-300:]!r}")

        # Names are counted in characters: 64 of two bytes each are taken, 65 are not.
        polish = "\u0142" * 64
        loaded(run(client + ["-D", "typing", "-e", f"CREATE TABLE `{polish}` (`{polish}` int)"]),
               "mariadb creating a table of a 64-character name")
        refuses(f"CREATE TABLE `{polish}a` (a int)", b"Incorrect table name", "a name of 65 characters")
        refuses("CREATE TABLE `` (a int)", b"Incorrect table name", "an empty name")
        # Why keys apart only in trailing spaces are refused: utf8mb4_bin pads them equal.
        loaded(run(client + ["-D", "typing", "-e", "CREATE TABLE padded (k varchar(10) COLLATE "
                             "utf8mb4_bin PRIMARY KEY) DEFAULT CHARSET=utf8mb4; "
                             "INSERT INTO padded VALUES ('x')"]), "mariadb making a padded key")
        refuses("INSERT INTO padded VALUES ('x ')", b"Duplicate entry", "'x ' beside the key 'x'")
        # Why a listed value past 255 characters is refused for a key typed varchar(255).
        refuses(f"INSERT INTO `customer's \"list\"` (id, code) VALUES ('{'k' * 256}', 'c')",
                b"Data too long", "a key of 256 characters in a varchar(255)")
        print("mysql: takes names of 64 characters and refuses 65, takes 'x ' for the key 'x', "
              "refuses 256 characters in a key typed varchar(255)")


def main():
    database_main("typing_tables.py", "typing_script", "rvane-typing-",
                  {"sqlite": test_sqlite, "postgresql": test_postgresql, "mysql": test_mysql})


if __name__ == "__main__":
    main()
