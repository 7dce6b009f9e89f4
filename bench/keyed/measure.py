"""What keeping keys and unique values apart costs `rvane generate`: each keyed table beside the
same table without its key or unique column, at 1,000,000 rows (and 10,000,000 with --large).

Two tables:
- small: an integer id, an amount and a listed status, the shape where the key's share of a
  row is largest;
- people: the eleven fields of generate/people.yaml.

Cases, each against the same table unkeyed (the id drawn over the same span):
- sparse key: primary_key id over 1 to ten times the rows (small) or 1 to 999,999,999
  (people); aim: at most 30% more time and at most 16 bytes more peak memory a row;
- sparse unique: the same id marked unique instead of being the key; the same aims;
- full key: primary_key id over 1 to the rows, so the count equals the domain; aim: at most
  three times the time;
- unique email (people): the e-mail marked unique, a text drawn from the row's names; aim: at
  most 30% more time and 16 bytes a row;
- key and email (people): the sparse key and the unique e-mail, the shape of a customer table;
  aim: at most 30% more time and 32 bytes a row, 16 for each.

Every run is a whole process written as CSV into a temporary directory (pinned to one processor
with taskset only with --pin: on a machine shared with other work a pinned run waits for its one
processor); wall, user and system time and peak resident memory come from /usr/bin/time, the
median run of --runs by processor time (user and system: on a shared machine the wall clock
says more of the other processes than of this one), the largest peak of all runs.

Usage: keyed.sh <path to rvane> [--runs N] [--large] [--pin] [--only NAME] [--rows N...]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PEOPLE = os.path.join(os.path.dirname(HERE), "generate", "people.yaml")

AIM_SPARSE_TIME = 1.30
AIM_SPARSE_BYTES = 16
AIM_FULL_TIME = 3.0

SMALL = """version: "0.1"
seed: "bench"
locale: en-US
entities:
  item:
    count: {rows}
{key}    fields:
      id:
        type: integer
        min_value: 1
        max_value: {top}
{unique}      amount:
        type: decimal
        min_value: 0
        max_value: 99999.99
      status:
        values: [new, paid, shipped, returned, lost]
output:
  format: csv
"""


def small(rows, top, key=False, unique=False):
    return SMALL.format(rows=rows, top=top, key="    primary_key: id\n" if key else "",
                        unique="        unique: true\n" if unique else "")


def people(rows, top, key=False, unique=False, email=False):
    with open(PEOPLE, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"count: \d+", f"count: {rows}", text, count=1)
    text = text.replace("max_value: 999999999", f"max_value: {top}", 1)
    if key:
        text = text.replace("    fields:\n", "    primary_key: id\n    fields:\n", 1)
    if unique:
        text = text.replace(f"max_value: {top}\n", f"max_value: {top}\n        unique: true\n", 1)
    if email:
        text = text.replace("generator: email\n", "generator: email\n        unique: true\n", 1)
    return text


def cases(rows):
    """(name, table, plain recipe, keyed recipe, aim of time, aim of bytes a row or None)."""
    sparse = 10 * rows
    return [
        ("small sparse key", small(rows, sparse), small(rows, sparse, key=True), AIM_SPARSE_TIME, AIM_SPARSE_BYTES),
        ("small sparse unique", small(rows, sparse), small(rows, sparse, unique=True), AIM_SPARSE_TIME,
         AIM_SPARSE_BYTES),
        ("small full key", small(rows, rows), small(rows, rows, key=True), AIM_FULL_TIME, None),
        ("people sparse key", people(rows, 999999999), people(rows, 999999999, key=True), AIM_SPARSE_TIME,
         AIM_SPARSE_BYTES),
        ("people sparse unique", people(rows, 999999999), people(rows, 999999999, unique=True), AIM_SPARSE_TIME,
         AIM_SPARSE_BYTES),
        ("people full key", people(rows, rows), people(rows, rows, key=True), AIM_FULL_TIME, None),
        ("people unique email", people(rows, 999999999), people(rows, 999999999, email=True), AIM_SPARSE_TIME,
         AIM_SPARSE_BYTES),
        ("people key and email", people(rows, 999999999), people(rows, 999999999, key=True, email=True),
         AIM_SPARSE_TIME, 2 * AIM_SPARSE_BYTES),
    ]


class Timed:
    def __init__(self, wall, cpu, rss):
        self.wall, self.cpu, self.rss = wall, cpu, rss


def cpu():
    allowed = sorted(os.sched_getaffinity(0))
    return str(allowed[len(allowed) // 2])


def run(rvane, recipe, out, core, runs):
    results = []
    for _ in range(runs):
        report = os.path.join(out, "time.txt")
        pin = ["taskset", "-c", core] if core else []
        done = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", report] + pin + [rvane,
                               "generate", recipe, "--out", os.path.join(out, "data"), "--overwrite", "--quiet"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.stderr.write(done.stderr.decode("utf-8", "replace")[-4000:])
            raise SystemExit(f"rvane ended with status {done.returncode} on {recipe}")
        with open(report) as f:
            wall, user, system, rss = f.read().split()[-4:]
        results.append(Timed(float(wall), float(user) + float(system), int(rss) * 1024))
    results.sort(key=lambda t: t.cpu)
    middle = results[len(results) // 2]
    return Timed(middle.wall, middle.cpu, max(t.rss for t in results))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rvane")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--large", action="store_true", help="also at 10,000,000 rows")
    parser.add_argument("--pin", action="store_true", help="run every case on one processor")
    parser.add_argument("--only", default=None, help="only the cases whose name holds this text")
    parser.add_argument("--rows", type=int, nargs="*", default=None)
    args = parser.parse_args()
    rvane = os.path.abspath(args.rvane)
    core = cpu() if args.pin else None
    counts = args.rows or ([1000000, 10000000] if args.large else [1000000])
    work = tempfile.mkdtemp(prefix="rvane-keyed-bench-")
    missed = 0
    try:
        for rows in counts:
            print(f"Keyed tables, {rows:,} rows, CSV, median of {args.runs} runs by processor time, "
                  + (f"one processor ({core})" if core else "not pinned"))
            plain_times = {}
            for name, plain, keyed, aim_time, aim_bytes in cases(rows):
                if args.only and args.only not in name:
                    continue
                paths = []
                for label, text in (("plain", plain), ("keyed", keyed)):
                    path = os.path.join(work, f"{name.replace(' ', '-')}-{label}-{rows}.yaml")
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text)
                    paths.append(path)
                if plain not in plain_times:
                    plain_times[plain] = run(rvane, paths[0], work, core, args.runs)
                base = plain_times[plain]
                got = run(rvane, paths[1], work, core, args.runs)
                ratio = got.cpu / base.cpu
                per_row = (got.rss - base.rss) / rows
                met = ratio <= aim_time and (aim_bytes is None or per_row <= aim_bytes)
                missed += not met
                bytes_aim = f", aim {aim_bytes}" if aim_bytes is not None else ""
                print(f"  {name:<22} {got.cpu:7.2f} s cpu ({got.wall:7.2f} s wall, {rows / got.cpu:9,.0f} rows/s), "
                      f"peak {got.rss / 2**20:7.1f} MiB; "
                      f"unkeyed {base.cpu:6.2f} s cpu ({base.wall:6.2f} s wall), {base.rss / 2**20:6.1f} MiB: "
                      f"{ratio:5.2f}x time (aim {aim_time:.2f}), {per_row:+6.1f} bytes a row{bytes_aim} "
                      f"{'met' if met else 'MISSED'}")
                sys.stdout.flush()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
