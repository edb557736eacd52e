#!/usr/bin/env bash
# Installs the Debian packages Dormivue needs to build, run and test.
# Idempotent: installs only what is missing. Works as root or through sudo.
# Packages given as arguments are installed too (the test script's peers).
set -euo pipefail

# Recommended packages are left out, so everything used is named here: `file` is what
# CPack's dependency scan of the Debian package runs, and librsvg2-common loads the GTK
# theme's SVG icons (without it the dialog warns on every start).
packages=(
  build-essential cmake ninja-build pkg-config clang-format file
  libsqlite3-dev libpng-dev libgif-dev libfmt-dev libcli11-dev
  libsdl2-dev libgtk-3-dev librsvg2-common libx11-dev libxtst-dev libxss-dev libxext-dev
  libxrandr-dev libxinerama-dev libwayland-dev wayland-protocols plasma-wayland-protocols
  libsystemd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-xkb-utils x11-utils
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed already"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
