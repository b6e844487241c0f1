#!/usr/bin/env bash
# Runs scripts/test.sh the way a busy CI machine would run it: beside twice as
# many busy processes as there are cores (one per core was not enough to show
# waits that were too short). The busy processes and the suite stop however
# this script ends.
#   scripts/test-loaded.sh [--two-cores] [extra ctest arguments]
# --two-cores pins the busy processes, the build and the tests to cores 0 and
# 1, as on a two-core machine (four busy processes there).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pin=()
if [ "${1:-}" = "--two-cores" ]; then
  shift
  pin=(taskset -c 0,1)
fi

"$root/scripts/install-deps.sh"

# nproc counts the cores this process may use, so under taskset it says 2.
cores="$("${pin[@]}" nproc)"
workers=$((2 * cores))

# Runs a command in a process group of its own, led by a watcher that ends
# the group should this script die without running its traps (SIGKILL). The
# group's leader is the background job just started ($!).
run_guarded() {
  setsid "${pin[@]}" bash -c '
    parent=$1
    shift
    "$@" &
    child=$!
    while kill -0 "$parent" 2>/dev/null && kill -0 "$child" 2>/dev/null; do sleep 1; done
    kill -0 "$child" 2>/dev/null && kill -TERM 0
    wait "$child"' guard "$$" "$@" &
}

# Whether a process of group $1 still runs (ended ones waiting for their
# parent to collect them do not count).
group_runs() {
  ps -eo pgid=,stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/ { found = 1 } END { exit !found }'
}

stress_pid=""
suite_pid=""
# Ends both guarded groups at once and returns when nothing of them runs. A
# test program may take a few seconds to end (its sanitizer's leak check);
# what still runs after 20 s is killed.
stop_all() {
  local groups=() tenths=0 group
  for group in $suite_pid $stress_pid; do
    kill -TERM -- "-$group" 2>/dev/null || true
    groups+=("$group")
  done
  for group in "${groups[@]}"; do
    wait "$group" 2>/dev/null || true
    while group_runs "$group" && [ "$tenths" -lt 250 ]; do
      if [ "$tenths" -eq 200 ]; then
        kill -KILL -- "-$group" 2>/dev/null || true
      fi
      sleep 0.1
      tenths=$((tenths + 1))
    done
  done
  suite_pid=""
  stress_pid=""
}
trap stop_all EXIT
# The suite runs in the background and this script waits for it, so a signal
# is handled at once rather than when the suite has ended.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

echo "test-loaded.sh: $workers busy processes on $cores cores${pin:+ (pinned to cores 0 and 1)}"
run_guarded stress-ng --cpu "$workers" --quiet
stress_pid=$!
run_guarded "$root/scripts/test.sh" "$@"
suite_pid=$!

status=0
wait "$suite_pid" || status=$?
suite_pid=""
stop_all
echo "test-loaded.sh: load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
