"""What `rvane quick email` costs beside the Node.js library people reach for to fake e-mail
addresses: both write 1,000,000 addresses, one a line, to /dev/null.

  rvane quick email --count 1000000 --seed bench > /dev/null
  node faker/email.mjs 1000000 > /dev/null      (faker.internet.email() in a loop)

Both are timed as whole processes, start-up included, since that is what a user of either waits
for; the time of faker's loop alone is printed beside it for information. The faker package is
installed with `npm ci` from the committed lock file in bench/faker before the runs. Aim: rvane
produces at least three times as many values per second.

Usage: quick_email.py <path to rvane> [--count N] [--runs N]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FAKER = os.path.join(HERE, "faker")
AIM = 3.0


def install_faker():
    subprocess.run(["npm", "ci", "--prefix", FAKER, "--no-audit", "--no-fund", "--loglevel=error"],
                   check=True, stdout=subprocess.DEVNULL)


def timed(command, runs):
    """The median and best wall time of the command, its output sent to /dev/null."""
    times = []
    logs = []
    for _ in range(runs):
        with open(os.devnull, "wb") as sink:
            start = time.perf_counter()
            proc = subprocess.run(command, stdout=sink, stderr=subprocess.PIPE)
            times.append(time.perf_counter() - start)
        if proc.returncode != 0:
            sys.stderr.write(proc.stderr.decode("utf-8", "replace"))
            raise SystemExit(f"{command[0]} ended with status {proc.returncode}")
        logs.append(proc.stderr.decode("utf-8", "replace"))
    return statistics.median(times), min(times), logs


def lines_of(command):
    return subprocess.run(command, capture_output=True, check=True).stdout.decode().splitlines()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rvane")
    parser.add_argument("--count", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    install_faker()
    def rvane_writing(count):
        return [args.rvane, "quick", "email", "--count", str(count), "--seed", "bench"]

    def node_writing(count):
        return ["node", os.path.join(FAKER, "email.mjs"), str(count)]

    # Both must really write what they are timed for.
    for command in (rvane_writing, node_writing):
        shown = lines_of(command(1000))
        if len(shown) != 1000 or not all("@" in line for line in shown):
            raise SystemExit(f"{command(1000)[0]} did not write 1000 addresses")
    rvane = rvane_writing(args.count)
    node = node_writing(args.count)

    rvane_median, rvane_best, _ = timed(rvane, args.runs)
    node_median, node_best, logs = timed(node, args.runs)
    loops = [float(line.split()[1]) for log in logs for line in log.splitlines() if line.startswith("loop ")]

    rvane_rate = args.count / rvane_median
    node_rate = args.count / node_median
    ratio = rvane_rate / node_rate
    print(f"{args.count} e-mail addresses to /dev/null, median of {args.runs} runs")
    print(f"rvane quick email        median {rvane_median * 1000:8.1f} ms  best {rvane_best * 1000:8.1f} ms  "
          f"{rvane_rate:12,.0f} values/s")
    print(f"faker.internet.email()   median {node_median * 1000:8.1f} ms  best {node_best * 1000:8.1f} ms  "
          f"{node_rate:12,.0f} values/s")
    if loops:
        loop = statistics.median(loops)
        print(f"  faker's loop alone     median {loop * 1000:8.1f} ms  {args.count / loop:12,.0f} values/s")
    print(f"ratio rvane / faker = {ratio:.2f} (aim: at least {AIM:.2f}) {'met' if ratio >= AIM else 'MISSED'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
