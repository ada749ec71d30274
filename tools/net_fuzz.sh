#!/usr/bin/env bash
# Builds the server and the network tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-asan unless BUILD_DIR is set) and drives the real server with a million hostile
# packets from many peers, stops it cleanly so that the leak check runs, and checks that no
# account the fuzzing peers did not own changed.
# Usage: tools/net_fuzz.sh [PACKETS] [PEERS]   (defaults 1000000 and 48)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-asan}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLMIR_SANITIZE=ON -DVOLMIR_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j3 --target volmir-server test_net >/dev/null
export VOLMIR_FUZZ_PACKETS=${1:-1000000} VOLMIR_FUZZ_PEERS=${2:-48}
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/cmake/sanitizers.supp
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_HEADLESS=1
exec "$BUILD/test_net" --gtest_also_run_disabled_tests \
  --gtest_filter='Fuzz.DISABLED_AMillionPacketsFromManyPeersChangeNothingTheyDoNotOwn'
