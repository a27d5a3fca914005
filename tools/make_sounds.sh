#!/usr/bin/env bash
# Resynthesises assets/sounds/<Database>/<Name>.wav and assets/sounds/databases.json.
# Uses soundgen from BUILD_DIR (default build-art), building it first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-art}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build "$build" --target soundgen -j "$(nproc)" > /dev/null
rm -rf "$root/assets/sounds/Effect" "$root/assets/sounds/UI" "$root/assets/sounds/Music" "$root/assets/sounds/databases.json"
mkdir -p "$root/assets/sounds"
"$build/tools/soundgen/soundgen" "$root/assets/sounds"
