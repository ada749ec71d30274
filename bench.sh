#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs benchmarks off-screen: the ones named
# (e.g. `./bench.sh frame render`, for build/bench_frame and build/bench_render), or all.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/prepare.sh
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in bench/*.cpp bench/client/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
targets=()
for n in "${names[@]}"; do targets+=("bench_$n"); done
cmake --build "$BUILD" -j"$JOBS" --target "${targets[@]}" >/dev/null
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_HEADLESS=1
echo "load: $(uptime)"
for t in "${targets[@]}"; do "$BUILD/$t"; done
