#!/bin/sh
# rvane generate of generate/people.yaml beside a faker loop, in every form, with the time the
# databases take to load the SQL, and the CSV run damaged beside it undamaged: see
# generate/measure.py for what is measured and how.
# Usage: bench/generate.sh <path to rvane> [--rows N] [--runs N] [--no-load] [--no-profile]
#                          [--damage-only]
if [ $# -lt 1 ]; then
  echo "usage: $0 <path to rvane> [--rows N] [--runs N] [--seed-bench PATH] [--no-load] [--no-profile]" \
    "[--damage-only]" >&2
  exit 2
fi
exec /usr/bin/python3 "$(dirname "$0")/generate/measure.py" "$@"
