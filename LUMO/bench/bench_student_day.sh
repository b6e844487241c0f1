#!/usr/bin/env bash
# Figures of a student's day against the local demo school, from the e2e
# test program in its bench mode (LUMO_E2E_BENCH): sign-in click to lesson
# page, entering the class to the first video frame, a teacher's message to
# its row (p50/p99 over 100 messages sent through the control socket), and the
# client's resident memory after ten minutes in the class. Uses the test build
# (build-test/, sanitizers on: the figures are upper bounds) and takes about
# eleven minutes. Not run by scripts/test.sh.
#   LUMO/bench/bench_student_day.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${LUMO_TEST_BUILD_DIR:-$root/build-test}"
. "$root/scripts/build-env.sh"
cmake --build "$build" -j "${LUMO_JOBS:-2}" --target lumo_shell_tst_student_day >/dev/null

# The same private surroundings as scripts/test.sh gives the tests.
. "$root/scripts/test-sandbox.sh"
export QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:strict_string_checks=0:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LUMO_SKIN_FOLDER="$build/bin" LUMO_ARTIFACTS="$build/test-artifacts" LUMO_E2E_PERCENT=bench
export LUMO_E2E_BENCH=1 TZ=Asia/Shanghai
# The ten minutes in the class are longer than QtTest lets one step run.
export QTEST_FUNCTION_TIMEOUT=$((20 * 60 * 1000))

cd "$build/tests"
dbus-run-session -- bash -c '
  printf "lumo-bench" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" "$0" -maxwarnings 0 \
    signsInWithThePassword lessonPageListsTheDemoCoursesWithCovers opensTheLiveCourseAndItsChapters \
    entersTheClassAndTheTeachersVideoPlays theAnnouncementShows theTeachersTextsAndPictureArrive
' "$build/tests/lumo_shell_e2e/lumo_shell_tst_student_day" >"$build/bench_student_day.log" 2>&1 || status=$?
grep -E "^e2e figure|^(PASS|FAIL|SKIP)|^Totals" "$build/bench_student_day.log"
echo "bench_student_day: the program's messages are in $build/bench_student_day.log"
exit "${status:-0}"
