#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (ASan + UBSan) in build-fuzz/ and runs each for
# SECONDS (default 20) from its seed corpus in fuzz/corpus/. New inputs go to a scratch
# corpus, not into the repository; a crash stops the run, and its input is kept in
# build-fuzz/crashes/ to be added to fuzz/corpus/ as a regression input.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DTAGWRIGHT_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target request_fuzz json_fuzz base64_fuzz png_fuzz printer_answer_fuzz

mkdir -p build-fuzz/crashes
for name in request json base64 png printer_answer; do
  scratch="$(mktemp -d)"
  echo "== fuzzing $name for ${seconds}s"
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/crashes/${name}-" -print_final_stats=1 \
    "$scratch" "fuzz/corpus/$name" >"build-fuzz/${name}.log" 2>&1 || status=$?
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)" \
    "build-fuzz/${name}.log" || true
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    tail -40 "build-fuzz/${name}.log" >&2
    echo "fuzzing $name found a crash: see build-fuzz/crashes/" >&2
    exit 1
  fi
done
