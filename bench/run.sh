#!/usr/bin/env bash
# Runs every benchmark executable of the build folder given as $1.
set -euo pipefail
build=${1:-build}
for exe in $(find "$build/bench" -maxdepth 3 -type f -executable -name 'bench_*' | sort); do
  echo "== $exe"
  "$exe" --benchmark_min_time=0.2 "${@:2}"
done
