#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a plain build,
# then one under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "$0")/env.sh"

stage() {
  local name=$1; shift
  local start=$SECONDS
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

stage setup bash scripts/setup.sh
for preset in plain asan; do
  stage "configure $preset" cmake --preset "$preset" --log-level=ERROR
  stage "build $preset" cmake --build --preset "$preset" -j "$jobs"
  stage "test $preset" ctest --preset "$preset" -j "$jobs"
done
