#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test headless, inside a private
# D-Bus session with an unlocked secret store.
#   scripts/test.sh [extra ctest arguments, e.g. -L core_kit or -R fixture]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMO_TEST_BUILD_DIR:-$root/build-test}"
jobs="${LUMO_JOBS:-$(nproc)}"

"$root/scripts/install-deps.sh"

. "$root/scripts/build-env.sh"
started=$(date +%s)
# -g1 keeps the line tables the sanitizers' stack traces need and leaves out
# the variable descriptions, which would more than double the build folder.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLUMO_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build" -j "$jobs"
built=$(date +%s)
echo "test.sh: build took $((built - started)) s"

# Keep the tests away from the real home folder and desktop session.
. "$root/scripts/test-sandbox.sh"

export QT_QPA_PLATFORM=offscreen
# intercept_tls_get_addr=0: GCC 12's runtime records the thread-local block a
# library gets on first use and guesses its size from a header glibc no longer
# writes. A block that starts 16 bytes into a page makes it read the
# allocator's own chunk header as a size, and the leak check at exit then scans
# that made-up range and dies ("Tracer caught signal 11"), in a test that
# passed. Turning the guess off only takes roots away from the leak check: it
# can add a report, never hide one.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The session bus's and the secret store's own messages go to a log file in
# the build folder; the test output stays on the terminal (fd 3).
session_log="$build/test-session.log"
: >"$session_log"
exec 3>&2
status=0
# --timeout bounds a test registered without a limit of its own (every test
# of the tree has one, LUMO_TEST_TIMEOUT in cmake/LumoHelpers.cmake).
dbus-run-session -- bash -c '
  printf "lumo-test" | gnome-keyring-daemon --unlock --components=secrets >>"$2" 2>&1 || true
  ctest --test-dir "$0" --output-on-failure --timeout 480 -j "$1" "${@:3}" 2>&3
' "$build" "$jobs" "$session_log" "$@" 2>>"$session_log" || status=$?
exec 3>&-
echo "test.sh: session bus and secret store messages are in $session_log"
echo "test.sh: tests took $(( $(date +%s) - built )) s"
exit $status
