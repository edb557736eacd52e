#!/bin/bash
# Builds the release preset and measures the figures docs/performance.md quotes:
# real-time frame rates, SAVER_STOP latency, headless recording speed, the Google
# Benchmark medians, the cost on a display beside XScreenSaver's hacks and on Wayland.
# Every figure is the median of REPS runs or rounds (the machine may be shared).
#   bench/figures.sh                 all of it
#   REPS=5 RATE_SECONDS=20 bench/figures.sh
#   bench/figures.sh rate stop       only some sections (rate, stop, record, micro, peers,
#                                    wayland)
#   PEER_ROUNDS=5 PEER_MODULES=bounce bench/figures.sh peers
#   WAYLAND_ROUNDS=5 WAYLAND_MODULES=space bench/figures.sh wayland
set -euo pipefail

cd "$(dirname "$0")/.."
# shellcheck source=scripts/stop_xvfb.sh
. scripts/stop_xvfb.sh
REPS=${REPS:-3}
RATE_SECONDS=${RATE_SECONDS:-10}
JOBS=${JOBS:-6}
sections=("$@")
[ ${#sections[@]} -eq 0 ] && sections=(rate stop record micro peers wayland)
for section in "${sections[@]}"; do
  case $section in
    rate | stop | record | micro | peers | wayland) ;;
    *) echo "unknown section $section (rate, stop, record, micro, peers, wayland)" >&2; exit 2 ;;
  esac
done

build=build/release
cmake --preset release >/dev/null
cmake --build --preset release -j"$JOBS" >/dev/null
timing=$build/bench/saver_timing
dormivue=$build/bin/dormivue
export DORMIVUE_MODULE_PATH=$PWD/$build/modules

work=$(mktemp -d)
xvfb=
sway=
unprivileged=
# A stop (SIGTERM, SIGINT, SIGHUP) ends the script at once, with every run of its own.
trap 'pkill -TERM -P $$ 2>/dev/null; [ -n "$xvfb" ] && stop_xvfb "$xvfb"
  [ -n "$sway" ] && stop_xvfb "$sway"; rm -rf "$work" "$unprivileged"' EXIT
trap 'exit 130' INT TERM HUP
# The recorder reads and writes a profile: a fresh one, never the user's.
export USER_INI=$work/profile.db
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

