#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need; quiet when nothing is missing.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev fonts-dejavu-core
  libegl-mesa0 libgl1-mesa-dri libegl-dev
  libenet-dev libsodium-dev libssl-dev
  nlohmann-json3-dev libcpp-httplib-dev libstb-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)
# "site-shot": also the headless browser that tools/site_shot.sh pictures the site page with.
[ "${1:-}" = "site-shot" ] && PKGS+=(chromium)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "instalando pacotes: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
