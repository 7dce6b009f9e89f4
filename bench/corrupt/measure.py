"""rvane corrupt beside DuckDB on one thread copying the same CSV file, in CPU time per row.

measure.py <path to rvane> [--rows N] [--runs N] [--work DIR] [--typed]

A script writes an 11-column file of people (identifiers with check digits, names, dates,
amounts, free text with commas and quotes) of --rows rows (10,000,000 by default, about 1.5 GB),
a tenth of that, and 1,000 rows. Over each file, pinned to one processor, the two take turns for
--runs runs each, and the least CPU time (user and system) of each is kept:
- rvane corrupt --layers L2,L3 --rows 5% over it (the survey and inference of its columns, the
  damaged copy and its manifest);
- DuckDB, from the npm package in bench/duckdb (installed by this script with `npm ci` from the
  committed lock file), on one thread (threads=1) running
      COPY (SELECT * FROM read_csv(source, all_varchar = true)) TO copy (HEADER)
  in duckdb/copy.mjs.

Why that is the yardstick: it is DuckDB's copy of a CSV file, the part of a corrupt run that any
CSV tool has to do. read_csv sniffs the dialect and the header from a sample, then splits every
record into its fields; COPY writes every record back, quoting where a field needs it. Read as
text, the copy has the source's bytes, as corrupt's copy has outside the rows it damages (checked
here on the 1,000-row file). corrupt does more: it surveys every value of every column for its kind,
damages a share of rows and writes a manifest. DuckDB's default read_csv, which also finds each
column's type and parses every value into it, does more than a copy and prints some values back
otherwise ("0.00" as "0.0"); with --typed it is timed too, for information.

Both start with a fixed cost (DuckDB's is a Node.js process and the engine's start), which a
ratio of whole runs at one size would mix with the cost per row. So the 1,000-row run stands for
each one's start, and the bench prints:
- at the two large sizes, each one's CPU time per row above its start, and their ratio;
- the slope: the ratio of the differences in CPU time between the two large sizes, which no
  fixed cost enters (the aim: corrupt at most 0.35 of DuckDB's CPU per row);
- the peak resident memory of each at each size (corrupt's aim: at most 16 MiB at every size).
"""

import argparse
import importlib.util
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DUCKDB = os.path.join(os.path.dirname(HERE), "duckdb")
# The benches' one way of timing a run: the generate bench's harness, loaded under a name of its
# own (both files are measure.py).
_spec = importlib.util.spec_from_file_location("generate_measure",
                                               os.path.join(os.path.dirname(HERE), "generate", "measure.py"))
harness = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(harness)
AIM_RATIO = 0.35        # corrupt's CPU per row over DuckDB's, on one thread
AIM_MEMORY = 16 << 20   # corrupt's peak resident memory at every size, in bytes
START_ROWS = 1000       # the run that stands for each one's fixed cost


def quick(rvane, generator, count, locale="en-US"):
    out = subprocess.run([rvane, "quick", generator, "--count", str(count), "--seed", "bench", "--locale", locale],
                         capture_output=True, text=True, check=True).stdout
    return out.split("\n")[:count]


def write_file(rvane, path, rows):
    """rows rows of people: a block of distinct rows made once, then repeated with the row number
    changing, so the file is quick to write and every column stays what it is."""
    block = 4096
    pesels, nips, ibans = (quick(rvane, g, block, "pl-PL") for g in ("pesel", "nip", "iban"))
    first, last, emails = (quick(rvane, g, block) for g in ("first_name", "last_name", "email"))
    cities, cards = quick(rvane, "city", block), quick(rvane, "card", block)
    lines = []
    for i in range(block):
        note = f'"paid, ""in full"" {i % 97}"' if i % 5 == 0 else f"order {i % 1000}"
        lines.append(f",{pesels[i]},{nips[i]},{ibans[i]},{first[i]},{last[i]},{emails[i]},"
                     f"{cities[i]},{cards[i]},{(i * 37) % 100000 / 100:.2f},{note}\n")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("id,pesel,nip,iban,first_name,last_name,email,city,card,amount,note\n")
        for n in range(0, rows, block):
            f.write("".join(f"{n + j + 1}{lines[j]}" for j in range(min(block, rows - n))))


class Run:
    def __init__(self, cpu, peak):
        self.cpu, self.peak = cpu, peak


def measure(commands, runs, core, cleanup):
    """The least CPU time (user and system) of each command, which a shared machine disturbs
    less than the time on the clock, and its largest peak memory in bytes, the commands taking
    turns run by run, so that a machine busier at one moment than another weighs on them alike.
    Each run is timed by the generate bench's harness, pinned to one processor."""
    got = [[] for _ in commands]
    for _ in range(runs):
        for command, results in zip(commands, got):
            results.append(harness.timed(command, 1, core))
            cleanup()
    return [Run(min(r.user + r.system for r in results), max(r.rss for r in results)) for results in got]


