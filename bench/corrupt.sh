#!/bin/sh
# rvane corrupt over a 1 GiB, 11-column CSV file beside Python's csv module copying it, and
# corrupt's peak memory at 1 GiB and at a quarter of it: see corrupt/measure.py.
# Usage: bench/corrupt.sh <path to rvane> [--gib N] [--runs N] [--work DIR]
if [ $# -lt 1 ]; then
  echo "usage: $0 <path to rvane> [--gib N] [--runs N] [--work DIR]" >&2
  exit 2
fi
exec /usr/bin/python3 "$(dirname "$0")/corrupt/measure.py" "$@"