# The value of KEY in a line of key=value pairs.
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }
median() {
  local values
  values=$(cat)
  if [ -z "$values" ]; then
    echo "figures.sh: no values to take the median of (a run failed: see above)" >&2
    return 1
  fi
  printf '%s\n' "$values" | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1;
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
largest() { sort -g | tail -n 1; }
wanted() { [[ " ${sections[*]} " == *" $1 "* ]]; }

machine() {
  local cpu
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
  echo "machine: $(nproc) cores ($cpu), load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

# ---- frames per second without pacing, real time --------------------------------
rate_section() {
  echo
  echo "### Frames per second, real time, no pacing (1920x1080, $RATE_SECONDS s, median of $REPS)"
  echo
  echo "| module | speed | fps | ideal fps | of ideal | one DosSleep(1) lasts | rest of a frame |"
  echo "|---|---|---|---|---|---|---|"
  local module speed
  for module in bounce space; do
    for speed in 4 0; do
      : >"$work/rate"
      for _ in $(seq "$REPS"); do
        "$timing" rate "$module" --speed "$speed" --seconds "$RATE_SECONDS" >>"$work/rate"
      done
      local fps ideal sleep other
      fps=$(field fps <"$work/rate" | median)
      ideal=$(field ideal <"$work/rate" | head -n 1)
      sleep=$(field sleep_ms <"$work/rate" | median)
      other=$(field other_ms <"$work/rate" | median)
      printf '| %s | %s | %.1f | %.1f | %.0f %% | %.3f ms | %.3f ms |\n' "$module" "$speed" \
        "$fps" "$ideal" "$(awk "BEGIN { print 100 * $fps / $ideal }")" "$sleep" "$other"
    done
  done
}

# ---- SAVER_STOP latency ----------------------------------------------------------
# module, label, cycles, hold range without pacing, extra options. The hold before each
# stop spans at least one frame (and, with pacing, one 100 ms pacing slice), so that
# the stops meet the module at every point of its cycle.
stop_cases=(
  "bounce|default record (speed 2)|200|1,32|"
  "bounce|speed 4|200|1,5|--speed 4"
  "space|default record (speed 4)|200|1,5|"
  "tessmap|default record (speed 4)|200|1,110|"
  "ledwink|Walking One, speed 4 (default)|40|1,302|--pattern 3"
  "ledwink|Walking One, speed 0|20|1,502|--pattern 3 --speed 0"
)

stop_section() {
  echo
  echo "### SAVER_STOP latency, real time (1920x1080; median over $REPS runs of each cycle count)"
  echo
  echo "| module | settings | pacing | cycles | median | 90 % | worst (median run) | worst (all runs) |"
  echo "|---|---|---|---|---|---|---|---|"
  local entry module label cycles hold extra pacing
  for entry in "${stop_cases[@]}"; do
    IFS='|' read -r module label cycles hold extra <<<"$entry"
    for pacing in no yes; do
      local flags=() range=$hold
      if [ "$pacing" = yes ]; then
        flags=(--pacing)
        local top=${hold#*,}
        [ "$top" -lt 101 ] && range=1,101
      fi
      : >"$work/stop"
      for _ in $(seq "$REPS"); do
        # shellcheck disable=SC2086
        "$timing" stop "$module" --cycles "$cycles" --hold "$range" "${flags[@]}" $extra \
          >>"$work/stop"
      done
      printf '| %s | %s | %s | %s | %.2f ms | %.2f ms | %.2f ms | %.2f ms |\n' "$module" "$label" \
        "$pacing" "$cycles" "$(field median_ms <"$work/stop" | median)" \
        "$(field p90_ms <"$work/stop" | median)" "$(field worst_ms <"$work/stop" | median)" \
        "$(field worst_ms <"$work/stop" | largest)"
    done
  done
}

# ---- headless recording against real time ----------------------------------------
record_cases=("bounce 60 1920x1080" "space 20 1024x768" "tessmap 20 1024x768" "ledwink 20 1024x768")

record_failed() {
  echo "figures.sh: dormivue record $1 failed: $(tail -n 3 "$work/stderr")" >&2
  exit 1
}

# The drawing depends on the start time (the modules seed from the clock), and so does
# the encoder's work: each run k has its own fixed --start-time, the same on every rerun.
record_section() {
  echo
  echo "### dormivue record, virtual time (GIF, median of $REPS start times)"
  echo
  echo "| module | animation | size | wall time | range | faster than real time | peak RSS |"
  echo "|---|---|---|---|---|---|---|"
  local entry module seconds size
  for entry in "${record_cases[@]}"; do
    read -r module seconds size <<<"$entry"
    : >"$work/walls"
    : >"$work/rss"
    for k in $(seq "$REPS"); do
      /usr/bin/time -v -o "$work/time" "$dormivue" record "$module" --seconds "$seconds" \
        --size "$size" --start-time $((k * 1000000)) -o "$work/out.gif" >/dev/null 2>"$work/stderr" ||
        record_failed "$module"
      # Elapsed is h:mm:ss or m:ss.
      sed -n 's/.*Elapsed (wall clock) time.*: //p' "$work/time" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }' >>"$work/walls"
      sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time" >>"$work/rss"
    done
    local wall rss
    wall=$(median <"$work/walls")
    rss=$(median <"$work/rss")
    printf '| %s | %s s | %s | %.2f s | %.2f-%.2f s | %.1fx | %.0f MiB |\n' "$module" "$seconds" \
      "$size" "$wall" "$(sort -g "$work/walls" | head -n 1)" "$(largest <"$work/walls")" \
      "$(awk "BEGIN { print $seconds / $wall }")" "$(awk "BEGIN { print $rss / 1024 }")"
  done
}

# ---- Google Benchmark medians ----------------------------------------------------
# Prints "| name | median |" for each median row of a benchmark's console output.
benchmark_rows() {
  awk '/_median/ { name = $1; sub(/_median$/, "", name);
    printf "| %s | %s %s |\n", name, $2, $3 }'
}

micro_section() {
  local options=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
  echo
  echo "### Google Benchmark (1920x1080 screen; median of 5 repetitions)"
  echo
  echo "| benchmark | time |"
  echo "|---|---|"
  "$build/bench/raster_bench" "${options[@]}" 2>/dev/null >"$work/raster"
  benchmark_rows <"$work/raster"
  [ -x "$build/bench/tessmap_bench" ] &&
    "$build/bench/tessmap_bench" "${options[@]}" 2>/dev/null | benchmark_rows
  local plain fill
  plain=$(awk '/^BM_PlainFill_median/ { print $2 }' "$work/raster")
  fill=$(awk '/^BM_FullScreenFillRect_median/ { print $2 }' "$work/raster")
  echo
  awk "BEGIN { r = $fill / $plain; printf \"WinFillRect / std::fill = %.2f (must stay within 1.5): %s\n\",
    r, (r <= 1.5 ? \"ok\" : \"TOO SLOW\") }"
}

# ---- on a display, side by side with the nearest XScreenSaver hacks ---------------
# One server at 1920x1080 for every run; CPU is what the client and the server used
# between PEER_FROM and PEER_TO seconds after the start, in % of one core, from the
# kernel's run-time counters (nanoseconds, every thread). The runs to compare alternate,
# PEER_ROUNDS rounds of them, so that a change in the machine's load falls on both; each
# round gives a ratio and the table shows the rounds' median. The modules run with one
# --start-time, so that bounce and space draw the same figures in every round.
PEER_FROM=${PEER_FROM:-5}
PEER_TO=${PEER_TO:-20}
PEER_ROUNDS=${PEER_ROUNDS:-3}
PEER_MODULES=${PEER_MODULES:-bounce space tessmap ledwink}  # some of them only
PEER_START_TIME=${PEER_START_TIME:-1000000}
hacks=/usr/libexec/xscreensaver
peer_cases=("bounce|speed 2|qix" "space|speed 4|wormhole" "tessmap||tessellimage" "ledwink|a black screen|")

run_nanos_of() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
wakeups_of() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches/ { s += $2 } END { printf "%.0f\n", s }'
}
peak_rss_kb() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$1/status" 2>/dev/null; }

# Runs "$@" beside the server SERVER_PID and prints "client_percent server_percent
# peak_rss_kb client_wakeups_per_second server_wakeups_per_second".
measure_beside() {
  local server=$1
  shift
  "$@" >/dev/null 2>"$work/peer-stderr" &
  local client=$!
  # Waited on, so that a stop ends the wait at once.
  sleep "$PEER_FROM" &
  wait $!
  if ! kill -0 "$client" 2>/dev/null; then
    echo "figures.sh: $* ended within $PEER_FROM s: $(tail -n 3 "$work/peer-stderr")" >&2
    return 1
  fi
  local c0 s0 cw0 sw0 c1 s1 cw1 sw1 rss
  c0=$(run_nanos_of "$client")
  s0=$(run_nanos_of "$server")
  cw0=$(wakeups_of "$client")
  sw0=$(wakeups_of "$server")
  sleep $((PEER_TO - PEER_FROM)) &
  wait $!
  if ! kill -0 "$client" 2>/dev/null || ! kill -0 "$server" 2>/dev/null; then
    echo "figures.sh: $* or its server ended before $PEER_TO s: $(tail -n 3 "$work/peer-stderr")" >&2
    return 1
  fi
  c1=$(run_nanos_of "$client")
  s1=$(run_nanos_of "$server")
  cw1=$(wakeups_of "$client")
  sw1=$(wakeups_of "$server")
  rss=$(peak_rss_kb "$client")
  kill -TERM "$client" 2>/dev/null || true
  wait "$client" 2>/dev/null || true
  awk -v c="$((c1 - c0))" -v s="$((s1 - s0))" -v cw="$((cw1 - cw0))" -v sw="$((sw1 - sw0))" \
    -v span="$((PEER_TO - PEER_FROM))" -v rss="${rss:-0}" 'BEGIN { printf "%.3f %.3f %d %.0f %.0f\n",
      c / 1e7 / span, s / 1e7 / span, rss, cw / span, sw / span }'
}

