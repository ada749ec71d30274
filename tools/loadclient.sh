#!/usr/bin/env bash
# Load run of the game server: 1000, then 4000 scripted clients on loopback log in, enter the
# world (20 of the 4000 crowded in the capital's square, the rest spread over the continent's
# land) and send their state ten times a second, then a crowd of 20 alone; prints logins per
# second, the server thread's CPU time per 0.1 s tick (and its transport pump thread's, and both
# together), the bytes per client per second, a spread
# client's and a crowd member's received bytes per second and the largest state batch. Also the
# login costs (client Argon2id, server SRP arithmetic).
# Usage: tools/loadclient.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target bench_net -j3 >/dev/null
exec "$BUILD/bench_net" --benchmark_counters_tabular=true
