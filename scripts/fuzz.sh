#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 30), all at once, each from a copy of its corpus.
# A finding is written to build/fuzz/findings/TARGET/ and fails the run; add the input
# to tests/fuzz/corpus/TARGET/ once it is fixed, so that every test run replays it.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(settings_record_fuzz picture_fuzz profile_file_fuzz command_line_fuzz set_values_fuzz)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime USER_INI=$work/user-profile.db
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan_suppressions.txt

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/corpus/$target" "build/fuzz/findings/$target"
  cp tests/fuzz/corpus/"$target"/* "$work/corpus/$target/"
  build/fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target/" \
    "$work/corpus/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${targets[$i]}: $(grep -E 'stat::number_of_executed_units' "$work/${targets[$i]}.log" | awk '{print $2}') runs, no finding"
  else
    status=1
    echo "fuzz ${targets[$i]}: FINDING (build/fuzz/findings/${targets[$i]}/)"
    tail -n 40 "$work/${targets[$i]}.log"
  fi
done
exit $status
