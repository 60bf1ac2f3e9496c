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
  zlib1g-dev libpng-dev libjpeg-dev libcairo2-dev libfreetype-dev libpolyclipping-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-material-design-icons-iconfont libfontconfig-dev
  libxcb1-dev libxcb-xtest0-dev libxcb-shm0-dev libxcb-randr0-dev libxkbcommon-x11-dev xvfb openbox icewm
  apache2 apache2-utils python3 nginx libnginx-mod-http-dav-ext rclone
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
# The tests start their own Apache on their own configuration: the package's
# service must not start on install. A policy-rc.d answering 101 forbids it for
# the length of this install only, and one already present is put back.
policy=/usr/sbin/policy-rc.d
saved=""
if [ -e "$policy" ]; then
  saved=$(mktemp)
  $sudo cp -p "$policy" "$saved"
fi
restore_policy() {
  if [ -n "$saved" ]; then $sudo mv "$saved" "$policy"; else $sudo rm -f "$policy"; fi
}
trap restore_policy EXIT
printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
$sudo chmod 0755 "$policy"
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
