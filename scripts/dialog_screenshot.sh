#!/usr/bin/env bash
# Takes the README's picture of a configuration dialog: `dormivue configure MODULE` on
# a private Xvfb, with a fresh profile, captured with ImageMagick's import.
#   bash scripts/dialog_screenshot.sh [MODULE] [OUTPUT.png]
# Needs a release build (cmake --preset release && cmake --build --preset release);
# installs xdotool and ImageMagick with the project's packages.
set -euo pipefail

module=${1:-tessmap}
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" xdotool imagemagick
# shellcheck source=scripts/stop_xvfb.sh
. "$root/scripts/stop_xvfb.sh"
output=${2:-$root/docs/$module-dialog.png}
program=$root/build/release/bin/dormivue
[ -x "$program" ] || { echo "dialog_screenshot: build first: $program is missing" >&2; exit 1; }

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && stop_xvfb "$xvfb_pid"
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor it is given.
exec 3<> "$scratch/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"
export USER_INI=$scratch/profile.db XDG_RUNTIME_DIR=$scratch NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
unset WAYLAND_DISPLAY

"$program" configure "$module" &
dialog_pid=$!
title=$("$program" list | awk -v m="$module" '$1 == m { print $2 }' | tr -d '"')
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title configuration\$" | head -n1)
sleep 0.5  # the first frame is painted just after the window is mapped
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
xdotool windowfocus "$window"
xdotool key Escape
wait "$dialog_pid" || true
echo "dialog_screenshot: wrote $output"
