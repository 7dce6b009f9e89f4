"""rvane corrupt over a large CSV file beside Python's csv module copying the same file.

measure.py <path to rvane> [--gib N] [--runs N] [--work DIR]

A script writes an 11-column file of people (identifiers with check digits, names, dates,
amounts, free text with commas and quotes) to about N GiB, and a quarter of it as the small
file. For each file it takes the CPU time (user and system), best of --runs, of:
- rvane corrupt --layers L2,L3 --rows 5% over it (survey, inference, the damaged copy and its
  manifest), with its peak resident memory;
- /usr/bin/python3 reading the file with csv.reader and writing every row back with
  csv.writer, the floor any CSV tool in Python starts from.
It prints CPU seconds per GiB of each, their ratio (the aim: corrupt in at most a fifth of
Python's time), and corrupt's peak memory at both sizes (the aim: the large within 10 % of
the small).
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile

PYTHON_COPY = """
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as src, \\
     open(sys.argv[2], 'w', newline='', encoding='utf-8') as dst:
    w = csv.writer(dst, lineterminator='\\n')
    for row in csv.reader(src):
        w.writerow(row)
"""


def quick(rvane, generator, count, locale="en-US"):
    out = subprocess.run([rvane, "quick", generator, "--count", str(count), "--seed", "bench", "--locale", locale],
                         capture_output=True, text=True, check=True).stdout
    return out.split("\n")[:count]


def write_file(rvane, path, size):
    """About size bytes of people: a block of distinct rows made once, then repeated with the
    row number changing, so the file is quick to write and every column stays what it is."""
    block = 4096
    pesels, nips, ibans = (quick(rvane, g, block, "pl-PL") for g in ("pesel", "nip", "iban"))
    first, last, emails = (quick(rvane, g, block) for g in ("first_name", "last_name", "email"))
    cities, cards = quick(rvane, "city", block), quick(rvane, "card", block)
    lines = []
    for i in range(block):
        note = f'"paid, ""in full"" {i % 97}"' if i % 5 == 0 else f"order {i % 1000}"
        lines.append(f",{pesels[i]},{nips[i]},{ibans[i]},{first[i]},{last[i]},{emails[i]},"
                     f"{cities[i]},{cards[i]},{(i * 37) % 100000 / 100:.2f},{note}\n")
    header = "id,pesel,nip,iban,first_name,last_name,email,city,card,amount,note\n"
    written, n = 0, 0
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(header)
        written += len(header)
        while written < size:
            chunk = "".join(f"{n + j + 1}{lines[j]}" for j in range(block))
            n += block
            f.write(chunk)
            written += len(chunk.encode())
    return n


def timed(args, runs):
    """The least CPU time (user and system) of the runs, which a shared machine disturbs less
    than the time on the clock, and the largest peak memory."""
    best, peak = None, 0
    for _ in range(runs):
        proc = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", *args], capture_output=True)
        if proc.returncode != 0:
            sys.stderr.write(proc.stderr.decode()[-2000:])
            raise SystemExit(f"FAIL: {args[0]} ended with {proc.returncode}")
        memory, user, system = proc.stderr.decode().strip().splitlines()[-1].split()
        peak = max(peak, int(memory))
        cpu = float(user) + float(system)
        best = cpu if best is None else min(best, cpu)
    return best, peak


def measure(rvane, path, work, runs):
    gib = os.path.getsize(path) / 2**30
    out = os.path.join(work, "out")
    corrupt, memory = timed([rvane, "corrupt", "--layers", "L2,L3", "--rows", "5%", "--out", out, "--overwrite",
                             "--quiet", path], runs)
    python, _ = timed(["/usr/bin/python3", "-c", PYTHON_COPY, path, os.path.join(work, "python-copy.csv")], runs)
    shutil.rmtree(out, ignore_errors=True)
    os.remove(os.path.join(work, "python-copy.csv"))
    return gib, corrupt, memory, python


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rvane")
    parser.add_argument("--gib", type=float, default=1.0)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--work", default=None)
    a = parser.parse_args()
    work = tempfile.mkdtemp(prefix="rvane-bench-corrupt-", dir=a.work)
    try:
        results = {}
        for label, size in (("small", int(a.gib * 2**30 / 4)), ("large", int(a.gib * 2**30))):
            path = os.path.join(work, f"people-{label}.csv")
            rows = write_file(a.rvane, path, size)
            gib, corrupt, memory, python = measure(a.rvane, path, work, a.runs)
            results[label] = memory
            print(f"corrupt {label}: {rows} rows, {gib:.3f} GiB: rvane {corrupt / gib:.1f} s/GiB "
                  f"({corrupt:.1f} s, peak {memory / 1024:.1f} MiB), python csv copy {python / gib:.1f} s/GiB "
                  f"({python:.1f} s), ratio {corrupt / python:.2f} (aim at most 0.21)")
            os.remove(path)
        growth = results["large"] / results["small"] - 1
        print(f"corrupt peak memory: {results['small'] / 1024:.1f} MiB small, {results['large'] / 1024:.1f} MiB large, "
              f"{growth * 100:+.1f} % (aim within 10 %)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
