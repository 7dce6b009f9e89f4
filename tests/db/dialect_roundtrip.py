#!/usr/bin/python3
"""Loads hostile values into a real database through one SQL dialect and reads them back.

dialect_roundtrip.py <sqlite|postgresql|mysql> <dialect_script binary>

The values below go through the dialect's name quoting, literal rule and statement ending
(the dialect_script program), the script runs in a private server started for the test in a
temporary directory (sockets only), and every value is read back as hexadecimal and compared
byte for byte with what the database should hold: the value made valid UTF-8 (each run of
broken bytes as one U+FFFD) and, on PostgreSQL, which cannot hold NUL in a text, NUL as U+FFFD.
Any failure to start a server fails the test with the reason.
"""

import contextlib
import glob
import os
import pwd
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

# A table and columns whose names need quoting: quotes of every kind, spaces, brackets.
TABLE = 'the "odd" `table` [x]'
KEY = "key's `id` łódź"
VALUE = 'value ] "v" [w'

VALUES = [
    b"plain",
    b"",
    b"O'Brien",
    b"''",
    b"'); DROP TABLE x; --",
    b"\\",
    b"C:\\temp\\new",
    b"\\'",
    b"ends in a backslash \\",
    b"\\0\\n\\r\\Z\\x00\\\\",
    b"a\x00b",
    b"\x00",
    b"\x00\x00\\",
    b"a\nb",
    b"\n",
    b"\r\n",
    b"line\n",
    b"\n\n\n",
    b"x\rGO\r\n",
    b"\nGO\n",
    b"a\tb\t",
    b"\x1a",
    b"e\x1aof",
    b"$(x)",
    b"$(",
    b"$$((",
    b"$",
    b"$$dollar$$ $tag$ x $tag$",
    b":foo :'foo' :\"foo\" \\i /etc/passwd \\! echo",
    b"delimiter // /* c */ -- d # e",
    b"E'x' N'y' X'00'",
    "zażółć gęślą jaźń".encode(),
    "日本語テキスト".encode(),
    "\U0001F600 face, e\u0301 combined".encode(),
    "\u2028\u2029\u0085 separators".encode(),
    b"\x7f\x01\x02\x1b\x08 controls",
    b"\xff",
    b"a\xff\xfeb",
    b"\xe2\x82",
    b"\xc0\x80",
    b"\xed\xa0\x80",
    b"\xf4\x90\x80\x80",
    b"\xff\x00\xfe",
    bytes(range(1, 256)),
    bytes(range(0, 256)) * 4,
    b"x" * 200000,
    b"ab\n" * 3000,
    b"\x00" * 2000,
    b"\xe2\x82\xac'\\\n" * 1500,
]


def expected(database, raw):
    """What the database should hold for raw, worked out apart from the C++ rules."""
    escaped = raw.decode("utf-8", "surrogateescape")
    out, in_run = [], False
    for ch in escaped:
        if "\udc80" <= ch <= "\udcff":
            if not in_run:
                out.append("\ufffd")
            in_run = True
        else:
            out.append(ch)
            in_run = False
    text = "".join(out)
    if database == "postgresql":
        text = text.replace("\x00", "\ufffd")
    return text.encode("utf-8")


def run(args, **kw):
    kw.setdefault("capture_output", True)
    kw.setdefault("timeout", 120)
    return subprocess.run(args, **kw)


def install_mariadb(data, user, work):
    """Makes a MariaDB data directory. Its bootstrap has been seen to fail once on a loaded
    machine and pass when run again, so it gets three tries on a fresh directory each."""
    for attempt in range(3):
        shutil.rmtree(data, ignore_errors=True)
        install = run(["mariadb-install-db", "--no-defaults", f"--datadir={data}", f"--user={user}",
                       "--auth-root-authentication-method=normal", "--skip-test-db"], cwd=work)
        if install.returncode == 0:
            return install
        time.sleep(1 + attempt)
    return install


def check(result, what):
    if result.returncode != 0:
        sys.stdout.buffer.write(result.stdout[-4000:] if isinstance(result.stdout, bytes) else b"")
        sys.stderr.buffer.write(result.stderr[-4000:] if isinstance(result.stderr, bytes) else b"")
        raise SystemExit(f"FAIL: {what} exited with {result.returncode}")
    if result.stderr and result.stderr.strip():
        sys.stderr.buffer.write(result.stderr[-4000:])
        raise SystemExit(f"FAIL: {what} wrote to its error channel")


