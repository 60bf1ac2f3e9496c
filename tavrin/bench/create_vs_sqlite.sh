#!/usr/bin/env bash
# create_vs_sqlite.sh [rounds] [path to sqlite_create.c]
#
# One item created by the planner's store (planner_bench BM_CreateItem) beside the
# least SQLite work one create needs (sqlite_create.c: one WAL commit, one durable
# sync), in one run on the same disk: the two alternate for a few rounds, and the
# best of each gives the ratio. Needs gcc, libsqlite3-dev and planner_bench from a
# plain or release build (cmake --preset release; planner_bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rounds=${1:-3}
peer_source=${2:-$root/../shared/bench/sqlite_create.c}
bench=${PLANNER_BENCH:-}
if [ -z "$bench" ]; then
  for d in build/release build/plain; do
    [ -x "$root/$d/tavrin/bench/planner_bench" ] && { bench="$root/$d/tavrin/bench/planner_bench"; break; }
  done
fi
[ -n "$bench" ] && [ -x "$bench" ] || { echo "no planner_bench: build it (cmake --build --preset release --target planner_bench)"; exit 1; }
[ -f "$peer_source" ] || { echo "no $peer_source"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -O2 "$peer_source" -o "$work/sqlite_create" -lsqlite3

ours=() peer=()
for ((i = 0; i < rounds; i++)); do
  peer+=("$("$work/sqlite_create" 2000 | awk '/^create/ { print $2 }')")
  ours+=("$("$bench" --benchmark_filter='^BM_CreateItem$' --benchmark_format=json --benchmark_min_time=1 2>/dev/null |
            python3 -c 'import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
print(b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]])')")
done
python3 - "${ours[*]}" "${peer[*]}" <<'PY'
import sys
ours = [float(v) for v in sys.argv[1].split()]
peer = [float(v) for v in sys.argv[2].split()]
print("rounds: planner " + ", ".join(f"{v / 1e3:.1f}" for v in ours) + " us; sqlite " + ", ".join(f"{v / 1e3:.1f}" for v in peer) + " us")
print(f"best: BM_CreateItem {min(ours) / 1e3:.1f} us, sqlite_create {min(peer) / 1e3:.1f} us, {min(ours) / min(peer):.2f}x")
PY
