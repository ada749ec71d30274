#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the game; `./play.sh --server` starts
# the dedicated server. Other options are handed to the program (e.g. --class=guardiao).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
cmake --build "$BUILD" -j"$JOBS" --target volmir volmir-server >/dev/null
exec "$BUILD/volmir" "$@"
