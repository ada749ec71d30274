#!/usr/bin/env bash
# Where the server's transport pump thread spends its time under the load test: runs one case of
# bench_net (by default 4000 clients with a crowd of 20) with perf recording the thread named
# vo-pump, then prints, for the counted seconds at the end of the run, the shares of its samples
# in the kernel and in user space, in sending and receiving, and in the delivery of each sent
# datagram into the receiving socket (the softirq that on loopback runs in the sender's system
# call, waking the client's thread; on a real network the receiving machine does that work, and
# the server's own socket delivery, done here by the clients' threads, comes in its place).
# Needs perf (Debian's linux-perf) and the rights to record another thread (root, or
# kernel.perf_event_paranoid at most 1).
# Usage: tools/pump_profile.sh [build folder] [bench case, e.g. 1000/0]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
CASE="${2:-4000/20}"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target bench_net -j3 >/dev/null
OUT="$(mktemp -d)"
# KEEP=1 keeps the recording (its folder is printed).
[ "${KEEP:-0}" = 1 ] && echo "recording in $OUT" || trap 'rm -rf "$OUT"' EXIT
"$BUILD/bench_net" --benchmark_filter="BM_ServerClients/$CASE/" --benchmark_counters_tabular=true >"$OUT/bench.txt" 2>&1 &
BENCH=$!
TID=""
for _ in $(seq 1 200); do
  TID=$(ps -T -p "$BENCH" -o spid=,comm= | awk '$2 == "vo-pump" { print $1; exit }')
  [ -n "$TID" ] && break
  sleep 0.1
done
[ -n "$TID" ] || { echo "no vo-pump thread" >&2; wait "$BENCH"; exit 1; }
perf record -q -g -t "$TID" -o "$OUT/pump.data" >/dev/null 2>&1 &
PERF=$!
wait "$BENCH"
kill -INT "$PERF" 2>/dev/null || true
wait "$PERF" || true
cat "$OUT/bench.txt"
# The counted seconds are the last five of the pump's life (a warm-up second before them).
END=$(perf script -i "$OUT/pump.data" -F time 2>/dev/null | tail -1 | tr -d ' :')
WINDOW="$(echo "$END" | awk '{ printf "%.6f,%.6f", $1 - 5.5, $1 - 0.3 }')"
report() { perf report -i "$OUT/pump.data" --time "$WINDOW" --stdio "$@" 2>/dev/null; }
echo
echo "vo-pump, last 5 s of the run: share of samples by library"
report --no-children --sort dso | grep -E '^ +[0-9]' | head -5
echo
echo "share of samples in (children included):"
report --children --sort symbol -g none | grep -E '^ +[0-9]' |
  grep -E '\] (__libc_sendmsg|__libc_recvmsg|__sendmmsg|__recvmmsg|do_softirq|net_rx_action|__futex_abstimed_wait_common|_int_malloc|_int_free)( |$)' |
  awk '{ print "  " $1 "  " $4 }'
echo "(do_softirq in the pump's thread is the delivery of the datagrams it sends into the"
echo " receivers' sockets, the clients' wake-ups included)"
