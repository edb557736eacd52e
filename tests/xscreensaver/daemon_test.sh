#!/bin/bash
# The modules under the real XScreenSaver daemon, as an unprivileged user under an Xvfb
# of the test's own: each module's program cycles (XScreenSaver stops it with SIGTERM
# and starts the next one at once) and is deactivated, and the daemon's verbose log
# must show every exit as "exited normally with SIGTERM", no X error, and Ledwink
# driving the real lights in every cycle.
#   daemon_test.sh BUILD_DIR MODULE... (the build's DV_MODULES)
# Exit 77 (skipped) where xscreensaver, Xvfb or setpriv is missing.
set -u
build=$(realpath "$1")
modules=("${@:2}")
[ "${#modules[@]}" -gt 0 ] || { echo "usage: daemon_test.sh BUILD_DIR MODULE..."; exit 2; }
cycles=${DV_XSCREENSAVER_CYCLES:-20}
bin="$build/bin"
for tool in xscreensaver xscreensaver-command Xvfb xset; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

work=$(mktemp -d /tmp/dormivue-xscreensaver-XXXXXX)
chmod 755 "$work"
home="$work/home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
# shellcheck source=scripts/stop_xvfb.sh
. "$(dirname "$0")/../../scripts/stop_xvfb.sh"
xvfb=
pids=()
copy=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$xvfb" ] && stop_xvfb "$xvfb"
  wait 2>/dev/null
  rm -rf "$work"
  [ -n "$copy" ] && rm -rf "$copy"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/daemon.log" ] && cp "$work/daemon.log" "${DV_XSCREENSAVER_LOG:-/dev/null}" && tail -40 "$work/daemon.log"
  exit 1
}

# XScreenSaver refuses to run as root: the daemon and its hacks run as nobody.
as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "no setpriv to leave root: skipped"; exit 77; }
  chown -R nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  # The build tree may be out of nobody's reach (a clone in root's 0700 home).
  copy=$(sh "$(dirname "$0")/../support/unprivileged_copy.sh" "$build") || fail "no copy for nobody"
  bin="$copy/bin"
fi

exec 3>"$work/display"
Xvfb -displayfd 3 -ac -nolisten tcp -screen 0 640x480x24 2>/dev/null &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(cat "$work/display")"

user_env=(env -i HOME="$home" DISPLAY="$display" PATH=/usr/bin:/bin
          XDG_RUNTIME_DIR="$home/runtime" USER_INI="$home/profile.db" SDL_AUDIODRIVER=dummy)
command_() { "${as_user[@]}" "${user_env[@]}" xscreensaver-command "$@" >/dev/null 2>&1; }

write_settings() {  # $1: the module, the only line of the list and the one selected
  {
    echo "mode: one"
    echo "selected: 0"
    echo "timeout: 0:30:00"
    echo "cycle: 0:00:01"
    echo "lock: False"
    echo "splash: False"
    echo "fade: False"
    echo "unfade: False"
    echo "verbose: True"
    printf 'programs: "%s" %s/dormivue-%s --root \\n\n' "$1" "$bin" "$1"
  } >"$home/.xscreensaver"
  [ "$(id -u)" = 0 ] && chown nobody:nogroup "$home/.xscreensaver"
}

ends_of() {  # the exits of module $1 that the log shows so far
  grep -c "dormivue-$1) exited" "$work/daemon.log"
}

# What configure stores must survive a night of XScreenSaver: its programs keep their
# values apart, and its option-less lines mean the defaults only to them.
dormivue_() { "${as_user[@]}" "${user_env[@]}" "$bin/dormivue" "$@"; }
dormivue_ configure tessmap --set points=90 >/dev/null || fail "configure tessmap"
dormivue_ configure bounce --set lineCount=5 blankFirst=1 >/dev/null || fail "configure bounce"
configured=$(dormivue_ profile)

# A daemon of its own for each module: it reads the selected line when it starts.
for i in "${!modules[@]}"; do
  m=${modules[$i]}
  write_settings "$m"
  "${as_user[@]}" "${user_env[@]}" xscreensaver -no-splash -verbose >>"$work/daemon.log" 2>&1 &
  daemon=$!
  pids+=($daemon)
  sleep 2
  command_ -activate
  masks=()
  for _ in $(seq $((cycles * 40 + 200))); do
    [ "$(ends_of "$m")" -ge "$cycles" ] && break
    [ "$m" = ledwink ] && masks+=("$(DISPLAY=$display xset q | awk '/LED mask/ {print $NF}')")
    sleep 0.1
  done
  command_ -deactivate
  sleep 1
  # Deactivated while it draws: XScreenSaver takes its window away as it stops the hack.
  for _ in 1 2 3 4 5; do
    command_ -activate
    sleep 0.7
    command_ -deactivate
    sleep 0.5
  done
  command_ -exit
  wait "$daemon" 2>/dev/null
  [ "$(ends_of "$m")" -ge "$cycles" ] || fail "$m: $(ends_of "$m") exits in the log, not $cycles"
  if [ "$m" = ledwink ]; then
    [ "$(printf '%s\n' "${masks[@]}" | sort -u | wc -l)" -ge 2 ] ||
      fail "ledwink: the LED mask never changed"
  fi
done

after=$(dormivue_ profile)
[ "$after" = "$configured" ] ||
  fail "the night changed what configure stored:"$'\n'"$configured"$'\n'"became"$'\n'"$after"

log="$work/daemon.log"
bad=$(grep -E "dormivue-[a-z]+\) exited" "$log" | grep -v "exited normally with SIGTERM")
[ -z "$bad" ] || fail "exits other than by SIGTERM:"$'\n'"$bad"
bad=$(grep -E "X Error|BadWindow|BadDrawable|XIO:|simulated lights|dormivue: " "$log")
[ -z "$bad" ] || fail "the log shows:"$'\n'"$bad"
echo "every module: $cycles cycles and 5 deactivations, every exit by SIGTERM, no error;" \
  "configure's settings kept"
