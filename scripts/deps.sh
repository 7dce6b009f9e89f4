#!/usr/bin/env bash
# Installs every package the build, the tests and the benchmarks need, with apt-get.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libssl-dev libicu-dev libfyaml-dev libsimdjson-dev libre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsimde-dev
  python3 python3-yaml python3-stdnum util-linux strace
  clang libclang-rt-14-dev llvm-14
  sqlite3 postgresql mariadb-server
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js runs the Gherkin parser the tests check the .feature export with. A machine may carry
# its own build of it (with npm inside); only when either command is missing are Debian's taken.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 \
  || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
