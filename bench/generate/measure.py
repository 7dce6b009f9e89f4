"""What `rvane generate` costs: the people table of generate/people.yaml (1,000,000 rows, eleven
fields) written as CSV beside a faker loop writing the same eleven columns as CSV in Node.js,
then the same table as JSON and as SQL for each dialect, and the time PostgreSQL and sqlite take
to load the SQL beside the time rvane took to write it.

Every run is a whole process, start-up included, pinned to one processor with taskset, its
output written to a file in a temporary directory; wall time, user and system time and peak
resident memory come from /usr/bin/time. Peak memory is measured at 250,000 rows and at the full
count, so that memory that grows with the rows shows, for the CSV run and both JSON layouts.

The share of the CSV run spent in SHA-256 is measured two ways:
- sampled: `perf record` over the whole run, the samples that fall in libcrypto (which the run
  uses for nothing but SHA-256) and in rvane's own code over the SHA instructions, over all
  samples;
- counted: the draws a row takes, counted by a uprobe on SHA256_Update (where OpenSSL hashes the
  draws, every draw hashes its message with one call; on the SHA instructions none does, and
  nothing is counted), times what one draw costs in seed_bench (BM_IntN, a message of two
  blocks as every draw of this recipe is, and the bare SHA-256 of two blocks), over the time of
  a row.
Either is skipped, saying why, when perf or its probes are not to be had.

The CSV run is then damaged: the same recipe with a policy of every layer that holds entries on
5% of the rows, beside the same run without it, for the ratio of their times, the peak memory of
both (and of the damaged run at 250,000 rows, so that growth shows), the manifest's bytes per
entry, and how many rows a run can damage before its manifest passes the 2 GiB that verify
reads. Unless --no-profile, a sampled breakdown of the damaged run by part of the damage work.

Usage: generate.sh <path to rvane> [--rows N] [--runs N] [--seed-bench PATH] [--no-load]
                                   [--no-profile] [--damage-only]
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH = os.path.dirname(HERE)
FAKER = os.path.join(BENCH, "faker")
RECIPE = os.path.join(HERE, "people.yaml")
sys.path.insert(0, os.path.join(os.path.dirname(BENCH), "tests", "db"))
sys.dont_write_bytecode = True

AIM_FAKER = 6.0       # rvane's CSV rows per second over faker's
AIM_FORMS = 1.5       # each other form's time over the CSV time
AIM_MEMORY = 64 << 20  # bytes of peak memory for CSV and for either JSON layout of a lone table
AIM_DAMAGE = 1.25      # the damaged run's time over the same run undamaged
# The damaged run's peak memory over the undamaged one: the manifest's write buffer, no more.
AIM_DAMAGE_MEMORY = 4 << 10
DAMAGE_LAYERS = ["L0", "L1", "L2", "L3", "L4", "L5", "REV", "UNI"]
DAMAGE_ROWS = "5%"
READ_BACK = 2 << 30  # the largest manifest verify reads: 2 GiB
MANIFEST = "expectation-manifest.json"
LIBCRYPTO = "libcrypto.so.3"
# Where the processor has the SHA instructions the draws hash in rvane itself, not in libcrypto.
SHA_INSTRUCTIONS = r"rvane::seed::\(anonymous namespace\)::rounds\b"


def cpu():
    """One processor for every timed run, so that neither side gets help from a second core."""
    allowed = sorted(os.sched_getaffinity(0))
    return str(allowed[len(allowed) // 2])


def recipe_with(rows, work, output, policy=None):
    """people.yaml with another row count and output section, and a policy when given."""
    with open(RECIPE, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"count: \d+", f"count: {rows}", text, count=1)
    text = text[:text.index("output:")] + "output:\n" + "".join(f"  {k}: {v}\n" for k, v in output.items())
    if policy:
        text += "policy:\n" + "".join(f"  {k}: {v}\n" for k, v in policy.items())
    name = "people-" + str(rows) + "-" + "-".join(f"{k}-{v}" for k, v in output.items()) + \
        ("-damaged" if policy else "") + ".yaml"
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


class Timed:
    def __init__(self, wall, user, system, rss):
        self.wall, self.user, self.system, self.rss = wall, user, system, rss


def timed(command, runs, core):
    """The median run of the command by wall time, and the largest peak memory of all runs."""
    results = []
    for _ in range(runs):
        report = tempfile.mktemp(prefix="rvane-bench-time-")
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", report, "taskset", "-c", core] + command,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
        if done.returncode != 0:
            sys.stderr.write(done.stderr.decode("utf-8", "replace")[-4000:])
            raise SystemExit(f"{command[0]} ended with status {done.returncode}")
        with open(report) as f:
            user, system, rss = f.read().split()[-3:]
        os.unlink(report)
        results.append(Timed(wall, float(user), float(system), int(rss) * 1024))
    results.sort(key=lambda r: r.wall)
    middle = results[len(results) // 2]
    middle.rss = max(r.rss for r in results)
    return middle


def alternated(commands, runs, core):
    """timed() of each command, the commands taking turns run by run, so that a machine busier
    at one moment than another weighs on all of them alike."""
    results = [[] for _ in commands]
    for _ in range(runs):
        for command, got in zip(commands, results):
            got.append(timed(command, 1, core))
    medians = []
    for got in results:
        got.sort(key=lambda r: r.wall)
        middle = got[len(got) // 2]
        middle.rss = max(r.rss for r in got)
        medians.append(middle)
    return medians


def mib(n):
    return f"{n / (1 << 20):7.1f} MiB"


def rvane_run(rvane, path, out, *flags):
    return [rvane, "generate", path, "--out", out, "--overwrite", "--quiet", *flags]


def line(label, rows, t, extra=""):
    print(f"  {label:<34} {t.wall:7.2f} s  {rows / t.wall:11,.0f} rows/s  user {t.user:6.2f} s  "
          f"sys {t.system:5.2f} s  peak {mib(t.rss)}{extra}")


def faker_and_csv(args, work, core):
    subprocess.run(["npm", "ci", "--prefix", FAKER, "--no-audit", "--no-fund", "--loglevel=error"],
                   check=True, stdout=subprocess.DEVNULL)
    out = os.path.join(work, "out")
    print(f"CSV, {args.rows:,} rows of eleven fields, median of {args.runs} runs, one processor ({core})")
    results = {}
    for rows in sorted({args.rows // 4, args.rows}):
        path = recipe_with(rows, work, {"format": "csv"})
        results[("rvane", rows)] = timed(rvane_run(args.rvane, path, out), args.runs, core)
        faker_file = os.path.join(work, "faker.csv")
        results[("faker", rows)] = timed(["node", os.path.join(FAKER, "faker_rows.mjs"), str(rows), faker_file],
                                         args.runs, core)
        for who in ("rvane", "faker"):
            line(f"{'rvane generate' if who == 'rvane' else 'faker loop (node)'} {rows:,}", rows,
                 results[(who, rows)])
    csv_path = os.path.join(out, "person.csv")
    with open(csv_path, "rb") as f:
        written = sum(1 for _ in f) - 1
    if written != args.rows:
        raise SystemExit(f"rvane wrote {written} rows, not {args.rows}")
    rv, fk = results[("rvane", args.rows)], results[("faker", args.rows)]
    ratio = fk.wall / rv.wall
    print(f"  ratio rvane / faker = {ratio:.2f} (aim: at least {AIM_FAKER:.0f}) "
          f"{'met' if ratio >= AIM_FAKER else 'MISSED'}")
    small = results[("rvane", args.rows // 4)].rss
    print(f"  rvane peak memory {mib(small)} at {args.rows // 4:,} rows, {mib(rv.rss)} at {args.rows:,} "
          f"(aim: below {mib(AIM_MEMORY).strip()} and not growing) "
          f"{'met' if rv.rss < AIM_MEMORY and rv.rss < small * 1.1 else 'MISSED'}")
    print(f"  faker peak memory {mib(results[('faker', args.rows // 4)].rss)} at {args.rows // 4:,} rows, "
          f"{mib(fk.rss)} at {args.rows:,}")
    return rv


def forms(args, work, core, csv_time):
    print(f"\nThe same table in the other forms, {args.rows:,} rows, median of {args.runs} runs")
    out = os.path.join(work, "forms")
    written = {}
    cases = [("JSON, one file per table", {"format": "json", "file_per_entity": "true"}),
             ("JSON, one nested document", {"format": "json"})]
    for dialect in ("postgresql", "mysql", "sqlserver", "sqlite"):
        cases.append((f"SQL {dialect}", {"format": "sql", "dialect": dialect}))
        cases.append((f"SQL {dialect}, create_tables", {"format": "sql", "dialect": dialect, "create_tables": "true"}))
    line("CSV (above)", args.rows, csv_time)
    for label, output in cases:
        path = recipe_with(args.rows, work, output)
        place = os.path.join(out, label.replace(" ", "_").replace(",", ""))
        if output.get("format") == "json":
            json_memory(args, work, core, label, output, place)
        t = timed(rvane_run(args.rvane, path, place), args.runs, core)
        size = sum(os.path.getsize(p) for p in glob.glob(os.path.join(place, "*")) if not p.endswith("run-note.json"))
        over = t.wall / csv_time.wall
        line(label, args.rows, t, f"  {size / 1e6:6.0f} MB  {over:4.2f}x CSV "
             f"{'' if over <= AIM_FORMS else '(aim 1.5x MISSED)'}")
        if output.get("format") == "sql" and output.get("create_tables") and output["dialect"] in ("postgresql", "sqlite"):
            written[output["dialect"]] = (os.path.join(place, "dataset.sql"), t)
        else:
            shutil.rmtree(place, ignore_errors=True)
    return written


def json_memory(args, work, core, label, output, place):
    """A table that nests nothing is written as its rows arrive in both JSON layouts, so the peak
    memory of the run stays where the CSV run's does, whatever the rows: measured at a quarter of
    the rows and at all of them."""
    peaks = []
    for rows in (args.rows // 4, args.rows):
        path = recipe_with(rows, work, output)
        peaks.append(timed(rvane_run(args.rvane, path, place), 1, core).rss)
    shutil.rmtree(place, ignore_errors=True)
    small, full = peaks
    print(f"  {label}: peak memory {mib(small)} at {args.rows // 4:,} rows, {mib(full)} at {args.rows:,} "
          f"(aim: below {mib(AIM_MEMORY).strip()} and not growing) "
          f"{'met' if full < AIM_MEMORY and full < small * 1.1 else 'MISSED'}")


def loads(args, work, written):
    from dialect_roundtrip import postgresql_server, run  # the tests' private servers

    print(f"\nLoading the SQL (with create_tables) of {args.rows:,} rows")
    script, wrote = written["postgresql"]
    pg_work = os.path.join(work, "pg")
    os.makedirs(pg_work)
    os.chmod(pg_work, 0o755)
    with postgresql_server(pg_work) as psql:
        start = time.perf_counter()
        done = run(psql + ["-f", script], timeout=7200)
        took = time.perf_counter() - start
        if done.returncode != 0:
            sys.stderr.buffer.write(done.stderr[-4000:])
            raise SystemExit("psql could not load the script")
        count = run(psql + ["-A", "-t", "-c", "SELECT count(*) FROM person"]).stdout.decode().strip()
    print(f"  PostgreSQL (psql -f, as written: one transaction)  {took:8.2f} s "
          f"{int(count) / took:11,.0f} rows/s; rvane wrote it in {wrote.wall:.2f} s ({took / wrote.wall:.1f}x)")

    # The script is one transaction of its own, as every script rvane writes: sqlite3 takes it as
    # it stands.
    script, wrote = written["sqlite"]
    db = os.path.join(work, "all.sqlite")
    with open(script, "rb") as f:
        start = time.perf_counter()
        done = subprocess.run(["sqlite3", "-bail", db], stdin=f, capture_output=True)
        took = time.perf_counter() - start
    if done.returncode != 0:
        sys.stderr.buffer.write(done.stderr[-2000:])
        raise SystemExit("sqlite3 could not load the script")
    count = subprocess.run(["sqlite3", db, "SELECT count(*) FROM person"], capture_output=True,
                           check=True).stdout.decode().strip()
    print(f"  sqlite3, as written (one transaction)              {took:8.2f} s {int(count) / took:11,.0f} rows/s; "
          f"rvane wrote it in {wrote.wall:.2f} s ({took / wrote.wall:.1f}x)")


def profile(args, work, core, csv_time):
    print("\nWhere the CSV run's time goes")
    if not shutil.which("perf"):
        print("  perf is not installed: no profile")
        return
    path = recipe_with(args.rows, work, {"format": "csv"})
    data = os.path.join(work, "perf.data")
    done = subprocess.run(["perf", "record", "-F", "1999", "-o", data, "--", "taskset", "-c", core]
                          + rvane_run(args.rvane, path, os.path.join(work, "out")), capture_output=True)
    if done.returncode != 0:
        print("  perf record failed: " + done.stderr.decode(errors="replace").strip()[-300:])
        return
    by_dso = report(data, "dso")
    crypto = sum(share for name, share in by_dso if LIBCRYPTO in name)
    by_symbol = report(data, "dso,symbol")
    own = sum(share for name, share in by_symbol if re.search(SHA_INSTRUCTIONS, name))
    print(f"  sampled: {crypto + own:.1f}% of the samples in SHA-256 ({crypto:.1f}% in {LIBCRYPTO}, {own:.1f}% "
          f"in rvane's own code over the SHA instructions); by library: "
          + ", ".join(f"{name} {share:.1f}%" for name, share in by_dso[:5]))
    print("  the largest functions, by their own samples:")
    for name, share in by_symbol[:15]:
        print(f"    {share:5.1f}%  {name[:140]}")
    inclusive(args, work, core, path)

    small = 10000
    per_row = draws(args.rvane, recipe_with(small, work, {"format": "csv"}), os.path.join(work, "probe"), small)
    if per_row is None:
        return
    cost = draw_cost(args.seed_bench)
    if cost is None:
        print(f"  counted: {per_row:.2f} draws a row; seed_bench not found, so no cost per draw")
        return
    draw, sha = cost
    row_ns = csv_time.wall / args.rows * 1e9
    print(f"  counted: {per_row:.2f} draws a row (SHA256_Update calls over {small:,} rows); a row takes "
          f"{row_ns:.0f} ns; one draw costs {draw:.0f} ns in seed_bench (BM_IntN) and the SHA-256 of its "
          f"two blocks {sha:.0f} ns of that (BM_Sha256StackContextPadded), so the draws take "
          f"{100 * per_row * draw / row_ns:.0f}% of a row and SHA-256 itself {100 * per_row * sha / row_ns:.0f}%")


# The parts of a row the inclusive profile is read for, by a pattern of their function names.
PARTS = [
    ("drawing values (Maker::Produce)", r"rvane::values::Maker::Produce\b"),
    ("  seeded draws (seed::Draws::IntN)", r"rvane::seed::Draws::IntN$"),
    ("    SHA-256 (SHA256_Update)", r"^SHA256_Update$"),
    ("    SHA-256 (the SHA instructions)", SHA_INSTRUCTIONS),
    ("  postal_code", r"values::\(anonymous namespace\)::postalCode$"),
    ("    its register lookup (PostalRegistry::CodesByName)", r"PostalRegistry::CodesByName"),
    ("  email", r"values::\(anonymous namespace\)::email$"),
    ("  words from lists (values::pick)", r"rvane::values::pick"),
    ("  id and amount (values::FromType)", r"rvane::values::FromType"),
    ("    their bounds read again per value (spanOf)", r"values::\(anonymous namespace\)::spanOf$"),
    ("  born (BirthDate)", r"rvane::values::BirthDate"),
    ("  iban (IBAN::Generate)", r"rvane::intl::IBAN::Generate"),
    ("  uuid (UUID::Generate)", r"rvane::intl::UUID::Generate"),
    ("  agreement between fields (agreementFor)", r"tableRun::agreementFor$"),
    ("writing CSV lines (CSV::Write)", r"rvane::format::CSV::Write$"),
    ("  write system calls (libc write)", r"__GI___libc_write$"),
    ("planning (produce::Prepare)", r"rvane::produce::Prepare$"),
]


def simpler(name):
    while True:
        shorter = re.sub(r"<[^<>]*>", "", name)
        if shorter == name:
            return name
        name = shorter


def report(data, keys, children=False):
    done = subprocess.run(["perf", "report", "-i", data, "--children" if children else "--no-children",
                           "--stdio", "--sort", keys, "-g", "none", "--percent-limit", "0.5"], capture_output=True)
    rows = []
    for text in done.stdout.decode(errors="replace").splitlines():
        m = re.match(r"\s+([0-9.]+)%\s+(?:[0-9.]+%\s+)?(.*\S)", text)
        if m:
            rows.append((simpler(re.sub(r"\s{2,}", "  ", m.group(2))).replace("  -  -", ""), float(m.group(1))))
    return rows


def inclusive(args, work, core, path):
    """Which part of a row the time goes to, callees included."""
    by_part(os.path.join(work, "perf-dwarf.data"), core, rvane_run(args.rvane, path, os.path.join(work, "out")),
            PARTS, "by part of the work")


def by_part(data, core, command, parts, what):
    """A profile of the command with call stacks unwound from DWARF, since the release build
    keeps no frame pointers, read for the parts: the largest share, callees included, of the
    functions each part's pattern names."""
    done = subprocess.run(["perf", "record", "--call-graph", "dwarf,8192", "-F", "499", "-o", data, "--",
                           "taskset", "-c", core] + command, capture_output=True)
    if done.returncode != 0:
        print(f"  perf record --call-graph dwarf failed: no breakdown {what}")
        return
    rows = report(data, "symbol", children=True)
    print(f"  {what}, callees included (a sampled breakdown; parts overlap where one calls another):")
    for label, pattern in parts:
        shares = [share for name, share in rows if re.search(pattern, re.sub(r"^\[\.\]\s*", "", name))]
        if shares:
            print(f"    {max(shares):5.1f}%  {label}")


