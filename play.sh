#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the game; `./play.sh --server` starts
# the dedicated server. Other options are handed to the program (e.g. --class=guardiao).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
# At most eight compile jobs: more can run a 23 GB machine out of memory.
JOBS=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
cmake --build "$BUILD" -j"$JOBS" --target volmir volmir-server >/dev/null
exec "$BUILD/volmir" "$@"