# The median of each column of the lines of a file of numbers.
column_medians() {
  local columns i
  columns=$(head -n 1 "$1" | wc -w)
  for i in $(seq "$columns"); do
    awk -v i="$i" '{ print $i }' "$1" | median
  done | paste -sd' '
}
# Every round's total, for the table: "1.10, 1.35, 1.20".
round_totals() { awk '{ printf "%s%.2f", (NR > 1 ? ", " : ""), $1 + $2 } END { print "" }' "$1"; }
# Each round's ratio of the totals of two files, one line each.
round_ratios() {
  paste -d' ' "$1" "$2" | awk -v half="$(head -n 1 "$1" | wc -w)" '{
    own = $1 + $2; other = $(half + 1) + $(half + 2);
    if (other > 0) printf "%.3f\n", own / other }'
}
ratio_text() {  # median ratio (rounds)
  local ratios=$1
  [ -s "$ratios" ] || { echo "—"; return; }
  printf '%.2fx (%s)' "$(median <"$ratios")" "$(awk '{ printf "%s%.2f", (NR > 1 ? ", " : ""), $1 }' \
    "$ratios")"
}

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  local tries=0
  while [ ! -s "$work/display" ] && [ $tries -lt 50 ]; do sleep 0.1; tries=$((tries + 1)); done
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}