def draws(rvane, path, out, rows):
    lib = subprocess.run(["sh", "-c", f"ldd {rvane} | sed -n 's/.*{LIBCRYPTO} => \\([^ ]*\\).*/\\1/p'"],
                         capture_output=True).stdout.decode().strip()
    if not lib:
        print(f"  counted: {LIBCRYPTO} not found among rvane's libraries")
        return None
    listed = subprocess.run(["perf", "probe", "-l"], capture_output=True).stdout
    added = None
    if b"probe_libcrypto:SHA256_Update" not in listed:
        added = subprocess.run(["perf", "probe", "-x", lib, "SHA256_Update"], capture_output=True)
        if added.returncode != 0:
            print("  counted: perf cannot place a probe here: " + added.stderr.decode(errors="replace").strip()[-200:])
            return None
    try:
        done = subprocess.run(["perf", "stat", "-x", ",", "-e", "probe_libcrypto:SHA256_Update"]
                              + rvane_run(rvane, path, out), capture_output=True)
        counts = [int(f.split(",")[0]) for f in done.stderr.decode().splitlines() if "SHA256_Update" in f]
    finally:
        if added is not None:  # a probe that was there before stays
            subprocess.run(["perf", "probe", "-q", "-d", "probe_libcrypto:SHA256_Update"], capture_output=True)
    if not counts or counts[0] == 0:
        # On the SHA instructions no draw calls OpenSSL, so nothing is counted this way.
        print("  counted: no draw went through SHA256_Update (the SHA instructions hash them)")
        return None
    return counts[0] / rows


