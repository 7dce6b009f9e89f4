#!/usr/bin/python3
"""Has a real database take the CREATE TABLE statements of one dialect.

typing_tables.py <sqlite|postgresql|mysql> <typing_script binary>

The typing_script program writes a few awkward tables (names at and past the limits, a
composite key, unique columns, a parent and child, every shape); the script runs in a private
server started for the test, and every table must then exist in the database.
The servers are started as in dialect_roundtrip.py, whose helpers this borrows.
"""

import glob
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dialect_roundtrip import as_user, free_port, give, install_mariadb, run, server_user  # noqa: E402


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
    bins = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    if not bins:
        raise SystemExit("FAIL: no PostgreSQL server under /usr/lib/postgresql/*/bin")
    bindir = os.path.dirname(bins[-1])
    user = server_user()
    give(user, work)
    data = os.path.join(work, "data")
    port = str(free_port())
    init = run(as_user(user, [os.path.join(bindir, "initdb"), "-D", data, "-A", "trust",
                              "-U", "postgres", "-E", "UTF8", "--locale=C"]), cwd=work)
    loaded(init, "initdb")
    ctl = [os.path.join(bindir, "pg_ctl"), "-D", data]
    start = run(as_user(user, ctl + ["-l", os.path.join(work, "server.log"), "-o",
                                     f"-k {work} -p {port} -c listen_addresses=''",
                                     "-w", "-t", "60", "start"]), cwd=work)
    loaded(start, "pg_ctl start")
    try:
        script, count = write_script(tool, "postgresql", work)
        psql = ["psql", "-X", "-q", "-h", work, "-p", port, "-U", "postgres", "-d", "postgres",
                "-v", "ON_ERROR_STOP=1"]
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
    finally:
        run(as_user(user, ctl + ["-m", "fast", "-w", "stop"]), cwd=work)


def test_mysql(tool, work):
    import pwd
    user = server_user() or pwd.getpwuid(os.geteuid()).pw_name
    give(user, work)
    data = os.path.join(work, "data")
    sock = os.path.join(work, "sock")
    install = install_mariadb(data, user, work)
    loaded(install, "mariadb-install-db")
    log = os.path.join(work, "server.err")
    server = subprocess.Popen(
        ["mariadbd", "--no-defaults", f"--datadir={data}", f"--socket={sock}",
         "--skip-networking", f"--user={user}", f"--pid-file={os.path.join(work, 'pid')}",
         f"--log-error={log}", "--sql-mode=STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
    client = ["mariadb", "--no-defaults", f"--socket={sock}", "-u", "root"]
    try:
        deadline = time.monotonic() + 60
        while not (os.path.exists(sock) and run(client + ["-e", "SELECT 1"]).returncode == 0):
            if server.poll() is not None:
                raise SystemExit(f"FAIL: mariadbd stopped at once with {server.returncode}")
            if time.monotonic() > deadline:
                raise SystemExit("FAIL: mariadbd did not take connections within 60 seconds")
            time.sleep(0.2)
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
    finally:
        run(["mariadb-admin", "--no-defaults", f"--socket={sock}", "-u", "root", "shutdown"])
        try:
            server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("sqlite", "postgresql", "mysql"):
        raise SystemExit("usage: typing_tables.py <sqlite|postgresql|mysql> <typing_script>")
    database, tool = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix=f"rvane-typing-{database}-")
    os.chmod(work, 0o755)
    try:
        {"sqlite": test_sqlite, "postgresql": test_postgresql, "mysql": test_mysql}[database](
            tool, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
