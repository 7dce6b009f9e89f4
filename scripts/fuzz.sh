#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build, two at a time, each from a scratch copy of its
# corpus, so that a run never writes into the repository. By default each target executes a
# fixed number of inputs from a fixed seed, and every run of one commit executes the same
# inputs: that is the gate CI runs. Given --seconds, each target runs for that long instead,
# which finds more and repeats nothing.
#
# A finding fails the run: a crash, a sanitizer's report, a failed check, a leak, memory past
# the limit, or one input running past the per-input bound. An input slower than usual but
# within the bound is printed as a note. Each finding's input goes into the log, since the log
# may be all a CI run keeps: packed as gzip in base64 (to restore: base64 -d | gunzip > input)
# and as a hexdump of its first bytes.
#
# Usage: scripts/fuzz.sh <fuzz build directory> [--seconds N | --runs N]
#   --runs N gives every target N inputs instead of its own number.
# The build: CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRVANE_FUZZ=ON
#            cmake --build build-fuzz --target fuzz
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
usage="usage: scripts/fuzz.sh <fuzz build directory> [--seconds N | --runs N]"
build="$(cd "${1:?$usage}" && pwd)"
shift
seconds=""
runs=""
case "${1:-}" in
  "") ;;
  --seconds) seconds="${2:?$usage}"; shift 2 ;;
  --runs) runs="${2:?$usage}"; shift 2 ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