def write_script(tool, database, work, value_type):
    source = os.path.join(work, "values.hex")
    with open(source, "w") as f:
        for line in [TABLE.encode(), KEY.encode(), VALUE.encode()] + VALUES:
            f.write(line.hex() + "\n")
    script = os.path.join(work, "load.sql")
    check(run([tool, database, source, script, value_type]), "dialect_script")
    with open(script, "rb") as f:
        body = f.read()
    # The promise the literal rules make: one statement a line, whatever a value holds.
    statements = body.count(b";\n")
    if statements != len(body.split(b"\n")) - 1 or b"\x00" in body or b"\r" in body:
        raise SystemExit("FAIL: the script carries a raw line break or NUL inside a statement")
    return script


def compare(database, rows):
    """rows: (key, hex of the value) pairs as read back."""
    got = {int(k): bytes.fromhex(h) for k, h in rows}
    failures = 0
    for i, raw in enumerate(VALUES, start=1):
        want = expected(database, raw)
        if got.get(i) != want:
            failures += 1
            have = got.get(i)
            print(f"value {i} {raw[:60]!r}: want {want[:60]!r} ({len(want)} bytes), "
                  f"got {have[:60] if have is not None else None!r} "
                  f"({len(have) if have is not None else 0} bytes)")
    if len(got) != len(VALUES):
        failures += 1
        print(f"read back {len(got)} rows of {len(VALUES)}")
    if failures:
        raise SystemExit(f"FAIL: {failures} values came back changed from {database}")
    print(f"{database}: {len(VALUES)} values read back byte for byte")


def dq(name):
    return '"' + name.replace('"', '""') + '"'


def bq(name):
    return "`" + name.replace("`", "``") + "`"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def server_user():
    """The unprivileged account a server runs as when the test runs as root; None otherwise."""
    if os.geteuid() != 0:
        return None
    return "nobody"


def as_user(user, args):
    return ["runuser", "-u", user, "--"] + args if user else args


def give(user, path):
    if user:
        entry = pwd.getpwnam(user)
        os.chown(path, entry.pw_uid, entry.pw_gid)


@contextlib.contextmanager
def postgresql_server(work):
    """A private PostgreSQL server in work, reached through a socket there; gives the psql
    command line that talks to it and stops the server when done."""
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
    if init.returncode != 0:
        sys.stderr.buffer.write(init.stdout + init.stderr)
        raise SystemExit("FAIL: initdb could not make a data directory")
    ctl = [os.path.join(bindir, "pg_ctl"), "-D", data]
    start = run(as_user(user, ctl + ["-l", os.path.join(work, "server.log"), "-o",
                                     f"-k {work} -p {port} -c listen_addresses=''",
                                     "-w", "-t", "60", "start"]), cwd=work)
    if start.returncode != 0:
        sys.stderr.buffer.write(start.stdout + start.stderr)
        with open(os.path.join(work, "server.log"), "rb") as f:
            sys.stderr.buffer.write(f.read()[-4000:])
        raise SystemExit("FAIL: the PostgreSQL server did not start")
    try:
        yield ["psql", "-X", "-q", "-h", work, "-p", port, "-U", "postgres", "-d", "postgres",
               "-v", "ON_ERROR_STOP=1"]
    finally:
        run(as_user(user, ctl + ["-m", "fast", "-w", "stop"]), cwd=work)


