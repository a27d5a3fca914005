#!/usr/bin/env bash
# `make check`: the test suite and the replay of every fuzz corpus, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (see the Makefile), run with the sanitizers' settings. Any report
# fails the test it came from.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-check}"
jobs="${JOBS:-$(nproc)}"

# The game's crash reporter takes fatal signals itself, and its tests raise them on purpose: the
# sanitizers leave those signals alone (a crash still ends its test, with the signal).
signals="handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:allow_user_segv_handler=1"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:$signals"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:$signals"
# SDL unloads the GL driver when a real window closes; the leak checker then no longer sees the
# driver's own globals and takes the memory they hold for leaked. The driver is kept loaded, so
# what it holds stays reachable (and a real leak of ours still shows).
for driver in /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib64/dri/swrast_dri.so; do
  if [ -e "$driver" ]; then
    export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
    break
  fi
done

cd "$build"
ctest --output-on-failure -j "$jobs"
