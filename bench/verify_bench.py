"""What rvane verify costs on the largest documents it reads, beside the cost of merely parsing
them with Python's json module.

Writes a sound expectation manifest of almost 48 MiB (an envelope listing two entities with
their row counts, applied entries with locations, values, expectations and confidences, a few
refused ones) and the response record an application that behaves almost as the manifest says
would leave for the same dataset, then times, in one run, the two taking turns on one processor:

  rvane verify <manifest> <response>
  /usr/bin/python3 -c "json.load(manifest); json.load(response)"

and reports the peak memory of each; then both again with glibc's malloc asked to use transparent
huge pages, for information. Then the same documents cut to a manifest of 10 MiB, to see that
verify's processor time (user and system, from wait4, with the minor page faults beside it)
grows no faster than its input. Aims: verify takes at most 0.30 of the processor time Python needs
just to parse the two files, at most twice the two files' size in memory, and its processor time
grows from 10 to 48 MiB by no more than its input does.

Then the sizes between: manifests of 1, 12 and 48 MiB, each with its record, for verify's processor
time and its peak memory over the two files (aim: what the documents add to the peak of a run on
two documents of one entry, the process's own memory, at most 1.5 x the files at every size); and datasets of 100,000 and 300,000
one-row tables, named in a shuffled order, each with an entry on every tenth table, for the growth of
verify's processor time and peak memory with the number of tables (aim: at most 3.3 x each for 3 x
the tables).

Usage: verify_bench.py <path to rvane> [--runs N] [--dir DIR]
"""

import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

MAX_SIZE = 48 * 1024 * 1024
# Room for the envelope and the closing lines under the bound the reader holds files to.
MANIFEST_TARGET = MAX_SIZE - 64 * 1024
# The smaller manifest the growth of the cost is measured from.
SMALL_TARGET = 10 * 1024 * 1024
AIM_TIME = 0.30  # verify's processor time over python3 json.load's, at the largest documents
AIM_MEMORY = 2.0  # verify's peak memory over the two files' size
AIM_MEMORY_EVERY_SIZE = 1.5  # the peak above a run on one entry over the files, at each of SIZES
SIZES = (1, 12, 48)  # MiB of manifest
TABLES = (100_000, 300_000)  # one-row tables, their names in a shuffled order
AIM_TABLES = 3.3  # verify's processor time and peak memory at the most tables over those at the fewest

# Catalog entries with the expectation and confidence the catalog gives them, a field they
# apply to, and a value before and after.
DAMAGE = [
    ("L2.string.empty", "L2", "rejection", "soft", "last_name", "Kowalska", "",
     "Text replaced by the empty string, which a required field must refuse."),
    ("L2.type.string_in_numeric", "L2", "rejection", "hard", "quantity", "12", "n/a",
     "Text where the schema declares a number; an importer that takes it corrupts every sum."),
    ("L3.checksum.off_by_one", "L3", "rejection", "hard", "pesel", "44051401359", "44051401358",
     "One digit changed so that the check digit no longer matches the rest of the identifier."),
    ("L2.date.impossible", "L2", "rejection", "hard", "birth_date", "1987-02-14", "1987-02-30",
     "A well-formed date that does not exist in the calendar."),
    ("REV.name.apostrophe", "REV", "acceptance", "hard", "last_name", "OBrien", "O'Brien",
     "A real surname with an apostrophe, which a careful application must take as it is."),
    ("L2.coercion.text_to_number", "L2", "acceptance", "soft", "postal_code", "2345", "02345",
     "Leading zeros that a spreadsheet or a careless importer turns into a number."),
    ("UNI.emoji.basic", "UNI", "acceptance", "soft", "note", "thanks", "thanks \U0001f600",
     "A single emoji inside a text value, which text storage has to keep intact."),
    ("L3.sentinel.placeholder_value", "L3", "warning", "soft", "birth_date", "1987-02-14", "1900-01-01",
     "A meaningless placeholder that passes every format check and should be flagged."),
]
ENTITIES = ("customers", "orders")


