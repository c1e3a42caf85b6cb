#!/usr/bin/env bash
# Checks the Debian packages the build needs; as root, installs the missing
# ones, otherwise names them and fails. Safe to run again. (pkg-config,
# dpkg-dev and file serve the packaging test, help2man the manual page.)
set -euo pipefail

packages=(cmake make g++ gcc libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
          libcli11-dev libpugixml-dev gcc-multilib g++-multilib clang libclang-rt-14-dev
          python3 libpng-dev chromium pkg-config dpkg-dev file help2man pybind11-dev python3-dev
          python3-numpy python3-pytest python3-distributed python3-setuptools python3-pip
          python3-wheel)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; then
    apt-get update >/dev/null
    apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
  fi
else
  echo "setup: missing Debian packages: ${missing[*]}" >&2
  echo "setup: install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
