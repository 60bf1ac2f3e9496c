#!/usr/bin/env bash
# A compiler and linker launcher that runs its command and appends the CPU
# seconds the command used (user and system, its children included) to
# .cpu_log in the directory ninja runs in, the build directory. Unlike the
# wall time in .ninja_log, these barely grow when the machine is busy, so two
# builds on a shared machine can be compared. scripts/build-cost.sh reads it.
# Lines: user seconds, system seconds, output (tab separated).
"$@"
status=$?
# `times` prints the shell's own times, then its children's: "0m1.234s 0m0.056s".
# It has to run in this shell (not a command substitution's) to see the children.
record=$(mktemp)
times > "$record"
children=$(tail -n 1 "$record")
rm -f "$record"
seconds() { local t=${1%s}; awk -v m="${t%%m*}" -v s="${t#*m}" 'BEGIN { printf "%.3f", m * 60 + s }'; }
out=
while [ $# -gt 0 ]; do
  if [ "$1" = -o ] && [ $# -gt 1 ]; then out=$2; fi
  shift
done
printf '%s\t%s\t%s\n' "$(seconds "${children% *}")" "$(seconds "${children#* }")" "${out:-?}" >> .cpu_log
exit $status
