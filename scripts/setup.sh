#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: when all are present it does nothing and needs no network.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache mold
  libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
  libfmt-dev libsqlite3-dev nlohmann-json3-dev libyaml-cpp-dev
  libpugixml-dev libexpat1-dev libicu-dev libcurl4-openssl-dev
  libpsl-dev publicsuffix libssl-dev openssl libsodium-dev uuid-dev
  zlib1g-dev libpng-dev libcairo2-dev libfreetype-dev fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
