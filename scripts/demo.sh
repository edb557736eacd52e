#!/usr/bin/env bash
# Sets up, builds the release preset, and records short animations of bounce and space
# (and of tessmap and ledwink) headless, on the virtual clock. Prints where the files are.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

mkdir -p out
dormivue=build/release/bin/dormivue
# A profile of the demo's own, so that the user's settings neither change nor matter.
export USER_INI="$PWD/out/demo-profile.db"
for module in bounce space tessmap ledwink; do
  "$dormivue" record "$module" -o "out/$module.gif" --seconds 10 --size 800x600 \
    --start-time 1000
done

echo
echo "Recorded:"
for module in bounce space tessmap ledwink; do
  echo "  $PWD/out/$module.gif"
done