peers_section() {
  command -v Xvfb >/dev/null || { echo "(peers: no Xvfb)"; return; }
  start_xvfb
  # The hacks read ~/.xscreensaver: a private home, never the user's.
  mkdir -p "$work/home"
  echo
  echo "### On a display: dormivue and the nearest XScreenSaver hacks (Xvfb 1920x1080," \
    "CPU from $PEER_FROM s to $PEER_TO s in % of one core, client + X server, medians of" \
    "$PEER_ROUNDS alternating rounds; peak RSS; wake-ups a second, client + X server)"
  echo
  echo "| run | dormivue | X server | total (rounds) | RSS | wake-ups/s | peer (\`-root\`) |" \
    "peer total (rounds) | ratio (rounds) | peer RSS | peer wake-ups/s |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  local entry module label peer
  for entry in "${peer_cases[@]}"; do
    IFS='|' read -r module label peer <<<"$entry"
    [[ " $PEER_MODULES " == *" $module "* ]] || continue
    local hasPeer=
    [ -n "$peer" ] && [ -x "$hacks/$peer" ] && hasPeer=yes
    : >"$work/own"
    : >"$work/peer"
    for _ in $(seq "$PEER_ROUNDS"); do
      measure_beside "$xvfb" "$dormivue" run "$module" --start-time "$PEER_START_TIME" \
        >>"$work/own"
      [ -n "$hasPeer" ] && HOME=$work/home measure_beside "$xvfb" "$hacks/$peer" -root >>"$work/peer"
    done
    local client server rss cw sw
    read -r client server rss cw sw <<<"$(column_medians "$work/own")"
    local total
    total=$(awk "BEGIN { print $client + $server }")
    local peerText="—" peerTotal="—" ratio="—" peerRss="—" peerWakeups="—"
    if [ -n "$hasPeer" ]; then
      local pc ps pr pcw psw
      read -r pc ps pr pcw psw <<<"$(column_medians "$work/peer")"
      peerTotal=$(awk "BEGIN { printf \"%.2f%%\", $pc + $ps }")" ($(round_totals "$work/peer"))"
      peerText="$peer: $(printf '%.2f%% + %.2f%%' "$pc" "$ps")"
      round_ratios "$work/own" "$work/peer" >"$work/ratios"
      ratio=$(ratio_text "$work/ratios")
      peerRss=$(awk "BEGIN { printf \"%.1f MiB\", $pr / 1024 }")
      peerWakeups=$(printf '%.0f + %.0f' "$pcw" "$psw")
    fi
    printf '| `run %s`%s | %.2f%% | %.2f%% | %.2f%% (%s) | %.1f MiB | %.0f + %.0f | %s | %s | %s | %s | %s |\n' \
      "$module" "${label:+ ($label)}" "$client" "$server" "$total" "$(round_totals "$work/own")" \
      "$(awk "BEGIN { print $rss / 1024 }")" "$cw" "$sw" "$peerText" "$peerTotal" "$ratio" \
      "$peerRss" "$peerWakeups"
  done
  stop_xvfb "$xvfb"
  xvfb=
  unset DISPLAY
  sleep_floor_table
  record_cores_table
}

