#!/usr/bin/env bash
# Installs what is missing, builds the planner and runs it.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash scripts/setup.sh
cmake --preset release --log-level=ERROR
cmake --build --preset release --target tavrin -j "$jobs"
exec build/release/tavrin/tavrin "$@"
