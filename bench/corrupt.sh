#!/bin/sh
# rvane corrupt over an 11-column CSV file beside DuckDB on one thread copying it, in CPU time per
# row at two sizes, with the peak memory of both: see corrupt/measure.py.
# Usage: bench/corrupt.sh <path to rvane> [--rows N] [--runs N] [--work DIR] [--text]
if [ $# -lt 1 ]; then
  echo "usage: $0 <path to rvane> [--rows N] [--runs N] [--work DIR] [--text]" >&2
  exit 2
fi
exec /usr/bin/python3 "$(dirname "$0")/corrupt/measure.py" "$@"