[ $# -eq 0 ] || { echo "$usage" >&2; exit 2; }

# Each run: its name, the target's binary in the build, the inputs it executes in the gate, the
# longest input it makes (a corpus file longer than that is left out; "-" for the fuzzer's
# default), the dictionary of words its mutations insert ("-" for none), then the corpus
# directories it starts from. The corpora and dictionaries hold the shapes that reach the deep
# paths of a reader (a mapping of many keys, escapes, a key twice, anchors; rows twice and out
# of order), which mutations of small inputs alone meet too rarely. The numbers are sized so that
# all of them take about three minutes on two cores; the recipe reader, the cheapest to run and
# the one whose faults need the longest mutation chains, has the largest share. The source
# reader runs twice: on files of up to
# 64 KiB, which are quick and go through the whole corrupt run, and, with fewer inputs, from
# the files that reach its limits (a record of a mebibyte, a line across its 256 KiB buffer,
# thousands of columns), which cost a hundred times as much each.
targets=(
  "json_fuzz src/adapter/json/json_fuzz 200000 - src/adapter/json/fuzz/json_fuzz.dict src/adapter/manifestjson/fuzz/corpus src/adapter/responsejson/fuzz/corpus"
  "recipe_fuzz src/adapter/recipeyaml/recipe_fuzz 300000 - src/adapter/recipeyaml/fuzz/recipe_fuzz.dict tests/recipes/valid tests/recipes/invalid src/adapter/recipeyaml/fuzz/corpus"
  "csv_fuzz src/adapter/sourcecsv/csv_fuzz 40000 65536 - src/adapter/sourcecsv/fuzz/corpus"
  "csv_fuzz:limits src/adapter/sourcecsv/csv_fuzz 2000 1100000 - src/adapter/sourcecsv/fuzz/corpus"
  "manifest_fuzz src/adapter/manifestjson/manifest_fuzz 40000 - src/adapter/manifestjson/fuzz/manifest_fuzz.dict src/adapter/manifestjson/fuzz/corpus"
  "response_fuzz src/adapter/responsejson/response_fuzz 60000 - src/adapter/responsejson/fuzz/response_fuzz.dict src/adapter/responsejson/fuzz/corpus"
)

# The bound on one input, in seconds: a hundred times the slowest corpus input (about half a
# second), since a small file whose long column name every manifest entry repeats still takes
# seconds. An input past a tenth of the bound is reported as slow, which is no finding.
timeout=60
slow=6

# In memory where the system has it: the corrupt run syncs every file it writes.
scratch="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
symbolizer="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)}"

# A repeatable run needs the same addresses every time, since the compared values the fuzzer
# learns from hold pointers: the address space is not randomised where the system lets us say
# so, and the environment, the program's name and every path it is given are the same on
# every run, whatever directory the clone or the scratch copy is in.
norandom=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom="setarch $(uname -m) -R"
elif [ -z "$seconds" ]; then
  echo "note: this system randomises addresses and will not let us stop it; two runs of one commit may execute different inputs"
fi

# Runs one target in its scratch directory; its log, status and findings stay there.
fuzz() {
  local binary="$1" count="$2" longest="$3" dictionary="$4" work="$5"
  local options=""
  [ "$longest" != - ] && options="-max_len=$longest"
  [ "$dictionary" != - ] && options="$options -dict=dictionary"
  local bound="-runs=$count"
  [ -n "$runs" ] && bound="-runs=$runs"
  [ -n "$seconds" ] && bound="-max_total_time=$seconds"
  cd "$work"
  # A copy, not a link: the sanitizers' runtime reads the path the process runs from, and its
  # length moves the addresses of what they allocate after it, which the fuzzer learns from.
  # In the scratch directory that path is as long from every clone.
  cp "$build/$binary" target
  local rc=0
  # shellcheck disable=SC2086
  env -i PATH=/usr/bin:/bin TMPDIR=tmp ASAN_SYMBOLIZER_PATH="$symbolizer" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    $norandom ./target -seed=1 "$bound" -reload=0 -timeout="$timeout" -report_slow_units="$slow" \
    -rss_limit_mb=4096 -print_final_stats=1 $options -artifact_prefix=findings/ corpus >log 2>&1 || rc=$?
  echo "$rc" >rc
}

names=()
for entry in "${targets[@]}"; do
  read -r name binary count longest dictionary corpora <<<"$entry"
  names+=("$name")
  work="$scratch/$name"
  mkdir -p "$work/corpus" "$work/findings" "$work/tmp"
  [ "$dictionary" != - ] && cp "$root/$dictionary" "$work/dictionary"
  n=0
  for dir in $corpora; do
    n=$((n + 1))
    for f in "$root/$dir"/*; do
      [ "$longest" != - ] && [ "$(wc -c <"$f")" -gt "$longest" ] && continue
      cp "$f" "$work/corpus/$n-$(basename "$f")"
    done
  done
  if [ ! -x "$build/$binary" ]; then
    echo "$name: $build/$binary is not built" >"$work/log"
    echo 1 >"$work/rc"
    continue
  fi
  # Two at a time: a machine of this project may have no more cores than that.
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n || true; done
  (fuzz "$binary" "$count" "$longest" "$dictionary" "$work") &
done
wait

failed=0
for name in "${names[@]}"; do
  work="$scratch/$name"
  rc="$(cat "$work/rc")"
  found=()
  slowest=()
  for f in "$work"/findings/*; do
    [ -e "$f" ] || continue
    case "$(basename "$f")" in
      slow-unit-*) slowest+=("$f") ;;
      *) found+=("$f") ;;
    esac
  done
  if [ "$rc" = 0 ] && [ ${#found[@]} -eq 0 ]; then
    # "#40000 DONE cov: ... lim: ..." without the figures of speed and memory, which vary.
    done_line="$(grep -m1 -E '^#[0-9]+[[:space:]]+DONE' "$work/log" | sed -E 's/[[:space:]]+/ /g; s/ exec\/s.*//' || true)"
    inputs="${done_line%% DONE*}"
    echo "$name: nothing found (${inputs#\#} inputs run; ${done_line#* DONE })"
    for f in "${slowest[@]}"; do
      echo "note: $name: an input of $(wc -c <"$f") bytes took more than $slow s, within the bound of $timeout s"
    done
    continue
  fi
  failed=1
  echo "=== $name: FOUND SOMETHING (exit status $rc) ==="
  tail -n 80 "$work/log"
  for f in "${found[@]}"; do
    echo "--- $name: the input $(basename "$f"), $(wc -c <"$f") bytes, gzip in base64 ---"
    gzip -9nc "$f" | base64 -w 100
    echo "--- its first 512 bytes ---"
    head -c 512 "$f" | od -A d -t x1z -v
  done
done
exit "$failed"
