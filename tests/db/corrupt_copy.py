#!/usr/bin/python3
"""corrupt over a CSV file a database wrote.

corrupt_copy.py <rvane binary>

The people of the corrupt end-to-end test are loaded into a private PostgreSQL server and
written back out by the server itself, COPY ... TO ... WITH (FORMAT csv, HEADER); that file is
damaged and checked as every other source of those records is: the copy read back by Python's
csv module, every applied defect's value_after in its cell, the source unchanged, verify 0.

The server also reads a copy back: an empty text the source wrote "" stays an empty text and
an empty field stays NULL, so a copy of a file with NOT NULL text columns still loads.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import test_corrupt  # noqa: E402
from dialect_roundtrip import dq, give, postgresql_server, server_user  # noqa: E402


class PostgresqlCopy(test_corrupt.Damaging, unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rvane-corrupt-copy-")
        os.chmod(self.work, 0o755)
        self.rows = test_corrupt.people()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_copy_to_a_file(self):
        server = os.path.join(self.work, "server")
        os.mkdir(server)
        exported = os.path.join(self.work, "exported")
        os.mkdir(exported)
        give(server_user(), exported)
        path = os.path.join(exported, "people.csv")
        header = self.rows[0]
        values = ",\n".join("(" + ", ".join("'" + v.replace("'", "''") + "'" for v in row) + ")"
                            for row in self.rows[1:])
        script = (f"CREATE TABLE people ({', '.join(dq(h) + ' text' for h in header)});\n"
                  f"INSERT INTO people VALUES\n{values};\n"
                  f"COPY (SELECT * FROM people ORDER BY {dq('id')}::int) TO '{path}' WITH (FORMAT csv, HEADER);\n")
        with postgresql_server(server) as psql:
            loaded = subprocess.run(psql, input=script.encode(), capture_output=True)
            self.assertEqual(loaded.returncode, 0, loaded.stderr.decode())
        self.damaged(path)


class PostgresqlLoadsTheCopy(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="rvane-corrupt-load-")
        os.chmod(self.work, 0o755)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def test_empty_texts_and_missing_values_load_as_they_were(self):
        # A timetable's headsigns: empty texts written "", a missing platform written as nothing,
        # and an empty line at the end that is no record.
        source, copy = self.copied("stops.csv", 'id,headsign,platform\n1,"",\n2,North,3\n3,"",""\n\n')
        script = ("CREATE TABLE stops (id int, headsign text NOT NULL, platform text);\n"
                  f"COPY stops FROM '{copy}' WITH (FORMAT csv, HEADER);\n"
                  "SELECT id, quote_nullable(headsign), quote_nullable(platform) FROM stops ORDER BY id;\n")
        self.assertEqual(self.loaded(script), ["1|''|NULL", "2|'North'|'3'", "3|''|''"])

    def copied(self, name, text):
        """The source written as text and the path of its undamaged copy, made by corrupt."""
        source = os.path.join(self.work, name)
        with open(source, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        out = os.path.join(self.work, "out")
        code, _, err = test_corrupt.run("corrupt", "--layers", "L2", "--rows", "0%", "--out", out, source)
        self.assertEqual(code, 0, err)
        return source, os.path.join(out, os.path.splitext(name)[0] + ".corrupted.csv")

    def loaded(self, script):
        """What psql prints for the script, run by a private server that may read the work folder."""
        server = os.path.join(self.work, "server")
        os.mkdir(server)
        give(server_user(), self.work)
        give(server_user(), os.path.join(self.work, "out"))
        with postgresql_server(server) as psql:
            done = subprocess.run(psql + ["-A", "-t", "-F", "|"], input=script.encode(), capture_output=True)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return done.stdout.decode().split()

    def test_a_file_of_one_column_loads_from_the_copy_as_from_the_source(self):
        # One column: an empty line is a record, which the server reads as NULL, and "" is an
        # empty text. The copy must give the server the same rows as the source does.
        source, copy = self.copied("notes.csv", 'note\nfirst\n\n""\nlast\n\n')
        script = ""
        for table, path in (("source", source), ("copy", copy)):
            script += (f"CREATE TABLE {table} (n serial, note text);\n"
                       f"COPY {table} (note) FROM '{path}' WITH (FORMAT csv, HEADER);\n"
                       f"SELECT quote_nullable(note) FROM {table} ORDER BY n;\n")
        rows = ["'first'", "NULL", "''", "'last'", "NULL"]
        self.assertEqual(self.loaded(script), rows + rows)


if __name__ == "__main__":
    test_corrupt.RVANE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]], verbosity=2)
