#!/usr/bin/env bash
# Builds the benchmarks and prints the agent's figures. Run from the repository root:
#   bash bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAGWRIGHT_BENCH=ON -DTAGWRIGHT_TESTS=OFF >/dev/null
cmake --build build-bench

echo "== agent start-up and memory"
build-bench/bench/agent_bench

echo "== GET /v1/info, 50 keep-alive connections (wrk, 10 s)"
home=$(mktemp -d)
HOME=$home XDG_CONFIG_HOME=$home/config build-bench/tagwright -background -portable 2>/dev/null &
agent=$!
trap 'kill $agent 2>/dev/null || true; rm -rf "$home"' EXIT
for _ in $(seq 100); do curl -sf -o /dev/null http://127.0.0.1:41951/v1/info && break; sleep 0.05; done
wrk -t2 -c50 -d10s http://127.0.0.1:41951/v1/info | grep -E "Requests/sec|Latency|requests in"

echo "== hostile load: 800 stalled request bodies"
kill $agent; wait $agent 2>/dev/null || true
build-bench/bench/hostile_bench

echo "== raw printing to a network printer on loopback"
build-bench/bench/print_bench

echo "== picture printing pipeline"
build-bench/bench/picture_bench

echo "== a picture's memory follows the label"
build-bench/bench/picture_memory_bench
