#!/usr/bin/env bash
# Proves that a fresh Debian 12 machine passes the whole suite: bootstraps a
# bare bookworm root, puts a fresh clone of one commit into it (with a
# read-only copy of the shared folder beside it, as CI lays them out) and runs
# `bash .ci/run` there as CI does. Nothing is installed into the root except
# what debootstrap lays down and what scripts/install-deps.sh pulls in, so a
# missing install step shows up as a failure here.
#
#   sudo scripts/fresh-machine-test.sh [COMMIT-OR-BRANCH]     (default: HEAD)
#
# Environment:
#   LUMO_JOBS            parallel build and test jobs (default: all cores)
#   LUMO_FRESH_DIR       parent folder of the work folder (default: /var/tmp)
#   LUMO_FRESH_MIRROR    Debian mirror (default: the first one this machine's
#                        apt sources name)
#   LUMO_FRESH_VARIANT   debootstrap variant (default: minbase)
#   LUMO_FRESH_SHARED    shared folder copied beside the clone
#                        (default: ../shared next to the repository, if any)
#   LUMO_FRESH_KEEP=1    keep the work folder afterwards for a look inside
#
# The suite runs in a network namespace of its own with only loopback, so its
# servers cannot collide with those of other builds on this machine and it
# cannot reach anything else; the install step before it has the host's
# network. Needs root, debootstrap, unshare and ip. Exits with the suite's
# status; the log stays in <work folder>.log.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ref="${1:-HEAD}"
jobs="${LUMO_JOBS:-$(nproc)}"
# The mirror this machine already installs from, so the bare root reaches
# packages the same way the host does. A machine may have only one of the two
# source formats: a grep that finds no file must not end the script (pipefail)
# before it can say that no mirror was found.
host_mirror() {
  {
    grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources || true
    grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
      sed -E 's/^deb (\[[^]]*\] )?/URIs: /' || true
  } | awk '!found && $2 !~ /-security/ { print $2; found = 1 }'
}
mirror="${LUMO_FRESH_MIRROR:-$(host_mirror)}"
variant="${LUMO_FRESH_VARIANT:-minbase}"
shared="${LUMO_FRESH_SHARED:-$(dirname "$repo")/shared}"
name="$(basename "$repo")"

say() { echo "fresh-machine: $*"; }
fail() {
  say "$*" >&2
  exit 2
}

[ "$(id -u)" -eq 0 ] || fail "must run as root (debootstrap, mount and chroot need it)"
for tool in debootstrap unshare ip chroot findmnt git; do
  command -v "$tool" >/dev/null || fail "needs '$tool' on this machine"
done
[ -n "$mirror" ] || fail "no Debian mirror in this machine's apt sources: set LUMO_FRESH_MIRROR"
commit="$(git -C "$repo" rev-parse --verify "$ref^{commit}")" || fail "no commit '$ref' in $repo"

work="$(mktemp -d "${LUMO_FRESH_DIR:-/var/tmp}/lumo-fresh.XXXXXX")"
rootfs="$work/root"
log="$work/run.log"
mounted=()

# Processes still running inside the root (a session bus, a secret store,
# a sound server left behind by a failed test) keep its mounts busy.
stop_processes_in_root() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$rootfs" ]; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
}

unmount_all() {
  local i
  stop_processes_in_root
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || say "could not unmount ${mounted[i]}"
  done
  mounted=()
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  unmount_all
  if [ "${LUMO_FRESH_KEEP:-0}" = 1 ]; then
    say "kept $work (log: $log)"
  elif findmnt -rno TARGET | grep -q "^$rootfs"; then
    # Never delete through a mount that is still there.
    say "mounts remain under $rootfs; leaving $work in place"
  else
    cp "$log" "$work.log" 2>/dev/null && say "log kept in $work.log"
    rm -rf "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mount_into_root() { # type source target-inside-root [options]
  local target="$rootfs$3"
  mkdir -p "$target"
  if [ "$1" = bind ]; then
    mount --bind "$2" "$target"
  else
    mount -t "$1" ${4:+-o "$4"} "$2" "$target"
  fi
  mounted+=("$target")
  # Keep what is mounted below it from showing up on the host.
  mount --make-private "$target"
}

elapsed() { echo $(($(date +%s) - $1)); }

: >"$log"
exec > >(tee -a "$log") 2>&1
say "work folder $work; commit $commit ($ref); $jobs jobs"
started=$(date +%s)

step=$(date +%s)
debootstrap --variant="$variant" bookworm "$rootfs" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -20 "$work/debootstrap.log"
  fail "debootstrap failed"
}
bootstrap_s=$(elapsed "$step")
say "debootstrap ($variant) took $bootstrap_s s"

# The package sources of a standard Debian 12 installation; name service as
# on the host.
printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb %s bookworm-security main\n' \
  "$mirror" "$mirror" "${mirror%/debian}/debian-security" >"$rootfs/etc/apt/sources.list"
cp -L /etc/resolv.conf "$rootfs/etc/resolv.conf"
grep -q localhost "$rootfs/etc/hosts" 2>/dev/null ||
  printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost\n' >>"$rootfs/etc/hosts"

# A fresh clone of the one commit, and the shared folder beside it without
# write bits, as CI has them.
mkdir -p "$rootfs/ci"
git clone -q --no-local --no-checkout "$repo" "$rootfs/ci/$name"
git -C "$rootfs/ci/$name" -c advice.detachedHead=false checkout -q "$commit"
if [ -d "$shared" ]; then
  cp -a "$shared" "$rootfs/ci/shared"
  chmod -R a-w "$rootfs/ci/shared"
else
  say "no shared folder at $shared; running without one"
fi

mount_into_root proc proc /proc
mount_into_root sysfs sysfs /sys
mount_into_root bind /dev /dev
mount_into_root bind /dev/pts /dev/pts
mount_into_root tmpfs tmpfs /dev/shm mode=1777

# The environment CI gives .ci/run; nothing of this shell leaks in.
root_env=(/usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb
  CI=true LUMO_JOBS="$jobs")

step=$(date +%s)
chroot "$rootfs" "${root_env[@]}" bash -c "cd /ci/$name && scripts/install-deps.sh" </dev/null ||
  fail "scripts/install-deps.sh failed in the bare root"
install_s=$(elapsed "$step")
say "scripts/install-deps.sh took $install_s s"

step=$(date +%s)
status=0
# In the background and waited for, so that a signal to this script is
# handled at once (its trap ends what runs in the root and unmounts).
unshare --net -- bash -c 'ip link set lo up && exec "$@"' unshare-net \
  chroot "$rootfs" "${root_env[@]}" bash -c "cd /ci/$name && bash .ci/run" </dev/null &
wait $! || status=$?
run_s=$(elapsed "$step")

build_s=$(sed -n 's/^test\.sh: build took \([0-9]*\) s$/\1/p' "$log" | tail -1)
tests_s=$(sed -n 's/^test\.sh: tests took \([0-9]*\) s$/\1/p' "$log" | tail -1)
summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1 || true)
say "commit $commit, $jobs jobs"
say "debootstrap $bootstrap_s s, install $install_s s, .ci/run $run_s s" \
  "(build ${build_s:-?} s, tests ${tests_s:-?} s), total $(elapsed "$started") s"
say "${summary:-no test summary}"
if [ "$status" -eq 0 ]; then say "PASSED"; else say "FAILED (.ci/run exit status $status)"; fi
exit "$status"