def draw_cost(seed_bench):
    """What one draw and its hash cost. Every draw of people.yaml hashes two blocks: 44 bytes of
    framing, the seed, the entity, a field name of at most 11 bytes and the purpose come to
    between 56 and 119 bytes, as does the typical message of seed_bench."""
    if not seed_bench or not os.path.exists(seed_bench):
        return None
    done = subprocess.run([seed_bench, "--benchmark_filter=BM_IntN$|BM_Sha256StackContextPadded",
                           "--benchmark_min_time=0.5", "--benchmark_format=csv"], capture_output=True)
    cost = {}
    for text in done.stdout.decode().splitlines():
        parts = text.split(",")
        if parts and parts[0].strip('"') in ("BM_IntN", "BM_Sha256StackContextPadded"):
            cost[parts[0].strip('"')] = float(parts[3])
    if len(cost) != 2:
        return None
    return cost["BM_IntN"], cost["BM_Sha256StackContextPadded"]


DAMAGE_POLICY = {"layers": "[" + ", ".join(DAMAGE_LAYERS) + "]", "rows": f'"{DAMAGE_ROWS}"', "per_row": "any"}

# The parts of the damage work the inclusive profile of the damaged run is read for.
DAMAGE_PARTS = [
    ("the damaging writer (corrupted::Writer::Write), the CSV writer included", r"rvane::corrupted::Writer::Write$"),
    ("  writing CSV lines (CSV::Write)", r"rvane::format::CSV::Write$"),
    ("  choosing rows and orders (Selector::Orders)", r"rvane::corrupt::Selector::Orders$"),
    ("    the share of rows (seed::Share::Takes)", r"rvane::seed::Share::Takes$"),
    ("  carrying out orders (Engine::ApplyInRow)", r"rvane::corrupt::Engine::ApplyInRow$"),
    ("  manifest entries (Tee::Add)", r"rvane::corrupted::Tee::Add$"),
    ("    the JSON manifest (manifestjson::Writer::Add)", r"rvane::manifestjson::Writer::Add$"),
    ("writing files, the data's and the manifest's (store::File::Write)", r"rvane::store::File::Write$"),
    ("drawing values (Maker::Produce)", r"rvane::values::Maker::Produce\b"),
    ("the catalog read (catalogyaml::Load)", r"rvane::catalogyaml::Load$"),
]


