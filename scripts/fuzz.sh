#!/usr/bin/env bash
# Fuzzes the answer readers of net_gate's request families, all families in
# parallel, each for the given number of seconds.
#   scripts/fuzz.sh <seconds per family> [family ...]
# Builds the fuzzer with clang and libFuzzer (plus ASan and UBSan) into
# build-fuzz/. Each family starts from its test answers (net_gate/tests/answers/
# <family>, each put in front of every endpoint) and its kept inputs
# (net_gate/fuzz/regressions/<family>); an input that crashes is written to
# that regressions folder, which the test suite replays: keep it there once the
# fault is mended. An input that runs past 30 s counts as a hang (a busy
# machine alone can stall one for seconds). Logs: build-fuzz/fuzz-<family>.log.
set -euo pipefail

seconds="${1:?usage: scripts/fuzz.sh <seconds per family> [family ...]}"
shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LUMO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${LUMO_JOBS:-$(nproc)}"

"$root/scripts/install-deps.sh"
for package in clang-14 libfuzzer-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$package"
  fi
done

. "$root/scripts/ccache-env.sh"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMO_SANITIZE=ON -DLUMO_FUZZ=ON -DLUMO_PCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_net_answers
fuzzer="$build/bin/fuzz_net_answers"

answers="$root/net_gate/tests/answers"
if [ $# -eq 0 ]; then
  set -- $(cd "$answers" && ls -d */ | tr -d /)
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

pids=()
for family in "$@"; do
  corpus="$build/fuzz-corpus/$family"
  regressions="$root/net_gate/fuzz/regressions/$family"
  mkdir -p "$corpus" "$regressions"
  # Seeds: every test answer behind every endpoint's selector byte.
  count=$(NET_FUZZ_FAMILY="$family" NET_FUZZ_LIST=1 "$fuzzer" 2>/dev/null | wc -l)
  for answer in "$answers/$family"/*; do
    for ((selector = 0; selector < count; selector++)); do
      { printf "\\x$(printf %02x "$selector")"; cat "$answer"; } >"$corpus/seed-$selector-$(basename "$answer")"
    done
  done
  (
    cd "$build"
    NET_FUZZ_FAMILY="$family" "$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=30 -report_slow_units=30 \
      -print_final_stats=1 -artifact_prefix="$regressions/" "$corpus" "$regressions" \
      >"$build/fuzz-$family.log" 2>&1
  ) &
  pids+=($!)
done

status=0
for index in "${!pids[@]}"; do
  family="${@:index+1:1}"
  if wait "${pids[$index]}"; then
    result="no fault found"
  else
    result="FAULT: see $build/fuzz-$family.log and $root/net_gate/fuzz/regressions/$family"
    status=1
  fi
  runs=$(grep -h 'stat::number_of_executed_units' "$build/fuzz-$family.log" | awk '{print $2}' | tail -1)
  echo "fuzz.sh: $family: ${runs:-?} runs in $seconds s, $result"
done
exit $status
