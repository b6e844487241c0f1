#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it from its program
# folder (build/bin).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

"$root/scripts/install-deps.sh"

. "$root/scripts/ccache-env.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

client="$build/bin/LUMO"
if [ ! -x "$client" ]; then
  echo "run.sh: the build finished, but the client program (build/bin/LUMO) is not there yet."
  exit 0
fi
cd "$build/bin"
exec "$client"
