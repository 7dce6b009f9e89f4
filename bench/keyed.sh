#!/bin/sh
# rvane generate of keyed tables beside the same tables without their keys: see keyed/measure.py.
# Usage: bench/keyed.sh <path to rvane> [--runs N] [--large] [--only NAME]
if [ $# -lt 1 ]; then
  echo "usage: $0 <path to rvane> [--runs N] [--large] [--only NAME]" >&2
  exit 2
fi
exec /usr/bin/python3 "$(dirname "$0")/keyed/measure.py" "$@"
