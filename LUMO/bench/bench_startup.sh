#!/usr/bin/env bash
# Builds the Release LUMO (build-release/) and starts it under Xvfb N times:
# time to the login window and resident memory.
#   LUMO/bench/bench_startup.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build-release"
. "$root/scripts/build-env.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUMO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${LUMO_JOBS:-$(nproc)}" --target LUMO lumo_skin emoji_pictures
exec "$root/LUMO/bench/bench_startup.py" "${1:-10}" "$build/bin"