def write_documents(manifest_path, response_path, seed=7, target=MANIFEST_TARGET):
    rnd = random.Random(seed)
    damaged = {t: {} for t in ENTITIES}  # table -> row -> list of expectations
    entries = 0
    mutated = 0
    applied = 0
    with open(manifest_path, "w", encoding="utf-8") as m:
        m.write('{\n  "spec_version": "0.2",\n  "defects": [')
        size = m.tell()
        row = 0
        first = True
        while size < target:
            row += 1
            for table in ENTITIES:
                if rnd.random() >= 0.3:
                    continue
                mutator, layer, expectation, confidence, field, before, after, why = rnd.choice(DAMAGE)
                entry = {
                    "id": f"{table}-{row}-{mutator}",
                    "location": {"entity": table, "row": row, "field": field},
                    "mutator": mutator,
                    "layer": layer,
                }
                done = rnd.random() >= 0.03
                if done:
                    entry.update({"applied": True, "value_before": before, "value_after": after})
                else:
                    entry["applied"] = False
                entry.update({"expectation": expectation, "confidence": confidence, "rationale": why})
                if not done:
                    entry["failure_reason"] = "the value has no part this damage could change"
                    entry["failure_kind"] = "declined_by_mutator"
                text = json.dumps(entry, ensure_ascii=False, separators=(",", ":"))
                m.write(("\n    " if first else ",\n    ") + text)
                size += len(text.encode("utf-8")) + 6
                first = False
                entries += 1
                if done:
                    applied += 1
                    rows = damaged[table].setdefault(row, [])
                    if not rows:
                        mutated += 1
                    rows.append(expectation)
        rows_per_table = row
        run = {
            "generated_at": "2024-05-01T10:00:00Z",
            "seed": str(seed),
            "locale": "pl_PL",
            "catalog_version": "0.1",
            "recipe": "shop",
            "rows_total": rows_per_table * len(ENTITIES),
            "entities": [{"entity": t, "rows_total": rows_per_table} for t in ENTITIES],
            "rows_mutated": mutated,
            "defects_requested": entries,
            "defects_applied": applied,
        }
        envelope = json.dumps(run, indent=2, ensure_ascii=False).replace("\n", "\n  ")
        m.write('\n  ],\n  "run": ' + envelope + "\n}\n")

    # The application gets almost everything right: one answer in a hundred on a damaged row
    # goes the wrong way, which leaves findings for the report to print.
    with open(response_path, "w", encoding="utf-8") as r:
        r.write('{"spec_version": "0.2", "dataset": {"rows_total": %d}, "rows": [' % (rows_per_table * len(ENTITIES)))
        first = True
        for table in ENTITIES:
            for n in range(1, rows_per_table + 1):
                wanted = damaged[table].get(n, ())
                a = {"entity": table, "row": n}
                if "rejection" in wanted:
                    a["verdict"] = "rejected"
                    a["code"] = "E_INVALID"
                else:
                    a["verdict"] = "accepted"
                if "warning" in wanted:
                    a["warnings"] = ["placeholder value"]
                if wanted and rnd.random() < 0.01:
                    a["verdict"] = "accepted" if a["verdict"] == "rejected" else "rejected"
                if n % 20 == 0:
                    a["stored"] = {"note": "kept"}
                r.write(("\n  " if first else ",\n  ") + json.dumps(a, ensure_ascii=False))
                first = False
        r.write("]}\n")
    return entries, rows_per_table * len(ENTITIES)


def write_tables(manifest_path, response_path, tables):
    """A dataset of one-row tables, an applied rejection on every tenth, answered as it asks. The
    names are listed, damaged and answered in one shuffled order, so that no cost can hide in
    names that come sorted."""
    names = ["t%d" % i for i in range(tables)]
    random.Random(5).shuffle(names)
    defects = [{"id": "%s-1" % names[i], "location": {"entity": names[i], "row": 1, "field": "pesel"},
                "mutator": "L3.checksum.off_by_one", "layer": "L3", "applied": True, "value_before": "44051401359",
                "value_after": "44051401358", "expectation": "rejection", "confidence": "hard",
                "rationale": "One digit changed."} for i in range(0, tables, 10)]
    run = {"generated_at": "2024-05-01T10:00:00Z", "seed": "7", "locale": "pl_PL", "catalog_version": "0.1",
           "recipe": "tables", "rows_total": tables,
           "entities": [{"entity": name, "rows_total": 1} for name in names],
           "rows_mutated": len(defects), "defects_requested": len(defects), "defects_applied": len(defects)}
    with open(manifest_path, "w", encoding="utf-8") as m:
        json.dump({"spec_version": "0.2", "defects": defects, "run": run}, m)
    rows = [{"entity": names[i], "row": 1, "verdict": "rejected" if i % 10 == 0 else "accepted"}
            for i in range(tables)]
    with open(response_path, "w", encoding="utf-8") as r:
        json.dump({"spec_version": "0.2", "dataset": {"rows_total": tables}, "rows": rows}, r)


