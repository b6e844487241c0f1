#!/usr/bin/env bash
# Memory after each of N class entries and leaves against the local demo
# school (bench_class_entries; see its source for what it measures), in two
# runs, each a process of its own: first as the client keeps it (nothing
# calls malloc_trim), then with malloc_trim before every reading. Uses a
# build without sanitizers, build-rel/ (RelWithDebInfo), made here when
# missing; each run takes about a minute plus 15 s per entry. Not run by
# scripts/test.sh.
#   LUMO/bench/bench_class_entries.sh [entries] [kept|trimmed|both]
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

entries="${1:-10}"
case "${2:-both}" in
kept) runs=("") ;;
trimmed) runs=(--trim) ;;
both) runs=("" --trim) ;;
*)
  echo "bench_class_entries.sh: the second argument is kept, trimmed or both, not: $2" >&2
  exit 2
  ;;
esac

cd "$build/tests"
for run in "${runs[@]}"; do
  dbus-run-session -- bash -c '
    printf "lumo-bench" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" $LUMO_BENCH_WRAPPER "$0" "$1" $2
  ' "$build/tests/bench_class_entries/bench_class_entries" "$entries" "$run"
done
