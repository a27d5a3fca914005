#!/usr/bin/env bash
# The speed of a headless bot run of the real program on one core, in times real time: a Classic
# run of seed 7 for 36000 frames (600 s of game time) and for 3600 frames, each a median of
# several runs. The difference of the two gives the speed of play alone, without the start.
#   bench/headless_speed.sh [BUILD_DIR] [REPS]
set -euo pipefail
build=${1:-build}
reps=${2:-5}
game="$build/polestrike"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')

run() {  # frames -> seconds (median of $reps)
  for _ in $(seq "$reps"); do
    rm -rf "$tmp/data"
    local t0 t1
    t0=$(date +%s.%N)
    taskset -c "$cpu" "$game" --headless --mode classic --bot --seed 7 --frames "$1" --data-dir "$tmp/data" \
      >/dev/null 2>&1
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
  done | sort -n | sed -n "$(( (reps + 1) / 2 ))p"
}

long=$(run 36000)
short=$(run 3600)
awk -v l="$long" -v s="$short" 'BEGIN {
  printf "headless bot run on one core, median of runs:\n"
  printf "  36000 frames (600 s of play): %.3f s  = %.0fx real time\n", l, 600 / l
  printf "   3600 frames  (60 s of play): %.3f s\n", s
  printf "  play alone (the difference):  %.0fx real time\n", 540 / (l - s)
}'
