#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the front end need.
# Idempotent: prints nothing and installs nothing when all are present.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config build-essential
  libbullet-dev librecast-dev libsqlite3-dev libcurl4-openssl-dev
  libspdlog-dev libfmt-dev nlohmann-json3-dev libcli11-dev libglm-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libimgui-dev libtinygltf-dev
  xvfb xauth mesa-utils libgl1-mesa-dri imagemagick x11-apps fonts-dejavu-core
  ca-certificates sox python3
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq >/dev/null
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