def mib(n):
    return f"{n / (1 << 20):.1f} MiB"


def verdict(met):
    return "met" if met else "MISSED"


def judged(mine, theirs):
    """The ratio of two costs and whether it meets the aim, or why it cannot be told."""
    if theirs <= 0 or mine < 0:
        return "not measurable: too few rows for the time to show"
    return f"ratio {mine / theirs:.2f} (aim at most {AIM_RATIO:.2f}) {verdict(mine / theirs <= AIM_RATIO)}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rvane")
    parser.add_argument("--rows", type=int, default=10_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", default=None)
    parser.add_argument("--typed", action="store_true", help="also time DuckDB reading every column into its type")
    a = parser.parse_args()
    if a.rows < 10 * START_ROWS:
        raise SystemExit(f"--rows must be at least {10 * START_ROWS}")
    subprocess.run(["npm", "ci", "--prefix", DUCKDB, "--no-audit", "--no-fund", "--loglevel=error"],
                   check=True, stdout=subprocess.DEVNULL)
    core = harness.cpu()
    work = tempfile.mkdtemp(prefix="rvane-bench-corrupt-", dir=a.work)
    out, copy = os.path.join(work, "out"), os.path.join(work, "duckdb-copy.csv")

    def cleanup():
        shutil.rmtree(out, ignore_errors=True)
        if os.path.exists(copy):
            os.remove(copy)

    try:
        results = {}
        sizes = (START_ROWS, a.rows // 10, a.rows)
        print(f"corrupt beside DuckDB (one thread), on processor {core}, least CPU time of {a.runs} runs each")
        for rows in sizes:
            path = os.path.join(work, f"people-{rows}.csv")
            write_file(a.rvane, path, rows)
            size = os.path.getsize(path)
            commands = [[a.rvane, "corrupt", "--layers", "L2,L3", "--rows", "5%", "--out", out, "--overwrite",
                         "--quiet", path],
                        ["node", os.path.join(DUCKDB, "copy.mjs"), path, copy]]
            if a.typed:
                commands.append(["node", os.path.join(DUCKDB, "copy.mjs"), path, copy, "typed"])
            results[rows] = measure(commands, a.runs, core, cleanup)
            line = ", ".join(f"{who} {r.cpu:7.2f} s CPU, peak {mib(r.peak)}"
                             for who, r in zip(("rvane corrupt", "DuckDB", "DuckDB typed"), results[rows]))
            print(f"  {rows:>11,} rows, {size / 1e6:8.1f} MB: {line}")
            if rows == START_ROWS:
                subprocess.run(commands[1], check=True)
                with open(path, "rb") as source, open(copy, "rb") as copied:
                    same = source.read() == copied.read()
                cleanup()
                if not same:
                    raise SystemExit("FAIL: DuckDB's copy read as text differs from its source, so it is no copy")
            os.remove(path)
        start = results[START_ROWS]
        for rows in sizes[1:]:
            per_row = [(r.cpu - s.cpu) / (rows - START_ROWS) * 1e9 for r, s in zip(results[rows], start)]
            text = f"; DuckDB typed {per_row[2]:.0f} ns" if a.typed else ""
            print(f"  at {rows:,} rows, CPU per row above the start: rvane {per_row[0]:.0f} ns, "
                  f"DuckDB {per_row[1]:.0f} ns, {judged(per_row[0], per_row[1])}{text}")
        small, large = results[sizes[1]], results[sizes[2]]
        slope = [(b.cpu - s.cpu) / (sizes[2] - sizes[1]) * 1e9 for b, s in zip(large, small)]
        text = f"; DuckDB typed {slope[2]:.0f} ns a row" if a.typed else ""
        print(f"slope from {sizes[1]:,} to {sizes[2]:,} rows: rvane {slope[0]:.0f} ns a row, DuckDB {slope[1]:.0f} ns "
              f"a row, {judged(slope[0], slope[1])}{text}")
        peaks = [results[rows][0].peak for rows in sizes]
        print(f"corrupt peak memory: {', '.join(f'{mib(p)} at {rows:,} rows' for p, rows in zip(peaks, sizes))} "
              f"(aim at most {mib(AIM_MEMORY)}) {verdict(max(peaks) <= AIM_MEMORY)}; DuckDB "
              f"{', '.join(mib(results[rows][1].peak) for rows in sizes)}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
