#!/usr/bin/env bash
# The heap in use after each of N class entries and leaves against the local
# demo school (bench_class_entries; see its source for what it measures). Uses
# a build without sanitizers, build-rel/ (RelWithDebInfo), made here when
# missing; takes about a minute plus 15 s per entry. Not run by scripts/test.sh.
#   LUMO/bench/bench_class_entries.sh [entries]
# With LUMO_BENCH_WRAPPER set (e.g. "heaptrack -o /tmp/entries") the program
# runs under that command.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${LUMO_BENCH_BUILD_DIR:-$root/build-rel}"
. "$root/scripts/build-env.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "${LUMO_JOBS:-4}" --target bench_class_entries >/dev/null

# The same private surroundings as scripts/test.sh gives the tests.
. "$root/scripts/test-sandbox.sh"
export QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none
export LUMO_SKIN_FOLDER="$build/bin" TZ=Asia/Shanghai
# Only for a sanitizer build: its leak report at exit is not what this measures.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}"

cd "$build/tests"
dbus-run-session -- bash -c '
  printf "lumo-bench" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" $LUMO_BENCH_WRAPPER "$0" "$1"
' "$build/tests/bench_class_entries/bench_class_entries" "${1:-10}"