@contextlib.contextmanager
def mariadb_server(work, sql_mode):
    """A private MariaDB server in work with the given sql_mode, reached through a socket
    there; gives the client command line and shuts the server down when done."""
    user = server_user() or pwd.getpwuid(os.geteuid()).pw_name
    give(user, work)
    data = os.path.join(work, "data")
    sock = os.path.join(work, "sock")
    install = install_mariadb(data, user, work)
    if install.returncode != 0:
        sys.stderr.buffer.write(install.stdout + install.stderr)
        raise SystemExit("FAIL: mariadb-install-db could not make a data directory")
    log = os.path.join(work, "server.err")
    server = subprocess.Popen(
        ["mariadbd", "--no-defaults", f"--datadir={data}", f"--socket={sock}",
         "--skip-networking", f"--user={user}", f"--pid-file={os.path.join(work, 'pid')}",
         f"--log-error={log}", f"--sql-mode={sql_mode}"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
    client = ["mariadb", "--no-defaults", f"--socket={sock}", "-u", "root"]
    try:
        deadline = time.monotonic() + 60
        while True:
            if server.poll() is not None:
                with open(log, "rb") as f:
                    sys.stderr.buffer.write(f.read()[-4000:])
                raise SystemExit(f"FAIL: mariadbd stopped at once with {server.returncode}")
            if os.path.exists(sock) and run(client + ["-e", "SELECT 1"]).returncode == 0:
                break
            if time.monotonic() > deadline:
                raise SystemExit("FAIL: mariadbd did not take connections within 60 seconds")
            time.sleep(0.2)
        yield client
    finally:
        run(["mariadb-admin", "--no-defaults", f"--socket={sock}", "-u", "root", "shutdown"])
        try:
            server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def test_sqlite(tool, work):
    script = write_script(tool, "sqlite", work, "text")
    db = os.path.join(work, "test.sqlite")
    with open(script, "rb") as f:
        check(run(["sqlite3", "-bail", db], stdin=f), "sqlite3")
    conn = sqlite3.connect(db)
    rows = conn.execute(
        f"SELECT {dq(KEY)}, hex({dq(VALUE)}), typeof({dq(VALUE)}) FROM {dq(TABLE)} ORDER BY 1"
    ).fetchall()
    conn.close()
    kinds = {kind for _, _, kind in rows}
    if kinds != {"text"}:
        raise SystemExit(f"FAIL: sqlite holds values of the kinds {sorted(kinds)}, not text only")
    compare("sqlite", [(k, h) for k, h, _ in rows])


def test_postgresql(tool, work):
    with postgresql_server(work) as psql:
        script = write_script(tool, "postgresql", work, "text")
        check(run(psql + ["-f", script]), "psql loading the script")
        read = run(psql + ["-A", "-t", "-F", "|", "-c",
                           f"SELECT {dq(KEY)}, encode(convert_to({dq(VALUE)}, 'UTF8'), 'hex') "
                           f"FROM {dq(TABLE)} ORDER BY 1"])
        check(read, "psql reading back")
        rows = [line.split("|") for line in read.stdout.decode().splitlines() if line]
        compare("postgresql", rows)
        # Why NUL is written as U+FFFD here: the server refuses the escape for it outright,
        # which would fail the whole script.
        nul = run(psql + ["-c", "SELECT E'a\\x00b'"])
        if nul.returncode == 0 or b"0x00" not in nul.stderr:
            raise SystemExit("FAIL: PostgreSQL took a NUL in a text; U+FFFD need not stand for it")


def test_mysql(tool, work):
    # The server starts with NO_BACKSLASH_ESCAPES among other modes, so the script's opening
    # has to take it out for the backslash escapes of the literals to mean what they say.
    with mariadb_server(work, "STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION") as client:
        mode = run(client + ["-N", "-B", "-e", "SELECT @@GLOBAL.sql_mode"])
        check(mode, "mariadb reading the server's sql_mode")
        if b"NO_BACKSLASH_ESCAPES" not in mode.stdout:
            raise SystemExit("FAIL: the server did not start with NO_BACKSLASH_ESCAPES")
        check(run(client + ["-e", "CREATE DATABASE roundtrip"]), "mariadb creating a database")
        script = write_script(tool, "mysql", work,
                              "longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")
        with open(script, "rb") as f:
            check(run(client + ["-D", "roundtrip"], stdin=f), "mariadb loading the script")
        read = run(client + ["-D", "roundtrip", "-N", "-B", "-e",
                             f"SELECT {bq(KEY)}, HEX({bq(VALUE)}) FROM {bq(TABLE)} ORDER BY 1"])
        check(read, "mariadb reading back")
        rows = [line.split("\t") for line in read.stdout.decode().splitlines() if line]
        compare("mysql", rows)


def database_main(script, program, prefix, tests):
    """The entry point of each database check: `script <database> <program>`, a key of tests,
    runs tests[database](program, work) in a fresh working directory, removed afterwards."""
    if len(sys.argv) != 3 or sys.argv[1] not in tests:
        raise SystemExit(f"usage: {script} <{'|'.join(tests)}> <{program}>")
    database, tool = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix=f"{prefix}{database}-")
    os.chmod(work, 0o755)
    try:
        tests[database](tool, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    database_main("dialect_roundtrip.py", "dialect_script", "rvane-",
                  {"sqlite": test_sqlite, "postgresql": test_postgresql, "mysql": test_mysql})


if __name__ == "__main__":
    main()
