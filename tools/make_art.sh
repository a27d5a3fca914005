#!/usr/bin/env bash
# Redraws every sprite and repacks assets/art/{game,maps,ui}.{pix,json}.
# Uses the tools from BUILD_DIR (default build-art), building them first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-art}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build "$build" --target artgen atlaspack -j "$(nproc)" > /dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tools/artgen/artgen" "$work"
mkdir -p "$root/assets/art"
rm -f "$root"/assets/art/*.png "$root"/assets/art/*.pix "$root"/assets/art/*.json
"$build/tools/atlaspack/atlaspack" "$work/game" "$work/maps" "$work/ui" "$root/assets/art"
# The program's desktop icon at every size (installed into the icon theme, and the window's own).
rm -f "$root"/assets/icons/polestrike-*.png
"$build/tools/artgen/artgen" --app-icons "$root/assets/icons"
