#!/usr/bin/env bash
# Makes the README's pictures in docs/: a short GIF of each module, made by dormivue
# record on the virtual clock with fixed start times (a rerun on the same code gives the
# same files), and the picture of tessmap's configuration dialog (with
# scripts/dialog_screenshot.sh, which needs xdotool and ImageMagick). Installs what it
# needs and builds the release preset first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh xdotool imagemagick

limit=$((500 * 1024))
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target dormivue tessmap bounce space ledwink

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The modules' defaults, not the user's settings.
export USER_INI="$work/profile.db"
export XDG_RUNTIME_DIR="$work"

mkdir -p docs
for module in tessmap bounce space ledwink; do
  build/release/bin/dormivue record "$module" -o "docs/$module.gif" --seconds 16 --size 400x300 \
    --fps 12 --start-time 1000 >/dev/null
  size=$(stat -c %s "docs/$module.gif")
  echo "docs/$module.gif: $((size / 1024)) KiB"
  if [ "$size" -gt "$limit" ]; then
    echo "docs/$module.gif is larger than $((limit / 1024)) KiB" >&2
    exit 1
  fi
done

bash scripts/dialog_screenshot.sh tessmap docs/tessmap-dialog.png
echo "docs/tessmap-dialog.png: $(($(stat -c %s docs/tessmap-dialog.png) / 1024)) KiB"
