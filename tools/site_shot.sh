#!/usr/bin/env bash
# Pictures the server's site page in headless Chromium: starts volmir-server with its site on a
# free port and a throw-away data folder, loads the page and writes a PNG (build/site.png unless
# a file is named).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh site-shot
out=$(realpath -m "${1:-build/site.png}")
[ -x build/volmir-server ] || cmake --build build -j3 --target volmir-server >/dev/null
data=$(mktemp -d)
port=$((20000 + RANDOM % 20000))
VOLMIR_DATA_DIR="$data" build/volmir-server --testserver --port=0 --web-port="$port" >"$data/server.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$data"' EXIT
for _ in $(seq 100); do
  grep -q "SITE do jogo em" "$data/server.log" && break
  sleep 0.1
done
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$data/chromium" \
  --window-size=1280,1000 --virtual-time-budget=3000 --screenshot="$out" "http://127.0.0.1:$port/" \
  >/dev/null 2>&1
echo "$out"
