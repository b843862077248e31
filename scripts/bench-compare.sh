#!/usr/bin/env bash
# Runs the reply path's benchmarks (native/bench/ReplyPathBenchmark.cpp) of this tree and of an
# earlier commit, built alike (clang -O2, no sanitizers), in turns on one core, and prints each
# row's minimum and median for both with their ratio. Not part of scripts/test.sh: the figures
# are for the README's Performance section.
#   bash scripts/bench-compare.sh [--runs N] [--cpu C] COMMIT [BENCHMARK ARGUMENTS...]
# The commit's sources are unpacked into build/bench-compare/COMMIT (no worktree, nothing of it
# committed); this tree's benchmark file is built there against them, through the interface of
# native/bench/compare/ where the commit predates it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=6
cpu=$(( $(nproc) - 1 ))
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--runs N] [--cpu C] COMMIT [BENCHMARK ARGUMENTS...]" >&2; exit 2; }
commit=$(git -C "$root" rev-parse --short "$1^{commit}")
shift
bash "$root/scripts/setup.sh"

configure() {  # SOURCE BUILD
  cmake --no-warn-unused-cli -S "$1" -B "$2" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCVNT_SANITIZE=OFF >/dev/null
  cmake --build "$2" -j "${CVNT_JOBS:-4}" --target cvnt_reply_bench
}

work=$root/build/bench-compare/$commit
if [ ! -f "$work/src/CMakeLists.txt" ]; then
  rm -rf "$work/src"
  mkdir -p "$work/src"
  git -C "$root" archive "$commit" | tar -x -C "$work/src"
fi
# The commit's own test support, afresh, and this tree's benchmark beside it.
support=$work/src/tests/support
rm -rf "$support"
git -C "$root" archive "$commit" tests/support | tar -x -C "$work/src"
cp "$root/native/bench/ReplyPathBenchmark.cpp" "$work/src/native/bench/ReplyPathBenchmark.cpp"
if ! grep -q "class PortableReplyPath" "$support/PortableReplyPath.h" 2>/dev/null; then
  if grep -q "bool findTxtData" "$work/src/src/protocol/DnsReply.h"; then
    mv "$support/PortableReplyPath.h" "$support/CommitReplyPath.h"
    cp "$root/native/bench/compare/before-shared-walk.h" "$support/PortableReplyPath.h"
  elif grep -q "void read(const std::uint8_t\* datagram" "$work/src/src/protocol/ReplyLines.h" 2>/dev/null; then
    cp "$root/native/bench/compare/reply-lines-reader.h" "$support/PortableReplyPath.h"
  else
    echo "bench-compare: no interface in native/bench/compare/ fits the reply path of $commit" >&2
    exit 1
  fi
fi
configure "$work/src" "$work/build"
configure "$root" "$root/build/bench"

out=$work/runs
rm -rf "$out"
mkdir -p "$out"
for run in $(seq 1 "$runs"); do
  for side in before after; do
    if [ "$side" = before ]; then bin=$work/build/native/bench/cvnt_reply_bench; else bin=$root/build/bench/native/bench/cvnt_reply_bench; fi
    taskset -c "$cpu" "$bin" --benchmark_min_time=0.3 --benchmark_format=json \
      --benchmark_out="$out/$side-$run.json" --benchmark_out_format=json "$@" >/dev/null
  done
done
echo "bench-compare: $commit (before) against this tree (after), $runs runs each in turns on cpu $cpu," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$out" <<'PYEOF'
import glob, json, os, statistics, sys
rows = {}
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    side = os.path.basename(path).split("-")[0]
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        row = rows.setdefault(b["name"], {"before": [], "after": [], "allocs": {}, "unit": b["time_unit"]})
        row[side].append(b["real_time"])
        if "allocs" in b:
            row["allocs"][side] = b["allocs"]
print(f"{'benchmark':44} {'before min/median':>22} {'after min/median':>22} {'ratio':>6}  allocs")
for name, row in rows.items():
    def cell(times):
        return f"{min(times):.4g} / {statistics.median(times):.4g} {row['unit']}" if times else "-"
    ratio = (f"{statistics.median(row['after']) / statistics.median(row['before']):.2f}x"
             if row["before"] and row["after"] else "")
    allocs = " / ".join(f"{row['allocs'][s]:.3g}" for s in ("before", "after") if s in row["allocs"])
    print(f"{name:44} {cell(row['before']):>22} {cell(row['after']):>22} {ratio:>6}  {allocs}")
PYEOF
