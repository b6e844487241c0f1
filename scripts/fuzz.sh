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
source "$root/scripts/fuzz-lib.sh"
fuzz_prepare fuzz_net_answers

answers="$root/net_gate/tests/answers"
if [ $# -eq 0 ]; then
  set -- $(cd "$answers" && ls -d */ | tr -d /)
fi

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
  fuzz_start "$family" "$seconds" "$build/fuzz-$family.log" "$regressions" "$corpus" NET_FUZZ_FAMILY="$family"
done

fuzz_collect fuzz.sh "$seconds"
