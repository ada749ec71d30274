#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs the whole test suite through ctest, then
# builds the dedicated server alone (no client, no graphics libraries) and runs its tests.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
cmake --build "$BUILD" -j"$JOBS" 2>&1 | grep -E 'error|warning:|Error' || true
cmake --build "$BUILD" -j"$JOBS" >/dev/null
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_HEADLESS=1
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 600

SERVER_BUILD="$BUILD-srv"
cmake -S . -B "$SERVER_BUILD" -DCMAKE_BUILD_TYPE=Release -DVOLMIR_CLIENT=OFF -DVOLMIR_BENCH=OFF >/dev/null
cmake --build "$SERVER_BUILD" -j"$JOBS" 2>&1 | grep -E 'error|warning:|Error' || true
cmake --build "$SERVER_BUILD" -j"$JOBS" >/dev/null
ctest --test-dir "$SERVER_BUILD" --output-on-failure -j"$JOBS" --timeout 600
