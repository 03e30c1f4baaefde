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

echo "== GET /v1/info, 50 keep-alive connections (wrk, 10 s), CPU per request against nginx"
bench/info_cpu.sh build-bench/tagwright

echo "== hostile load: 800 stalled request bodies"
build-bench/bench/hostile_bench

echo "== raw printing to a network printer on loopback"
build-bench/bench/print_bench

echo "== picture printing pipeline"
build-bench/bench/picture_bench

echo "== a picture's memory follows the label"
build-bench/bench/picture_memory_bench
