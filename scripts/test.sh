#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build (warnings are errors),
# then AddressSanitizer + UndefinedBehaviorSanitizer, then ThreadSanitizer on the
# tests that start and stop threads.
set -euo pipefail
cd "$(dirname "$0")/.."

# Peers that only the tests use: lintian judges the package, weston, sway and mutter
# (on a bus of dbus-run-session's, where its remote desktop gives idle's tests input and
# its idle monitor counts it) are Wayland compositors to run on, grim takes sway's
# screenshots and wtype types into it, xrandr defines two monitors on one X screen (xset
# reads the lights), Xephyr joins two screens by Xinerama, clang-14, its sanitizer
# runtimes and libFuzzer build the fuzz targets, the XScreenSaver daemon runs the
# modules' programs as its hacks, dbus-daemon is also a private session bus for idle's
# tests, and desktop-file-validate judges the settings window's desktop entry.
bash scripts/setup.sh lintian weston sway grim x11-xserver-utils xserver-xephyr clang-14 \
  libclang-rt-14-dev libfuzzer-14-dev xscreensaver wtype mutter dbus-daemon desktop-file-utils
jobs=$(nproc)

# The tree is kept as clang-format writes it: a difference fails the run before anything builds.
echo "== formatting"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

run_preset() {
  local preset=$1
  shift
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs" "$@"
}

run_preset release
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_preset asan
TSAN_OPTIONS=halt_on_error=1 run_preset tsan -L tsan
echo "== fuzz targets, 30 s each"
bash scripts/fuzz.sh 30
