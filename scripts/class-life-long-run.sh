#!/usr/bin/env bash
# A long run of the class's random sessions, in ranges side by side.
#   scripts/class-life-long-run.sh FIRST_SEED COUNT RANGES
# runs COUNT sessions from FIRST_SEED, cut into RANGES ranges that run at
# once (each test program starts its own servers), and prints each range's
# result and every failing seed with its first failure line. The program is
# built first in the build folder (LUMO_TEST_BUILD_DIR, default build-test,
# configured as scripts/test.sh configures it); the ranges' full outputs are
# kept in the folder it prints.
# Example, 2,000 sessions on 8 cores: scripts/class-life-long-run.sh 90001 2000 8
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 FIRST_SEED COUNT RANGES" >&2
  exit 2
fi
first=$1
count=$2
ranges=$3

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMO_TEST_BUILD_DIR:-$root/build-test}"
. "$root/scripts/build-env.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLUMO_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build "$build" -j "${LUMO_JOBS:-4}" --target lumo_shell_tst_class_life >/dev/null
program="$build/tests/lumo_shell_im/lumo_shell_tst_class_life"

. "$root/scripts/test-sandbox.sh"
export QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai
export LUMO_TEST_DATA="$root/tests/data" LUMO_SKIN_FOLDER="$build/bin"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A session takes about a second; each range's one test function gets ten
# seconds a session before QtTest stops it.
per_range=$(((count + ranges - 1) / ranges))
export QTEST_FUNCTION_TIMEOUT=$((per_range * 10000 + 60000))

out="$(mktemp -d "${TMPDIR:-/tmp}/class-life.XXXXXX")"
echo "class-life: $count sessions from seed $first in $ranges ranges; outputs in $out"
pids=()
for ((r = 0; r < ranges; r++)); do
  seed=$((first + r * per_range))
  left=$((first + count - seed))
  n=$((left < per_range ? left : per_range))
  [ "$n" -gt 0 ] || break
  (cd "$build/tests" && LUMO_CLASS_LIFE_SEED=$seed LUMO_CLASS_LIFE_SESSIONS=$n \
    "$program" randomSessions >"$out/range-$seed.txt" 2>&1) &
  pids+=("$!:$seed:$n")
done

status=0
for entry in "${pids[@]}"; do
  IFS=: read -r pid seed n <<<"$entry"
  rc=0
  wait "$pid" || rc=$?
  file="$out/range-$seed.txt"
  # Not anchored: a library's own print without a line end may stand
  # before a result on its line.
  passed=$(grep -c 'PASS   : ClassLifeTest::randomSessions' "$file" || true)
  failed=$(grep -c 'FAIL!  : ClassLifeTest::randomSessions' "$file" || true)
  echo "range $seed..$((seed + n - 1)): $passed passed, $failed failed (exit $rc)"
  grep 'FAIL!  : ClassLifeTest::randomSessions' "$file" | sed 's/^.*FAIL!  : ClassLifeTest::randomSessions/    /' || true
  [ "$rc" -eq 0 ] || status=1
done
exit $status