# ---- the same modules on X11 and on Wayland ---------------------------------------
# An Xvfb and a headless sway (pixman, no input devices, one 1920x1080 output with a
# background client, as a desktop has), both at 1920x1080; each module runs on one and
# then on the other, WAYLAND_ROUNDS times. Server CPU is Xvfb's or sway's. sway refuses
# to run as root: as root, sway and every run of this section (X11's too, alike) run as
# nobody, in folders of their own.
WAYLAND_ROUNDS=${WAYLAND_ROUNDS:-$PEER_ROUNDS}
WAYLAND_MODULES=${WAYLAND_MODULES:-bounce space}
sway=
as_client=()
client_program=$dormivue
client_modules=$DORMIVUE_MODULE_PATH

start_sway() {
  local folder=$work/sway
  mkdir -p "$folder/runtime" "$folder/client"
  chmod 700 "$folder/runtime" "$folder/client"
  if [ "$(id -u)" -eq 0 ]; then
    as_client=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 711 "$work" "$folder"
    chown nobody:nogroup "$folder/runtime" "$folder/client"
  fi
  printf '%s\n' "xwayland disable" "output HEADLESS-1 mode 1920x1080 position 0 0" \
    "output * bg #405060 solid_color" >"$folder/config"
  chmod 644 "$folder/config"
  env -i PATH="$PATH" HOME="$folder/client" XDG_RUNTIME_DIR="$folder/runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
    "${as_client[@]}" sway -c "$folder/config" >"$folder/log" 2>&1 &
  sway=$!
  local tries=0 socket=
  while [ -z "$socket" ] && [ $tries -lt 100 ] && kill -0 "$sway" 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
    socket=$(find "$folder/runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n 1)
  done
  wayland_display=$socket
  # The background client paints a moment after the socket appears.
  sleep 2
}

# A run of the section, in the background of measure_beside (exec keeps its process
# number): the client user's environment, on X11 or on sway.
on_x11() {
  exec env -i PATH="$PATH" HOME="$work/sway/client" USER_INI="$work/sway/client/x11.db" \
    XDG_RUNTIME_DIR="$work/sway/client" DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy \
    DORMIVUE_MODULE_PATH="$client_modules" "${as_client[@]}" "$@"
}
on_sway() {
  exec env -i PATH="$PATH" HOME="$work/sway/client" USER_INI="$work/sway/client/sway.db" \
    XDG_RUNTIME_DIR="$work/sway/runtime" WAYLAND_DISPLAY="$wayland_display" \
    DORMIVUE_MODULE_PATH="$client_modules" "${as_client[@]}" "$@"
}

wayland_section() {
  if ! command -v Xvfb >/dev/null || ! command -v sway >/dev/null; then
    echo "(wayland: needs Xvfb and sway)"
    return
  fi
  start_xvfb
  start_sway
  if [ -z "$wayland_display" ]; then
    echo "(wayland: sway did not start: $(tail -n 3 "$work/sway/log"))"
    return
  fi
  # nobody may not reach the build tree (a clone in a 0700 home): a copy it can run.
  if [ ${#as_client[@]} -gt 0 ]; then
    unprivileged=$(sh tests/support/unprivileged_copy.sh "$build")
    client_program=$unprivileged/bin/dormivue
    client_modules=$unprivileged/modules
  fi
  echo
  echo "### X11 and Wayland: Xvfb and headless sway (pixman), 1920x1080, CPU from $PEER_FROM s" \
    "to $PEER_TO s in % of one core, client + server, medians of $WAYLAND_ROUNDS alternating" \
    "rounds; peak RSS"
  echo
  echo "| run | X11: dormivue + Xvfb | total (rounds) | RSS | Wayland: dormivue + sway |" \
    "total (rounds) | RSS | Wayland / X11 (rounds) |"
  echo "|---|---|---|---|---|---|---|---|"
  local module
  for module in $WAYLAND_MODULES; do
    : >"$work/x11"
    : >"$work/wayland"
    for _ in $(seq "$WAYLAND_ROUNDS"); do
      measure_beside "$xvfb" on_x11 "$client_program" run "$module" --start-time "$PEER_START_TIME" \
        >>"$work/x11"
      measure_beside "$sway" on_sway "$client_program" run "$module" --start-time "$PEER_START_TIME" \
        >>"$work/wayland"
    done
    local xc xs xr wc ws wr
    read -r xc xs xr _ _ <<<"$(column_medians "$work/x11")"
    read -r wc ws wr _ _ <<<"$(column_medians "$work/wayland")"
    round_ratios "$work/wayland" "$work/x11" >"$work/ratios"
    printf '| `run %s` | %.2f%% + %.2f%% | %.2f%% (%s) | %.1f MiB | %.2f%% + %.2f%% | %.2f%% (%s) | %.1f MiB | %s |\n' \
      "$module" "$xc" "$xs" "$(awk "BEGIN { print $xc + $xs }")" "$(round_totals "$work/x11")" \
      "$(awk "BEGIN { print $xr / 1024 }")" "$wc" "$ws" "$(awk "BEGIN { print $wc + $ws }")" \
      "$(round_totals "$work/wayland")" "$(awk "BEGIN { print $wr / 1024 }")" \
      "$(ratio_text "$work/ratios")"
  done
  stop_xvfb "$xvfb"
  xvfb=
  stop_xvfb "$sway"
  sway=
  unset DISPLAY
}

# The floor under those figures: a thread that only sleeps, as the modules' drawing
# threads do between frames (space 1 ms a frame, tessmap's pauses 10 ms, bounce 30 ms).
sleep_floor_table() {
  echo
  echo "### A thread that only sleeps N ms at a time, real time ($RATE_SECONDS s each)"
  echo
  echo "| N | call | one sleep lasts | longer than asked (p10 / p50 / p90) |" \
    "processor time a sleep | % of one core |"
  echo "|---|---|---|---|---|---|"
  local entry ms kernel line
  for entry in "1 --kernel" "1" "10 --kernel" "10" "30 --kernel" "30"; do
    read -r ms kernel <<<"$entry"
    # shellcheck disable=SC2086 # no word when empty
    line=$("$timing" sleeps --ms "$ms" --seconds "$RATE_SECONDS" $kernel)
    printf '| %s ms | %s | %.3f ms | %.0f / %.0f / %.0f µs | %.1f µs | %.2f%% |\n' "$ms" \
      "$(field sleeper <<<"$line")" "$(field lasts_ms <<<"$line")" "$(field over_us_p10 <<<"$line")" \
      "$(field over_us_p50 <<<"$line")" "$(field over_us_p90 <<<"$line")" \
      "$(field cpu_us <<<"$line")" "$(field core_pct <<<"$line")"
  done
}

# 60 s of bounce at 1920x1080 to GIF on the first 1, 2, 4 and all processors (the
# recorder takes one compressing thread per processor it may use); every file must
# have the same bytes.
record_cores_table() {
  local all
  all=$(nproc)
  echo
  echo "### record bounce, 60 s at 1920x1080 to GIF, by processors (median of $REPS)"
  echo
  echo "| processors | wall time | faster than real time | peak RSS | same bytes as 1 |"
  echo "|---|---|---|---|---|"
  local cores reference=""
  for cores in 1 2 4 "$all"; do
    [ "$cores" -gt "$all" ] && continue
    : >"$work/walls"
    : >"$work/rss"
    for _ in $(seq "$REPS"); do
      /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "0-$((cores - 1))" "$dormivue" record \
        bounce --seconds 60 --size 1920x1080 --start-time 1000000 -o "$work/cores.gif" \
        >/dev/null 2>"$work/stderr" || record_failed bounce
      awk '{ print $1 }' "$work/time" >>"$work/walls"
      awk '{ print $2 }' "$work/time" >>"$work/rss"
    done
    local sum same
    sum=$(md5sum <"$work/cores.gif")
    [ -z "$reference" ] && reference=$sum
    same=$([ "$sum" = "$reference" ] && echo yes || echo NO)
    local wall rss
    wall=$(median <"$work/walls")
    rss=$(median <"$work/rss")
    printf '| %s | %.2f s | %.1fx | %.0f MiB | %s |\n' "$cores" "$wall" \
      "$(awk "BEGIN { print 60 / $wall }")" "$(awk "BEGIN { print $rss / 1024 }")" "$same"
  done
}

machine
wanted rate && rate_section
wanted stop && stop_section
wanted record && record_section
wanted micro && micro_section
wanted peers && peers_section
wanted wayland && wayland_section
echo
machine
