#!/usr/bin/env bash
# Takes the README's picture of the settings window: `dormivue settings` on a private
# Xvfb, with a fresh profile, Tessmap selected in the list and its map coloured in the
# preview, captured with ImageMagick's import.
#   bash scripts/settings_screenshot.sh [OUTPUT.png]
# Needs a release build (cmake --preset release && cmake --build --preset release),
# Xvfb, xdotool and imagemagick.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/stop_xvfb.sh
. "$root/scripts/stop_xvfb.sh"
output=${1:-$root/docs/settings.png}
program=$root/build/release/bin/dormivue
[ -x "$program" ] || { echo "settings_screenshot: build first: $program is missing" >&2; exit 1; }

scratch=$(mktemp -d)
xvfb_pid=
settings_pid=
cleanup() {
  [ -n "$settings_pid" ] && kill "$settings_pid" 2>/dev/null && wait "$settings_pid" || true
  [ -n "$xvfb_pid" ] && stop_xvfb "$xvfb_pid"
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor it is given.
exec 3<> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"
export USER_INI=$scratch/profile.db XDG_RUNTIME_DIR=$scratch NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
unset WAYLAND_DISPLAY

"$program" settings &
settings_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Dormivue settings$' | head -n1)
# The list starts on its first module; Tessmap is the last.
xdotool windowfocus --sync "$window"
xdotool key --window "$window" End
sleep 20  # Tessmap has coloured its map by then
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
kill -TERM "$settings_pid"
wait "$settings_pid" || true
settings_pid=
echo "settings_screenshot: wrote $output"
