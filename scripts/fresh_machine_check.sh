#!/usr/bin/env bash
# The README's two commands on a freshly bootstrapped Debian 12, as a newcomer runs them.
# Into a scratch folder: `debootstrap --variant=minbase bookworm` with git, and clones of
# this repository at COMMIT (default HEAD), made from its history: never the working
# tree, never its build folders. Then `bash scripts/demo.sh` and `bash scripts/test.sh`
#   (a) as root, the clone in /root (0700);
#   (b) as an ordinary user with sudo, the clone in a 0700 home, after (a) on the same
#       system, as on a machine that two people share.
# Prints each command's wall time and the load average before and after it, and exits 0
# only when all four pass. The scratch folder is removed at the end, unless --keep is
# given or a command failed: then it stays with its logs (logs/*.log).
#   sudo bash scripts/fresh_machine_check.sh [--keep] [COMMIT]
# Settings: DV_FRESH_DIR, where the scratch folder is made (default /var/tmp; it grows to
# about 25 GB); DV_FRESH_MIRROR (default http://deb.debian.org/debian); DV_FRESH_CPUS,
# a CPU list for taskset that the commands are held to (default all: nproc inside then
# counts only these, as on a smaller machine).
#
# Everything runs in a mount and PID namespace of its own. The chroot's /proc, /sys
# (read-only), /dev (a tmpfs with the few device nodes a system needs: the host's /dev is
# never reached), /dev/pts and /dev/shm are mounted there alone and go with it whichever
# way the check ends, SIGINT included; so do the processes that the commands leave. The
# scratch folder is removed from outside the namespace, where none of those mounts are.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  keep=0
  if [ "${1:-}" = --keep ]; then
    keep=1
    shift
  fi
  [ "$(id -u)" = 0 ] || { echo "fresh_machine_check: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
  for tool in debootstrap unshare chroot git taskset; do
    command -v "$tool" >/dev/null || { echo "fresh_machine_check: no $tool" >&2; exit 1; }
  done
  repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
  commit=$(git -C "$repo" rev-parse --verify "${1:-HEAD}^{commit}")
  scratch=$(mktemp -d "${DV_FRESH_DIR:-/var/tmp}/dormivue-fresh-XXXXXX")
  chmod 755 "$scratch"
  inner=
  finish() {
    local status=$?
    trap - EXIT INT TERM HUP
    if [ -n "$inner" ]; then
      # unshare waits for its child and ignores stop signals: the namespace's first
      # process is killed, and every process in the namespace goes with it.
      local child
      for child in $(cat "/proc/$inner/task/$inner/children" 2>/dev/null); do
        kill -KILL "$child" 2>/dev/null || true
      done
      wait "$inner" 2>/dev/null || true
    fi
    if [ "$keep" = 1 ] || [ -e "$scratch/failed" ]; then
      echo "fresh_machine_check: kept $scratch (logs in $scratch/logs)"
    else
      rm -rf "$scratch"
    fi
    exit "$status"
  }
  trap finish EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  echo "fresh_machine_check: commit $(git -C "$repo" log -1 --format='%h %s' "$commit" | cut -c1-100)"
  echo "fresh_machine_check: scratch folder $scratch"
  # --kill-child: the namespace's processes die with it, however this script ends.
  unshare --mount --propagation private --pid --fork --kill-child \
    bash "$0" --inside "$scratch" "$repo" "$commit" &
  inner=$!
  wait "$inner"
  status=$?
  inner=
  exit "$status"
fi

# ---- inside the namespace: pid 1, its own mounts -------------------------------------
scratch=$2
repo=$3
commit=$4
root=$scratch/root
logs=$scratch/logs
mirror=${DV_FRESH_MIRROR:-http://deb.debian.org/debian}
user=newcomer
mkdir -p "$logs"
# As pid 1 only signals with a handler arrive.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

say() { echo "fresh_machine_check: $*"; }
failed() {
  say "FAILED: $*"
  touch "$scratch/failed"
  exit 1
}

# The chroot's system folders, in this namespace only.
mount_system() {
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro sysfs "$root/sys"
  mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
  local node
  for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name major minor <<<"$node"
    mknod -m 666 "$root/dev/$name" c "$major" "$minor"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
}

in_chroot() {
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root DEBIAN_FRONTEND=noninteractive "$@"
}

clone_into() {  # $1: the folder in the chroot
  git clone -q --no-hardlinks --no-checkout "$repo" "$root$1"
  git -C "$root$1" checkout -q --detach "$commit"
}

start=$(date +%s)
say "debootstrap --variant=minbase bookworm ($mirror)"
debootstrap --variant=minbase --include=git bookworm "$root" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
  failed "debootstrap (logs/debootstrap.log)"
mount_system
[ -s "$root/etc/resolv.conf" ] || cp /etc/resolv.conf "$root/etc/resolv.conf"
say "bootstrapped in $(($(date +%s) - start)) s"

# The ordinary user, as an administrator sets one up: sudo, and a home of their own.
{
  in_chroot apt-get update -q
  in_chroot apt-get install -y -q --no-install-recommends sudo
} >"$logs/sudo.log" 2>&1 || failed "installing sudo (logs/sudo.log)"
in_chroot useradd -m -s /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD:ALL" >"$root/etc/sudoers.d/$user"
chmod 440 "$root/etc/sudoers.d/$user"
chmod 700 "$root/root" "$root/home/$user"

clone_into /root/dormivue
clone_into "/home/$user/dormivue"
uid=$(in_chroot id -u "$user")
chown -R "$uid:$uid" "$root/home/$user/dormivue"

cpus=()
[ -n "${DV_FRESH_CPUS:-}" ] && cpus=(taskset -c "$DV_FRESH_CPUS")

results=()
run_command() {  # $1: who (root or the user), $2: the README's command
  local who=$1 command=$2 home=/root path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  if [ "$who" != root ]; then
    home=/home/$who
    path=/usr/local/bin:/usr/bin:/bin
  fi
  local name log began load status=0
  name="$who-$(basename "${command##* }" .sh)"
  log="$logs/$name.log"
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  began=$(date +%s)
  say "$who: $command (load $load) ..."
  "${cpus[@]}" chroot --userspec="$who:$who" "$root" /usr/bin/env -i PATH="$path" HOME="$home" \
    USER="$who" LOGNAME="$who" SHELL=/bin/bash TERM=dumb \
    bash -c "cd ~/dormivue && $command" </dev/null >"$log" 2>&1 || status=$?
  local took=$(($(date +%s) - began))
  local line
  line="$who: $command: $( [ "$status" = 0 ] && echo passed || echo "FAILED ($status)") in $((took / 60)) min $((took % 60)) s (load $load, then $(cut -d' ' -f1-3 /proc/loadavg))"
  say "$line"
  results+=("$line")
  if [ "$status" != 0 ]; then
    touch "$scratch/failed"
    tail -n 30 "$log" | sed 's/^/    /'
  fi
  return 0
}

run_command root "bash scripts/demo.sh"
run_command root "bash scripts/test.sh"
run_command "$user" "bash scripts/demo.sh"
run_command "$user" "bash scripts/test.sh"

echo
say "summary (total $((($(date +%s) - start) / 60)) min)"
printf '  %s\n' "${results[@]}"
[ ! -e "$scratch/failed" ]
