#!/usr/bin/env bash
# Builds the native benchmarks of the reply path (clang -O2, no sanitizers) in build/bench and
# runs them; extra arguments go to the benchmark program (e.g. --benchmark_filter=Enumerate).
# Not part of scripts/test.sh: the figures are for the README's Performance section.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
cmake --no-warn-unused-cli -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCVNT_SANITIZE=OFF >/dev/null
cmake --build "$root/build/bench" -j 6 --target cvnt_reply_bench
"$root/build/bench/native/bench/cvnt_reply_bench" --benchmark_min_time=0.5 "$@"
