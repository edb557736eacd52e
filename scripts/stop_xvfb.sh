# shellcheck shell=bash
# Sourced by the scripts that run an Xvfb of their own: stop_xvfb PID ends it.
# The server looks for its stop signal just before it waits on its clients, and a
# signal that lands in between is seen only at its next wake-up, which may never come.
# So the signal is sent again until the server ends, and one that does not is killed.
stop_xvfb() {
  local pid=$1
  for _ in $(seq 50); do
    kill -TERM "$pid" 2>/dev/null || break
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$pid" 2>/dev/null || break 2
      sleep 0.01
    done
  done
  # Only a server still there: the number of one that has ended may be anybody's now.
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  wait "$pid" 2>/dev/null || true
}
