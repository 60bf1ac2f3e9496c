#!/usr/bin/env bash
# Runs BM_FormatSimple and BM_FormatPlural of l10n_bench and the same messages on
# @fluent/bundle (installed with npm into a temporary folder), and prints the speed
# ratio of each. Both sides report the best of five rounds: on a shared machine the best
# round is the one least disturbed by other work.
# Usage: bash yat-localization/bench/format_vs_peer.sh [path to l10n_bench]
# Without a path it takes build/release, then build/plain, of the checkout it is run from.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-}
if [ -z "$bin" ]; then
  for d in build/release build/plain build; do
    [ -x "$d/yat-localization/bench/l10n_bench" ] && { bin="$d/yat-localization/bench/l10n_bench"; break; }
  done
fi
[ -n "$bin" ] && [ -x "$bin" ] || { echo "no l10n_bench: build it (e.g. cmake --build --preset release --target l10n_bench)"; exit 1; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "needs node and npm (apt-get install nodejs npm)"; exit 1; }
peer_dir=$(mktemp -d)
trap 'rm -rf "$peer_dir"' EXIT
(cd "$peer_dir" && npm init -y >/dev/null 2>&1 && npm install --no-audit --no-fund @fluent/bundle@0 >/dev/null 2>&1) \
  || { echo "npm could not install @fluent/bundle"; exit 1; }
cp "$here/format_peer.mjs" "$peer_dir/"
peer=$(cd "$peer_dir" && node format_peer.mjs)
ours=$("$bin" --benchmark_filter='BM_Format(Simple|Plural)$' --benchmark_format=json --benchmark_repetitions=5 2>/dev/null)
python3 - "$peer" "$ours" <<'PY'
import json, sys
peer = {l.split()[0]: float(l.split()[1]) for l in sys.argv[1].splitlines() if l.strip()}
ours = {}
for b in json.loads(sys.argv[2])["benchmarks"]:
    if b.get("run_type") != "iteration": continue
    unit = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    # The best of the repetitions, as the peer's figure is the best of its rounds.
    ours[b["run_name"]] = min(ours.get(b["run_name"], float("inf")), b["real_time"] * unit)
ratios = []
for name, v in peer.items():
    if name in ours:
        r = v / ours[name]; ratios.append(r)
        print(f"{name}: @fluent/bundle {v:8.1f} ns, yat-localization {ours[name]:8.1f} ns, {r:5.2f}x")
if not ratios: sys.exit("no BM_Format results")
print(f"smallest speed-up over @fluent/bundle: {min(ratios):.2f}x")
PY
