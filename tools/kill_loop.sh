#!/usr/bin/env bash
# Kills a real server with SIGKILL again and again during account and character creations and
# saves, and checks after every kill that the accounts file loads and holds every change made
# more than 10 s before it. Usage: tools/kill_loop.sh [ROUNDS] (default 60) [BUILD_DIR].
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-60}
BUILD=${2:-build}
export VOLMIR_KILL_ROUNDS=$ROUNDS SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_HEADLESS=1
exec "$BUILD/test_net" --gtest_filter='Server.KillsDuringCreationsAndSavesLoseNothingOlderThanTenSeconds'
