#!/usr/bin/env bash
# Fuzzes msg_bridge's readers of what other chat-room clients send (the
# classroom custom messages, text mentions, member extensions, notifications,
# whole room messages), all readers in parallel, each for the given seconds.
#   scripts/fuzz-chatroom.sh <seconds per reader> [reader ...]
# Builds fuzz_room_readers with clang and libFuzzer (plus ASan and UBSan) into
# build-fuzz/ like scripts/fuzz.sh. Each reader starts from the tests' messages
# (msg_bridge/tests/messages/<reader>) and its kept inputs
# (msg_bridge/fuzz/regressions/<reader>); an input that crashes or breaks what
# the reader must keep is written to that regressions folder, which
# tst_room_reader_replay replays: keep it there once the fault is mended.
# Logs: build-fuzz/fuzz-room-<reader>.log.
set -euo pipefail

seconds="${1:?usage: scripts/fuzz-chatroom.sh <seconds per reader> [reader ...]}"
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

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMO_SANITIZE=ON -DLUMO_FUZZ=ON -DLUMO_PCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_room_readers
fuzzer="$build/bin/fuzz_room_readers"

messages="$root/msg_bridge/tests/messages"
if [ $# -eq 0 ]; then
  set -- $(cd "$messages" && ls -d */ | tr -d /)
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

pids=()
for reader in "$@"; do
  corpus="$build/fuzz-corpus/room-$reader"
  regressions="$root/msg_bridge/fuzz/regressions/$reader"
  mkdir -p "$corpus" "$regressions"
  cp "$messages/$reader"/* "$corpus/"
  (
    cd "$build"
    ROOM_FUZZ_READER="$reader" "$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=30 \
      -report_slow_units=30 -print_final_stats=1 -artifact_prefix="$regressions/" "$corpus" "$regressions" \
      >"$build/fuzz-room-$reader.log" 2>&1
  ) &
  pids+=($!)
done

status=0
for index in "${!pids[@]}"; do
  reader="${@:index+1:1}"
  if wait "${pids[$index]}"; then
    result="no fault found"
  else
    result="FAULT: see $build/fuzz-room-$reader.log and $root/msg_bridge/fuzz/regressions/$reader"
    status=1
  fi
  runs=$(grep -h 'stat::number_of_executed_units' "$build/fuzz-room-$reader.log" | awk '{print $2}' | tail -1)
  echo "fuzz-chatroom.sh: $reader: ${runs:-?} runs in $seconds s, $result"
done
exit $status
