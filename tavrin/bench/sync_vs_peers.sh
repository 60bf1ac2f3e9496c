#!/usr/bin/env bash
# sync_vs_peers.sh [N...]
#
# The planner's first sync beside two peers on one Apache of the tests' own
# (tests/servers/apache.sh), in one run: `rclone copy --transfers 4` of N files of
# the planner documents' size, and the floor of one keep-alive curl connection
# making create-only PUTs (If-None-Match: *) of the same files. Prints ms per item
# for each; the pass's figure comes from sync_bench (release build, JSON output).
# Needs rclone, curl and a release build (cmake --preset release; sync_bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${SYNC_BENCH:-$root/build/release/tavrin/bench/sync_bench}
sizes=("${@:-1000}")
size=${DOC_BYTES:-520}
work=$(mktemp -d)
cleanup() { bash "$root/tests/servers/apache.sh" stop "$work/apache" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

bash "$root/tests/servers/apache.sh" start "$work/apache" >/dev/null
set -a; source "$work/apache/env"; set +a
export RCLONE_CONFIG_BENCH_TYPE=webdav RCLONE_CONFIG_BENCH_URL=$DAV_URL RCLONE_CONFIG_BENCH_USER=$DAV_USER
RCLONE_CONFIG_BENCH_PASS=$(rclone obscure "$DAV_PASSWORD"); export RCLONE_CONFIG_BENCH_PASS
now_ms() { date +%s%3N; }
# A transfer that stalls for two minutes gives up (rclone's own time-outs do the same).
stall=(--connect-timeout 30 --speed-limit 1 --speed-time 120)

for n in "${sizes[@]}"; do
    files=$work/files-$n
    mkdir -p "$files"
    head -c "$size" /dev/zero | tr '\0' 'x' > "$work/doc"
    for ((i = 0; i < n; i++)); do cp "$work/doc" "$files/doc-$i.json"; done

    start=$(now_ms)
    rclone copy "$files" "bench:rclone-$n" --transfers 4 --ca-cert "$SSL_CERT_FILE" --no-check-dest -q
    rclone_ms=$(( $(now_ms) - start ))

    curl -sS "${stall[@]}" --cacert "$SSL_CERT_FILE" -u "$DAV_USER:$DAV_PASSWORD" -X MKCOL "${DAV_URL}floor-$n/" -o /dev/null
    config=$work/floor-$n.curl
    for ((i = 0; i < n; i++)); do
        printf 'upload-file = "%s"\nurl = "%sfloor-%s/doc-%s.json"\noutput = "/dev/null"\n' \
            "$files/doc-$i.json" "$DAV_URL" "$n" "$i"
    done > "$config"
    start=$(now_ms)
    curl -sS "${stall[@]}" --http1.1 --cacert "$SSL_CERT_FILE" -u "$DAV_USER:$DAV_PASSWORD" -H 'If-None-Match: *' -K "$config"
    floor_ms=$(( $(now_ms) - start ))

    awk -v n="$n" -v r="$rclone_ms" -v f="$floor_ms" \
        'BEGIN { printf "%d files: rclone %.2f ms per file, curl create-only floor %.2f ms per file\n", n, r / n, f / n }'
done

filter=$(IFS='|'; echo "BM_FirstSync/(${sizes[*]})\$")
"$bench" --benchmark_filter="$filter" --benchmark_format=json | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    n = int(b["name"].split("/")[1])
    ms = b["real_time"] if b["time_unit"] == "ms" else b["real_time"] / 1e6
    rpi = b["requests_per_item"]
    print(f"{n} items: the pass {ms / n:.2f} ms per item, {rpi:.3f} requests per item")'
