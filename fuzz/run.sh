#!/usr/bin/env bash
# `make fuzz`: runs every fuzz target for FUZZ_SECONDS seconds, JOBS targets at a time. Each
# starts from its corpus (fuzz/corpus/<target>: seeds and every input once found failing) and
# the shipped files of its kind; what it learns stays in BUILD/corpus/<target> for the next run.
# An input that fails is written to BUILD/crashes/<target>/: fix the fault, then copy the input
# into fuzz/corpus/<target>/, and the test suite replays it from then on.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: fuzz/run.sh BUILD_DIR}" && pwd)"
seconds="${FUZZ_SECONDS:-60}"
jobs="${JOBS:-$(nproc)}"
mapfile -t targets < "$build/fuzz/targets.txt"  # written by fuzz/CMakeLists.txt

# The shipped files each target starts from, besides its corpus.
seeds() {
  case "$1" in
    data_json) ls "$root"/assets/data/*.json ;;
    prefab_json) find "$root/assets/prefabs" -name '*.json' ;;
    scene_json) ls "$root"/assets/scenes/*.json ;;
    atlas_json) ls "$root"/assets/art/*.json ;;
    services_json) echo "$root/assets/config/services.json" ;;
    physics_json) echo "$root/assets/config/physics.json" ;;
    script) ls "$root"/tests/e2e/fixtures/*.txt ;;
  esac
}

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export POLESTRIKE_ASSETS="$root/assets"

for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t" "$build/seeds/$t" "$build/logs"
  rm -f "$build/crashes/$t"/*
  rm -f "$build/seeds/$t"/*
  seeds "$t" | while read -r f; do cp "$f" "$build/seeds/$t/"; done
done

run_one() {
  local t="$1"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$build/crashes/$t/" "$build/corpus/$t" "$root/fuzz/corpus/$t" "$build/seeds/$t" \
    > "$build/logs/$t.log" 2>&1 || true
}
export -f run_one
export build root seconds
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, ${jobs} at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

failed=0
printf '%-20s %14s %10s %s\n' target executions "exec/s" crashes
for t in "${targets[@]}"; do
  runs=$(awk '/stat::number_of_executed_units:/ {n = $2} END {print n}' "$build/logs/$t.log")
  rate=$(awk '/stat::average_exec_per_sec:/ {n = $2} END {print n}' "$build/logs/$t.log")
  crashes=$(find "$build/crashes/$t" -type f | wc -l)
  printf '%-20s %14s %10s %s\n' "$t" "${runs:-?}" "${rate:-?}" "$crashes"
  if [ "$crashes" -gt 0 ] || [ -z "$runs" ]; then failed=1; fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: failures above; inputs in $build/crashes/<target>/, logs in $build/logs/"
  exit 1
fi
