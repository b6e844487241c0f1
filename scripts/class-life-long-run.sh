#!/usr/bin/env bash
# A long run of the class's random sessions, in ranges side by side.
#   scripts/class-life-long-run.sh FIRST_SEED COUNT RANGES
# runs COUNT sessions from FIRST_SEED, cut into RANGES ranges that run at
# once (each test program starts its own servers), and prints each range's
# result and every failing seed with its first failure line; a session
# whose program dies is counted as died, and its range goes on after it.
# The program is built first in the build folder (LUMO_TEST_BUILD_DIR,
# default build-test, configured as scripts/test.sh configures it); the
# ranges' full outputs are kept in the folder it prints.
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

# One range: the program runs its seeds; when it dies in a session (a
# sanitizer's report, a crash), that seed is noted and the range goes on
# from the next one.
run_range() {
  local seed=$1 n=$2 file=$3 next last
  local end=$((seed + n))
  next=$seed
  while [ "$next" -lt "$end" ]; do
    (cd "$build/tests" && LUMO_CLASS_LIFE_SEED=$next LUMO_CLASS_LIFE_SESSIONS=$((end - next)) \
      "$program" randomSessions >>"$file" 2>&1) && break
    last=$(grep -a -o 'session seed [0-9]*' "$file" | tail -n 1 | grep -o '[0-9]*$' || true)
    if [ -z "$last" ] || [ "$last" -lt "$next" ]; then
      echo "DIED   : before seed $next" >>"$file"
      break
    fi
    if ! grep -a -q "PASS   : ClassLifeTest::randomSessions(seed $last)\|FAIL!  : ClassLifeTest::randomSessions(seed $last)" "$file"; then
      echo "DIED   : ClassLifeTest::randomSessions(seed $last)" >>"$file"
    fi
    next=$((last + 1))
  done
}

pids=()
for ((r = 0; r < ranges; r++)); do
  seed=$((first + r * per_range))
  left=$((first + count - seed))
  n=$((left < per_range ? left : per_range))
  [ "$n" -gt 0 ] || break
  run_range "$seed" "$n" "$out/range-$seed.txt" &
  pids+=("$!:$seed:$n")
done

status=0
for entry in "${pids[@]}"; do
  IFS=: read -r pid seed n <<<"$entry"
  wait "$pid" || true
  file="$out/range-$seed.txt"
  # Not anchored: a library's own print without a line end may stand
  # before a result on its line.
  passed=$(grep -a -c 'PASS   : ClassLifeTest::randomSessions' "$file" || true)
  failed=$(grep -a -c 'FAIL!  : ClassLifeTest::randomSessions' "$file" || true)
  died=$(grep -a -c 'DIED   : ' "$file" || true)
  echo "range $seed..$((seed + n - 1)): $passed passed, $failed failed, $died died, $((n - passed - failed - died)) not run"
  grep -a 'FAIL!  : ClassLifeTest::randomSessions\|DIED   : ' "$file" |
    sed 's/^.*FAIL!  : ClassLifeTest::randomSessions/    /; s/^.*DIED   : ClassLifeTest::randomSessions/    died in /; s/^.*DIED   : /    died /' || true
  [ "$passed" -eq "$n" ] || status=1
done
exit $status