def manifest_figures(path):
    """The manifest's size, the bytes outside its entries, its entries, the rows that have any
    and the rows with damage applied."""
    with open(path, "rb") as f:
        body = f.read()
    first = body.index(b'"defects": [\n') + len(b'"defects": [\n')
    last = body.rindex(b"\n  ],\n")
    document = json.loads(body)
    entries = document["defects"]
    rows = len({(e["location"].get("entity"), e["location"].get("row")) for e in entries})
    return len(body), len(body) - (last - first), len(entries), rows, document["run"]["rows_mutated"]


def heap(args, work):
    """Peak memory says little of where it goes: the heap of both runs, by valgrind's massif, at
    its peak and the median of its snapshots (taken evenly in time, so nearly all while the rows
    are written), on a smaller table."""
    if not shutil.which("valgrind"):
        print("  valgrind is not installed: no heap figures")
        return
    rows = min(20000, args.rows)
    got = {}
    for label, policy in (("undamaged", None), ("damaged", DAMAGE_POLICY)):
        report = os.path.join(work, f"massif-{label}.out")
        done = subprocess.run(["valgrind", "--tool=massif", f"--massif-out-file={report}"]
                              + rvane_run(args.rvane, recipe_with(rows, work, {"format": "csv"}, policy),
                                          os.path.join(work, "massif")), capture_output=True)
        if done.returncode != 0:
            print("  valgrind --tool=massif failed: no heap figures")
            return
        with open(report) as f:
            sizes = [int(v) for v in re.findall(r"^mem_heap_B=(\d+)$", f.read(), re.M)]
        got[label] = (max(sizes), sorted(sizes)[len(sizes) // 2])
    (peak0, mid0), (peak1, mid1) = got["undamaged"], got["damaged"]
    print(f"  heap (massif, {rows:,} rows): peak {peak0:,} bytes undamaged, {peak1:,} damaged ({peak1 - peak0:+,}); "
          f"while the rows are written {mid0:,} and {mid1:,} ({mid1 - mid0:+,})")


def damage(args, work, core):
    print(f"\nThe CSV run damaged: layers {', '.join(DAMAGE_LAYERS)} on {DAMAGE_ROWS} of the rows "
          f"(per_row any), median of {args.runs} runs taken in turns")
    out = os.path.join(work, "damage")
    damaged_recipe = recipe_with(args.rows, work, {"format": "csv"}, DAMAGE_POLICY)
    # The damaged run of every row goes last in each turn, so that its manifest is the one left.
    plain, small, damaged = alternated([
        rvane_run(args.rvane, recipe_with(args.rows, work, {"format": "csv"}), out),
        rvane_run(args.rvane, recipe_with(args.rows // 4, work, {"format": "csv"}, DAMAGE_POLICY), out),
        rvane_run(args.rvane, damaged_recipe, out)], args.runs, core)
    line(f"without a policy {args.rows:,}", args.rows, plain)
    line(f"damaged {args.rows // 4:,}", args.rows // 4, small)
    line(f"damaged {args.rows:,}", args.rows, damaged)
    ratio = damaged.wall / plain.wall
    cpu_ratio = (damaged.user + damaged.system) / (plain.user + plain.system)
    print(f"  time damaged / undamaged = {ratio:.3f} ({100 * (ratio - 1):+.1f}%; aim: at most {AIM_DAMAGE:.2f}) "
          f"{'met' if ratio <= AIM_DAMAGE else 'MISSED'}; processor time (user and system) {cpu_ratio:.3f}")
    more = damaged.rss - plain.rss
    print(f"  peak memory {mib(plain.rss).strip()} undamaged, {mib(damaged.rss).strip()} damaged "
          f"({more / 1024:+,.0f} KiB; aim: at most {AIM_DAMAGE_MEMORY // 1024} KiB more) "
          f"{'met' if more <= AIM_DAMAGE_MEMORY else 'MISSED'}; damaged at {args.rows // 4:,} rows "
          f"{mib(small.rss).strip()} ({(damaged.rss - small.rss) / 1024:+,.0f} KiB from there to {args.rows:,})")
    size, fixed, entries, rows, mutated = manifest_figures(os.path.join(out, MANIFEST))
    per_entry = (size - fixed) / entries
    per_row = (size - fixed) / rows
    can = int((READ_BACK - fixed) // per_row)
    print(f"  manifest {size:,} bytes: {entries:,} entries on {rows:,} rows ({mutated:,} with damage applied), "
          f"{per_entry:.1f} bytes an entry, {fixed:,} bytes outside the entries")
    print(f"  at {per_row:.0f} bytes a damaged row, the manifest passes {READ_BACK:,} bytes (what verify reads) "
          f"beyond {can:,} damaged rows ({100 * can / args.rows:.2f}% of {args.rows:,}); this run's is "
          f"{'within' if size <= READ_BACK else 'past'} it")
    if not args.no_profile:
        heap(args, work)
        if shutil.which("perf"):
            by_part(os.path.join(work, "perf-damage.data"), core, rvane_run(args.rvane, damaged_recipe, out),
                    DAMAGE_PARTS, "the damaged run by part")
    shutil.rmtree(out, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rvane")
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seed-bench", default=None,
                        help="seed_bench of the same build (default: bench/seed_bench beside rvane)")
    parser.add_argument("--no-load", action="store_true")
    parser.add_argument("--no-profile", action="store_true")
    parser.add_argument("--damage-only", action="store_true",
                        help="only the damaged run beside the same run undamaged")
    args = parser.parse_args()
    args.rvane = os.path.abspath(args.rvane)
    if args.seed_bench is None:
        args.seed_bench = os.path.join(os.path.dirname(args.rvane), "bench", "seed_bench")
    core = cpu()
    work = tempfile.mkdtemp(prefix="rvane-generate-bench-")
    os.chmod(work, 0o755)
    try:
        if args.damage_only:
            damage(args, work, core)
            return 0
        csv_time = faker_and_csv(args, work, core)
        shutil.rmtree(os.path.join(work, "out"), ignore_errors=True)
        written = forms(args, work, core, csv_time)
        damage(args, work, core)
        if not args.no_profile:
            profile(args, work, core, csv_time)
        if not args.no_load:
            loads(args, work, written)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
