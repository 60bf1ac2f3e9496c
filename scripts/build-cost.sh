#!/usr/bin/env bash
# Prints what a build cost: the seconds its compile and link steps took together
# (about the CPU time of a cold build), split by target, and its 15 heaviest
# outputs. Reads BUILD_DIR/.ninja_log; where ninja ran an output more than once,
# only the last run counts, so run it after a cold build for the full figure.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/.ninja_log" ]; then
  echo "usage: $0 BUILD_DIR   (a directory with a .ninja_log)" >&2
  exit 2
fi

awk -F '\t' '
  /^#/ { next }
  # An edge with several outputs (a link and its byproducts) logs one line per
  # output with the same times and command hash: count it once, under its first.
  NF >= 5 {
    edge = $1 FS $2 FS $5
    if (edge in seen) next
    seen[edge] = 1
    ms[$4] = $2 - $1
  }
  END {
    for (out in ms) {
      total += ms[out]
      lib = "(links and other steps)"
      if (match(out, /CMakeFiles\/[^\/]+\.dir\//)) lib = substr(out, RSTART + 11, RLENGTH - 16)
      per[lib] += ms[out]
      n++
    }
    printf "%d outputs, %.1f s in all\n", n, total / 1000
    printf "\nBy target:\n"
    for (lib in per) printf "%10.1f s  %5.1f%%  %s\n", per[lib] / 1000, 100 * per[lib] / total, lib | "sort -rn"
    close("sort -rn")
    printf "\n15 heaviest outputs:\n"
    for (out in ms) printf "%10.1f s  %s\n", ms[out] / 1000, out | "sort -rn | head -15"
    close("sort -rn | head -15")
  }' "$1/.ninja_log"
