#!/usr/bin/env bash
# Prints what a build cost: the seconds its compile and link steps took together
# (about the CPU time of a cold build), split by target, and its 15 heaviest
# outputs. Reads BUILD_DIR/.ninja_log; where ninja ran an output more than once,
# only the last run counts, so run it after a cold build for the full figure.
#
# Those are wall seconds, which grow when other work shares the machine. A build
# configured with -DYAT_CPU_LOG=ON also logs each compile's and link's CPU
# seconds (user and system, scripts/cpu-time.sh) in BUILD_DIR/.cpu_log; the
# report then gives their sum after the first line and by target at its end.
# To compare two trees on a busy machine, build both so, cold, side by side:
#   cmake --preset plain -B build/cost -DYAT_CPU_LOG=ON
#   CCACHE_DISABLE=1 cmake --build build/cost && scripts/build-cost.sh build/cost
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/.ninja_log" ]; then
  echo "usage: $0 BUILD_DIR   (a directory with a .ninja_log)" >&2
  exit 2
fi
cpu_log=$1/.cpu_log
[ -f "$cpu_log" ] || cpu_log=/dev/null

awk -F '\t' '
  # The output as both logs name it: the target is the CMakeFiles/<target>.dir
  # part of an object; links and other steps go together.
  function target_of(out) {
    if (match(out, /CMakeFiles\/[^\/]+\.dir\//)) return substr(out, RSTART + 11, RLENGTH - 16)
    return "(links and other steps)"
  }
  # The CPU log, first: user and system seconds, output; the last line of an
  # output counts.
  FILENAME != ARGV[ARGC - 1] { cpu[$3] = $1 + $2; next }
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
      lib = target_of(out)
      per[lib] += ms[out]
      n++
    }
    printf "%d outputs, %.1f s in all\n", n, total / 1000
    for (out in cpu) {
      cpu_total += cpu[out]
      cpu_per[target_of(out)] += cpu[out]
      cpu_n++
    }
    if (cpu_n) printf "%.1f s of CPU time in %d compiles and links (.cpu_log)\n", cpu_total, cpu_n
    printf "\nBy target:\n"
    for (lib in per) printf "%10.1f s  %5.1f%%  %s\n", per[lib] / 1000, 100 * per[lib] / total, lib | "sort -rn"
    close("sort -rn")
    printf "\n15 heaviest outputs:\n"
    for (out in ms) printf "%10.1f s  %s\n", ms[out] / 1000, out | "sort -rn | head -15"
    close("sort -rn | head -15")
    if (cpu_n) {
      printf "\nCPU time by target:\n"
      for (lib in cpu_per) printf "%10.1f s  %5.1f%%  %s\n", cpu_per[lib], 100 * cpu_per[lib] / cpu_total, lib | "sort -rn"
      close("sort -rn")
    }
  }' "$cpu_log" "$1/.ninja_log"
