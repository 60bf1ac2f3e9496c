#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test under AddressSanitizer
# and UndefinedBehaviorSanitizer. With --plain, a plain build and its test run come
# first (the sanitizer build is the one every change must pass; the plain one adds
# the optimizer's view and costs about as much again), after a check that every
# public header compiles on its own (scripts/check-headers.sh: it needs only the
# configured build, so a header fault shows before the long build).
set -euo pipefail
source "$(dirname "$0")/env.sh"

presets=(asan)
case "${1:-}" in
  "") ;;
  --plain) presets=(plain asan) ;;
  *) echo "usage: $0 [--plain]" >&2; exit 2 ;;
esac

stage() {
  local name=$1; shift
  local start=$SECONDS
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

stage setup bash scripts/setup.sh
for preset in "${presets[@]}"; do
  stage "configure $preset" cmake --preset "$preset" --log-level=ERROR
  if [ "$preset" = plain ]; then stage headers bash scripts/check-headers.sh "build/$preset"; fi
  stage "build $preset" cmake --build --preset "$preset" -j "$jobs"
  stage "test $preset" ctest --preset "$preset" -j "$jobs"
done