def processor():
    """One processor for every timed run, so that neither side gets help from a second core and
    the two sides share its load alike."""
    allowed = sorted(os.sched_getaffinity(0))
    return allowed[len(allowed) // 2]


def timed(command, runs, env=None):
    """Median and best wall time, exit status, the last run's standard error, the largest peak
    memory of any run in bytes, and the median processor time (user and system) and minor page
    faults. The command runs under /usr/bin/time, which measures it alone: a process started
    straight from this one would count this one's memory, which it shares until it runs its
    program, as its own peak. The processor time is what wait4 gives of /usr/bin/time and the
    command it waited for, to the microsecond: /usr/bin/time prints it in hundredths of a
    second, a tenth of a run of 100 ms. Every run is held to one processor."""
    return alternated([command], runs, env)[0]


def alternated(commands, runs, env=None):
    """timed for each command, the commands taking turns run by run on the one processor, so
    that a change in the machine's load falls on every side alike."""
    core = processor()
    samples = [{"times": [], "cpu": [], "faults": [], "peak": 0, "status": None, "tail": b""} for _ in commands]
    with tempfile.NamedTemporaryFile(prefix="verify-bench-", suffix=".time") as measured:
        for _ in range(runs):
            for command, got in zip(commands, samples):
                start = time.perf_counter()
                proc = subprocess.Popen(["/usr/bin/time", "-q", "-o", measured.name, "-f", "%U %S %M %R", *command],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                                        preexec_fn=lambda: os.sched_setaffinity(0, {core}))
                got["tail"] = proc.stderr.read()
                _, waited, usage = os.wait4(proc.pid, 0)
                got["times"].append(time.perf_counter() - start)
                proc.stderr.close()
                got["status"] = os.waitstatus_to_exitcode(waited)
                with open(measured.name, encoding="ascii") as f:
                    _, _, rss, minor = f.read().split()[-4:]
                got["peak"] = max(got["peak"], int(rss) * 1024)
                got["cpu"].append(usage.ru_utime + usage.ru_stime)
                got["faults"].append(int(minor))
    return [Timed(statistics.median(g["times"]), min(g["times"]), g["status"], g["tail"], g["peak"],
                  statistics.median(g["cpu"]), statistics.median(g["faults"])) for g in samples]


class Timed:
    def __init__(self, median, best, status, tail, peak, cpu, faults):
        self.median, self.best, self.status, self.tail, self.peak = median, best, status, tail, peak
        self.cpu, self.faults = cpu, faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rvane")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--dir")
    args = parser.parse_args()

    load = "import json,sys\nfor p in sys.argv[1:]:\n    with open(p, 'rb') as f: json.load(f)\n"
    with tempfile.TemporaryDirectory(prefix="verify-bench-", dir=args.dir) as work:
        manifest_path = os.path.join(work, "expectation-manifest.json")
        response_path = os.path.join(work, "response.json")
        small_manifest = os.path.join(work, "small-manifest.json")
        small_response = os.path.join(work, "small-response.json")
        entries, rows = write_documents(manifest_path, response_path)
        write_documents(small_manifest, small_response, target=SMALL_TARGET)
        manifest_size = os.path.getsize(manifest_path)
        response_size = os.path.getsize(response_path)
        both = manifest_size + response_size
        small_both = os.path.getsize(small_manifest) + os.path.getsize(small_response)

        verify, python = alternated([[args.rvane, "verify", manifest_path, response_path],
                                     ["/usr/bin/python3", "-c", load, manifest_path, response_path]], args.runs)
        small = timed([args.rvane, "verify", small_manifest, small_response], args.runs)
        # On a machine where first touching memory is dear, what huge pages for malloc's memory
        # would change; for information, beside the run as the user starts it.
        huge = dict(os.environ, GLIBC_TUNABLES="glibc.malloc.hugetlb=1")
        huge_verify, huge_python = alternated([[args.rvane, "verify", manifest_path, response_path],
                                               ["/usr/bin/python3", "-c", load, manifest_path, response_path]],
                                              args.runs, huge)

    mib = 1024 * 1024
    print(f"manifest {manifest_size / mib:.1f} MiB ({entries} entries), response record "
          f"{response_size / mib:.1f} MiB ({rows} rows)")
    print(f"rvane verify        median {verify.median * 1000:8.1f} ms  best {verify.best * 1000:8.1f} ms  "
          f"cpu {verify.cpu * 1000:8.1f} ms  minor faults {verify.faults:8.0f}  exit status {verify.status}")
    print(f"python3 json.load   median {python.median * 1000:8.1f} ms  best {python.best * 1000:8.1f} ms  "
          f"cpu {python.cpu * 1000:8.1f} ms  exit status {python.status}")
    print(f"with glibc.malloc.hugetlb=1: rvane verify cpu {huge_verify.cpu * 1000:.1f} ms, python3 cpu "
          f"{huge_python.cpu * 1000:.1f} ms, ratio {huge_verify.cpu / huge_python.cpu:.2f}")
    print(f"on processor {processor()}, each side's median processor time of {args.runs} runs, taking turns")
    ratio = verify.cpu / python.cpu
    memory = verify.peak / both
    print(f"time: verify / python = {ratio:.2f} (aim: at most {AIM_TIME:.2f}) {'met' if ratio <= AIM_TIME else 'MISSED'}")
    print(f"peak memory of rvane {verify.peak / mib:.1f} MiB = {memory:.2f} x the two files "
          f"(aim: at most {AIM_MEMORY:.2f}) {'met' if memory <= AIM_MEMORY else 'MISSED'}; python3 json.load "
          f"{python.peak / mib:.1f} MiB = {python.peak / both:.2f} x")
    grown, input_grown = verify.cpu / small.cpu, both / small_both
    print(f"from {small_both / mib:.1f} to {both / mib:.1f} MiB of input ({input_grown:.2f} x): verify's processor "
          f"time {small.cpu * 1000:.1f} to {verify.cpu * 1000:.1f} ms ({grown:.2f} x), minor faults "
          f"{small.faults:.0f} to {verify.faults:.0f} (aim: time grows no faster than the input) "
          f"{'met' if grown <= input_grown else 'MISSED'}")
    checked = [verify, small]
    with tempfile.TemporaryDirectory(prefix="verify-bench-", dir=args.dir) as work:
        empty_m, empty_r = os.path.join(work, "empty-m.json"), os.path.join(work, "empty-r.json")
        write_tables(empty_m, empty_r, 1)
        empty = timed([args.rvane, "verify", empty_m, empty_r], args.runs)
        checked.append(empty)
        print(f"a run on documents of one table and one entry: peak memory {empty.peak / mib:.1f} MiB")
        for size in SIZES:
            m, r = os.path.join(work, "m%d.json" % size), os.path.join(work, "r%d.json" % size)
            write_documents(m, r, target=size * mib - (64 * 1024 if size * mib >= MAX_SIZE else 0))
            files = os.path.getsize(m) + os.path.getsize(r)
            t = timed([args.rvane, "verify", m, r], args.runs)
            checked.append(t)
            # The aim is on what the documents add to the run on one entry: the process's own
            # memory (its catalog, its code) is the same for a file of a kilobyte and one of a
            # gigabyte, and below a few MiB of input it alone is several times the files. The
            # whole peak is beside it.
            added = (t.peak - empty.peak) / files
            print(f"manifest of {size} MiB, {files / mib:.1f} MiB with its record: cpu {t.cpu * 1000:8.1f} ms, peak "
                  f"{t.peak / mib:.1f} MiB = {t.peak / files:.2f} x the files; above the run on one entry "
                  f"{added:.2f} x the files (aim: at most {AIM_MEMORY_EVERY_SIZE:.2f}) "
                  f"{'met' if added <= AIM_MEMORY_EVERY_SIZE else 'MISSED'}")
        by_tables = []
        for tables in TABLES:
            m, r = os.path.join(work, "tm%d.json" % tables), os.path.join(work, "tr%d.json" % tables)
            write_tables(m, r, tables)
            t = timed([args.rvane, "verify", m, r], args.runs)
            checked.append(t)
            by_tables.append(t)
            print(f"{tables} one-row tables: cpu {t.cpu * 1000:8.1f} ms, peak {t.peak / mib:.1f} MiB")
        grown = by_tables[-1].cpu / max(by_tables[0].cpu, 1e-3)
        peak_grown = by_tables[-1].peak / max(by_tables[0].peak, 1)
        print(f"from {TABLES[0]} to {TABLES[-1]} tables ({TABLES[-1] / TABLES[0]:.0f} x): verify's processor time "
              f"grows {grown:.2f} x and its peak {peak_grown:.2f} x (aim: at most {AIM_TABLES:.1f} x each) "
              f"{'met' if grown <= AIM_TABLES and peak_grown <= AIM_TABLES else 'MISSED'}")
    for t in checked:
        if t.status not in (0, 4):
            sys.stderr.write(t.tail.decode("utf-8", "replace"))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
