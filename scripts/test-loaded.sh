#!/usr/bin/env bash
# Runs scripts/test.sh the way a busy CI machine would run it: beside twice as
# many busy processes as there are cores (one per core was not enough to show
# waits that were too short). The busy processes stop however this script
# ends.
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

stress_pid=""
stop_stress() {
  if [ -n "$stress_pid" ]; then
    # The watcher leads the busy processes' own group: end the whole group.
    kill -TERM -- "-$stress_pid" 2>/dev/null || true
    wait "$stress_pid" 2>/dev/null || true
    stress_pid=""
  fi
}
trap stop_stress EXIT
trap 'stop_stress; exit 130' INT
trap 'stop_stress; exit 143' TERM
trap 'stop_stress; exit 129' HUP

echo "test-loaded.sh: $workers busy processes on $cores cores${pin:+ (pinned to cores 0 and 1)}"
# In a process group of its own, with a watcher that ends it should this
# script die without running its traps (SIGKILL).
setsid "${pin[@]}" bash -c '
  stress-ng --cpu "$1" --quiet &
  while kill -0 "$2" 2>/dev/null && kill -0 $! 2>/dev/null; do sleep 1; done
  kill -TERM $! 2>/dev/null
  wait' stress-watch "$workers" "$$" &
stress_pid=$!

status=0
"${pin[@]}" "$root/scripts/test.sh" "$@" || status=$?
stop_stress
echo "test-loaded.sh: load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
