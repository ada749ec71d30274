#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the game; `./play.sh --server` starts
# the dedicated server. Other options are handed to the program (e.g. --class=guardiao).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target volmir volmir-server >/dev/null
exec "$BUILD/volmir" "$@"
