#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded time, all at once, each from a
# scratch copy of its corpus, so that a run never writes into the repository. Fails when any
# target finds something, and prints each finding's input into the log, since the log may be
# all a CI run keeps: packed as gzip in base64 (to restore: base64 -d | gunzip > input) and as
# a hexdump of its first bytes.
#
# Usage: scripts/fuzz.sh <fuzz build directory> [seconds per target, 60 by default]
# The build: CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRVANE_FUZZ=ON -DRVANE_TESTS=OFF
#            cmake --build build-fuzz --target fuzz
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/fuzz.sh <fuzz build directory> [seconds per target]}" && pwd)"
seconds="${2:-60}"

# Each target: its binary in the build, its own options ("-" for none), then the corpus
# directories it starts from. The CSV corpus holds records past the 1 MiB limit, which the
# fuzzer's default longest input would cut short.
targets=(
  "src/adapter/json/json_fuzz - src/adapter/manifestjson/fuzz/corpus src/adapter/responsejson/fuzz/corpus"
  "src/adapter/recipeyaml/recipe_fuzz - tests/recipes/valid tests/recipes/invalid"
  "src/adapter/sourcecsv/csv_fuzz -max_len=1100000 src/adapter/sourcecsv/fuzz/corpus"
  "src/adapter/manifestjson/manifest_fuzz - src/adapter/manifestjson/fuzz/corpus"
  "src/adapter/responsejson/response_fuzz - src/adapter/responsejson/fuzz/corpus"
)

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The symbolizer turns a sanitizer's addresses into functions and lines (llvm-14 brings it).
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)}"

names=()
for entry in "${targets[@]}"; do
  read -r binary options corpora <<<"$entry"
  [ "$options" = - ] && options=""
  name="$(basename "$binary")"
  names+=("$name")
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/findings" "$work/tmp"
  n=0
  for dir in $corpora; do
    n=$((n + 1))
    for f in "$root/$dir"/*; do cp "$f" "$work/corpus/$n-$(basename "$f")"; done
  done
  if [ ! -x "$build/$binary" ]; then
    echo "$name: $build/$binary is not built" >"$work/log"
    echo 1 >"$work/rc"
    continue
  fi
  # A fixed seed and a bounded time, so that a run is repeatable and ends; the slowest input
  # and the memory a run may take are bounded too, so that a hang or a leak is a finding. An
  # input slower than usual but within the bound (a busy machine) is not one.
  (
    cd "$work"
    rc=0
    TMPDIR="$work/tmp" "$build/$binary" -seed=1 -max_total_time="$seconds" -timeout=60 -report_slow_units=60 -rss_limit_mb=4096 \
      -print_final_stats=1 $options -artifact_prefix="$work/findings/" "$work/corpus" >"$work/log" 2>&1 || rc=$?
    echo "$rc" >"$work/rc"
  ) &
done
wait

failed=0
for name in "${names[@]}"; do
  work="$scratch/$name"
  rc="$(cat "$work/rc")"
  findings=("$work"/findings/*)
  if [ "$rc" = 0 ] && [ ! -e "${findings[0]}" ]; then
    echo "$name: nothing found ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$' || echo '?') inputs run)"
    continue
  fi
  failed=1
  echo "=== $name: FOUND SOMETHING (exit status $rc) ==="
  tail -n 80 "$work/log"
  for f in "${findings[@]}"; do
    [ -e "$f" ] || continue
    echo "--- $name: the input $(basename "$f"), $(stat -c %s "$f") bytes, gzip in base64 ---"
    gzip -9nc "$f" | base64 -w 100
    echo "--- its first 512 bytes ---"
    head -c 512 "$f" | od -A d -t x1z -v
  done
done
exit "$failed"
