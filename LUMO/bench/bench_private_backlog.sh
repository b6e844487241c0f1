#!/usr/bin/env bash
# How long a backlog of private messages written while the student was
# signed out takes to reach his session list after he signs in
# (bench_private_backlog; see its source for the split it prints). Uses a
# build without sanitizers, build-rel/ (Release), made here when missing. Not
# run by scripts/test.sh.
#   LUMO/bench/bench_private_backlog.sh [count] [--signed-out | --outage]
# With LUMO_BENCH_WRAPPER set (e.g. "perf record -g -o /tmp/backlog.data")
# the program runs under that command.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${LUMO_BENCH_BUILD_DIR:-$root/build-rel}"
. "$root/scripts/build-env.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "${LUMO_JOBS:-4}" --target bench_private_backlog >/dev/null

# The same private surroundings as scripts/test.sh gives the tests.
. "$root/scripts/test-sandbox.sh"
export QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none
export LUMO_SKIN_FOLDER="$build/bin" TZ=Asia/Shanghai
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}"

cd "$build/tests"
dbus-run-session -- bash -c '
  printf "lumo-bench" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" $LUMO_BENCH_WRAPPER "$0" "$@"
' "$build/tests/bench_private_backlog/bench_private_backlog" "$@"
