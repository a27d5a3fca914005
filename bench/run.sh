#!/usr/bin/env bash
# Runs every benchmark executable of the build folder given as $1.
set -euo pipefail
build=${1:-build}
for exe in $(find "$build/bench" -maxdepth 3 -type f -executable -name 'bench_*' | sort); do
  case "$(basename "$exe")" in bench_startup | bench_bare_window) continue ;; esac
  echo "== $exe"
  "$exe" --benchmark_min_time=0.2 "${@:2}"
done
echo "== $build/bench/game_run/bench_game_run --size 1080x1920"
"$build/bench/game_run/bench_game_run" --size 1080x1920 --benchmark_min_time=0.2 "${@:2}"
echo "== start-up (a virtual display when there is none)"
if [ -n "${DISPLAY:-}" ]; then "$build/bench/startup/bench_startup"; else xvfb-run -a "$build/bench/startup/bench_startup"; fi
echo "== headless speed"
bash "$(dirname "$0")/headless_speed.sh" "$build"
