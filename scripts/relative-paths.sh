#!/usr/bin/env bash
# The compiler launcher of the fuzz build: runs a compile command with every absolute path
# into the clone written relative to the build directory the command runs in. The sanitizers'
# source locations and the names of lambdas carry the paths the compiler was given, which no
# prefix map of this clang rewrites; with relative paths no byte of a binary depends on where
# the clone lies, nor do the addresses of its constants, which the fuzzer learns from.
#
# Usage (CMake's compiler launcher): scripts/relative-paths.sh <clone root> <command...>
set -euo pipefail
root="${1:?usage: scripts/relative-paths.sh <clone root> <command...>}"
shift
root="${root%/}"
relative="$(realpath -m --relative-to="$PWD" "$root")"
args=()
for arg in "$@"; do
  args+=("${arg//"$root"\//"$relative"/}")
done
exec "${args[@]}"
