#!/usr/bin/env bash
# Builds the benchmarks and prints the agent's figures. Run from the repository root:
#   bash bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# nginx is only the yardstick for a status request's CPU, so only the benchmarks install it.
if [ ! -x /usr/sbin/nginx ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nginx-light
fi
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

echo "== a 16 MiB raw job through a CUPS raw queue, against lp (a private cupsd; needs root)"
bench/cups_raw.sh build-bench/tagwright

echo "== picture printing pipeline"
build-bench/bench/picture_bench

echo "== a picture's memory follows the label"
build-bench/bench/picture_memory_bench
