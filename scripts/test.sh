#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test under AddressSanitizer
# and UndefinedBehaviorSanitizer. With --plain, a plain build and its test run come
# first (the sanitizer build is the one every change must pass; the plain one adds
# the optimizer's view and costs about as much again), after a check that every
# public header compiles on its own (scripts/check-headers.sh: it needs only the
# configured build, so a header fault shows before the long build).
#
# With --repeat N, the check before a stop: the sanitizer build, then the tests of
# the libraries this branch changed (against main, the work tree included) run N
# times in a shuffled order, through CTest so that the servers their fixtures
# need are started as usual. Every library's tests run when the change cannot be
# pinned to libraries (build files, test servers, scripts) or nothing differs.
#
# With --slow N, the same tests as a slow machine runs them: N times shuffled,
# on two cores only, each shared with a busy loop (an old laptop, or a CI box
# running two jobs), three entries at once. A test that assumes a fast machine
# fails here; run it before a stop beside --repeat.
set -euo pipefail
source "$(dirname "$0")/env.sh"

usage() { echo "usage: $0 [--plain | --repeat N | --slow N]" >&2; exit 2; }
presets=(asan)
repeat=""
mode=""
case "${1:-}" in
  "") [ $# -eq 0 ] || usage ;;
  --plain) [ $# -eq 1 ] || usage; presets=(plain asan) ;;
  --repeat | --slow) [ $# -eq 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || usage; repeat=$2; mode=$1 ;;
  *) usage ;;
esac

stage() {
  local name=$1; shift
  local start=$SECONDS
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

# The paths that differ from main: this branch's commits and the work tree.
changed_paths() {
  git rev-parse --verify -q main > /dev/null || return 0
  { git diff --name-only main...HEAD; git diff --name-only HEAD; git ls-files --others --exclude-standard; } | sort -u
}

# A CTest label regex for the test executables of the changed libraries; nothing
# when every test should run.
changed_labels() {
  local path folder rest folders=() exe names=()
  while IFS= read -r path; do
    folder=${path%%/*}
    # platform/ holds a library per folder.
    [ -d "$folder/tests" ] || { rest=${path#*/}; folder=$folder/${rest%%/*}; }
    # A path outside a library's folder may change what every test runs on.
    [ "$folder" != "$path" ] && [ -d "$folder/tests" ] || return 0
    folders+=("$folder")
  done < <(changed_paths)
  [ ${#folders[@]} -gt 0 ] || return 0
  for folder in $(printf '%s\n' "${folders[@]}" | sort -u); do
    [ -d "build/asan/$folder" ] || continue
    while IFS= read -r exe; do names+=("$exe"); done \
      < <(find "build/asan/$folder" -maxdepth 3 -type f -perm -u+x -name '*-tests' -printf '%f\n')
  done
  [ ${#names[@]} -gt 0 ] || return 0
  local joined
  joined=$(printf '%s|' "${names[@]}")
  echo "^(${joined%|})\$"
}

# A test entry waits for part of its time (on its X server and window manager, its
# children, servers on sockets): two entries on two cores kept them about two
# thirds busy. One entry more than the cores fills that wait.
test_jobs=$((jobs + 1))

stage setup bash scripts/setup.sh
if [ -n "$repeat" ]; then
  stage "configure asan" cmake --preset asan --log-level=ERROR
  stage "build asan" cmake --build --preset asan -j "$jobs"
  labels=$(changed_labels)
  selection=()
  if [ -n "$labels" ]; then
    echo "== repeating the tests labelled $labels"
    selection=(-L "$labels")
  else
    echo "== repeating every test"
  fi
  runner=()
  if [ "$mode" = --slow ]; then
    # The first two cores this process may run on, each kept busy beside the tests.
    cores=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')
    busy=()
    trap 'kill "${busy[@]}" 2> /dev/null || true' EXIT
    for core in ${cores//,/ }; do
      taskset -c "$core" sh -c 'while :; do :; done' &
      busy+=($!)
    done
    echo "== on cores $cores, each shared with a busy loop"
    runner=(taskset -c "$cores")
    test_jobs=3
  fi
  # GoogleTest reads these itself; each CTest entry's time-out grows with N.
  stage "test asan, $repeat times shuffled" env GTEST_SHUFFLE=1 GTEST_REPEAT="$repeat" \
    "${runner[@]}" ctest --preset asan -j "$test_jobs" "${selection[@]}"
  exit 0
fi
for preset in "${presets[@]}"; do
  stage "configure $preset" cmake --preset "$preset" --log-level=ERROR
  if [ "$preset" = plain ]; then stage headers bash scripts/check-headers.sh "build/$preset"; fi
  stage "build $preset" cmake --build --preset "$preset" -j "$jobs"
  stage "test $preset" ctest --preset "$preset" -j "$test_jobs"
done
